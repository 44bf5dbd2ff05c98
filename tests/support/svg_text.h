// The texts of a page image as two SVG converters write them: libwmf's
// wmf2svg (one element a character, at the advances the metafile gives) and
// Inkscape (one element a text, at the anchor the metafile's alignment
// gives). Positions are in the SVG's user units.
#pragma once

#include <cmath>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace kolt3::test_support {

struct SvgText {
    double x = 0;      // where its first character starts
    double y = 0;      // its baseline
    double lastX = 0;  // where its last character starts (libwmf: known; Inkscape: x)
    double size = 0;   // the font size
    std::string text;  // as written (libwmf: Windows-1252 bytes; Inkscape: UTF-8)
};

inline std::string svgUnescape(std::string s) {
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"},
                                                            {"&gt;", ">"},
                                                            {"&quot;", "\""},
                                                            {"&apos;", "'"},
                                                            {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos;
             at += std::string(to).size())
            s.replace(at, std::string(from).size(), to);
    }
    return s;
}

// wmf2svg: every character, in the order written.
inline std::vector<SvgText> libwmfCharacters(const std::string& svg) {
    static const std::regex glyph(
        R"re(<text[^>]*font-size:([0-9.]+)[^>]*matrix\([^ ]+ [^ ]+ [^ ]+ [^ ]+ ([-0-9.]+) ([-0-9.]+)\)"\s*>([^<]*)</text>)re");
    std::vector<SvgText> out;
    for (std::sregex_iterator it(svg.begin(), svg.end(), glyph), end; it != end; ++it) {
        const double x = std::stod((*it)[2]);
        out.push_back({x, std::stod((*it)[3]), x, std::stod((*it)[1]), svgUnescape((*it)[4])});
    }
    return out;
}

// The text spelt by consecutive characters from one that starts within
// tolerance of x on a baseline between yFrom and yTo; its x and lastX say
// where its first and last characters start.
inline std::optional<SvgText> libwmfRun(const std::vector<SvgText>& characters,
                                        const std::string& text, double x, double yFrom, double yTo,
                                        double tolerance) {
    for (std::size_t i = 0; i + text.size() <= characters.size(); ++i) {
        const SvgText& first = characters[i];
        if (first.y < yFrom || first.y > yTo || std::abs(first.x - x) > tolerance) continue;
        std::string spelt;
        for (std::size_t k = 0; k < text.size(); ++k) spelt += characters[i + k].text;
        if (spelt != text) continue;
        SvgText run = first;
        run.text = text;
        run.lastX = characters[i + text.size() - 1].x;
        return run;
    }
    return std::nullopt;
}

// wmf2svg: consecutive characters on one baseline, each at most a font size
// after the one before, make one text.
inline std::vector<SvgText> libwmfTexts(const std::string& svg) {
    static const std::regex glyph(
        R"re(<text[^>]*font-size:([0-9.]+)[^>]*matrix\([^ ]+ [^ ]+ [^ ]+ [^ ]+ ([-0-9.]+) ([-0-9.]+)\)"\s*>([^<]*)</text>)re");
    std::vector<SvgText> texts;
    for (std::sregex_iterator it(svg.begin(), svg.end(), glyph), end; it != end; ++it) {
        const double size = std::stod((*it)[1]);
        const double x = std::stod((*it)[2]);
        const double y = std::stod((*it)[3]);
        const std::string c = svgUnescape((*it)[4]);
        if (!texts.empty()) {
            SvgText& last = texts.back();
            if (std::abs(last.y - y) < 0.01 && x > last.lastX && x - last.lastX <= last.size) {
                last.text += c;
                last.lastX = x;
                continue;
            }
        }
        texts.push_back({x, y, x, size, c});
    }
    return texts;
}

// Inkscape's plain SVG: each text's translation plus its own x. Texts close
// together on a line come as pieces of one element, each piece a dx after
// the end of the one before as Inkscape measured it; width gives that
// measure (SVG units) for a UTF-8 text.
inline std::vector<SvgText> inkscapeTexts(const std::string& svg,
                                          const std::function<double(const std::string&)>& width) {
    static const std::regex text(
        R"re(<text[^>]*font-size:([0-9.]+)px[^>]*matrix\([^,]+,[^,]+,[^,]+,[^,]+,([-0-9.]+),([-0-9.]+)\)"\s*x="([-0-9.]+)"\s*y="([-0-9.]+)"[^>]*>([\s\S]*?)</text>)re");
    static const std::regex piece(R"re(<tspan\s+dx="([-0-9.]+)"[^>]*>([^<]*)</tspan>)re");
    std::vector<SvgText> texts;
    for (std::sregex_iterator it(svg.begin(), svg.end(), text), end; it != end; ++it) {
        const double size = std::stod((*it)[1]);
        double x = std::stod((*it)[2]) + std::stod((*it)[4]);
        const double y = std::stod((*it)[3]) + std::stod((*it)[5]);
        const std::string body = (*it)[6];
        bool first = true;
        for (std::sregex_iterator p(body.begin(), body.end(), piece), pend; p != pend; ++p) {
            const std::string t = svgUnescape((*p)[2]);
            if (!first) x += std::stod((*p)[1]);
            first = false;
            texts.push_back({x, y, x, size, t});
            x += width(t);
        }
    }
    return texts;
}

inline bool hasText(const std::vector<SvgText>& texts, const std::string& wanted) {
    for (const SvgText& t : texts)
        if (t.text.find(wanted) != std::string::npos) return true;
    return false;
}

}  // namespace kolt3::test_support
