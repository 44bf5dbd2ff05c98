#include "host/report/page_text.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/encoding.h"
#include "base/text.h"

namespace kolt3::report {

namespace {

constexpr std::int32_t kSameLine = 50;   // texts this close from the top share a line
constexpr std::int32_t kLineStep = 146;  // a gap of two such steps shows as a blank line
constexpr int kWidestNatural = 600;      // the natural width never exceeds this many columns

struct Cell {
    std::int32_t x = 0;  // the box's left edge: texts keep their order on paper
    int start = 0;
    std::string text;   // Windows-1252
    bool rule = false;  // a rule is a line of its own
};

// Where a text starts, in columns, at a scale s: anchor * s - back.
struct Span {
    std::int32_t x;  // the box's left edge
    bool detail;
    double anchor;  // thousandths of an inch from the body's left edge
    double back;    // columns the text reaches left of its anchor
    double length;
};

Span spanOf(const PageText& t) {
    const double length = static_cast<double>(t.text.size());
    const bool detail = t.band == Band::Detail;
    if (t.align == host::Align::Right)
        return {t.x, detail, double(t.x + t.width - kMargin), length, length};
    if (t.align == host::Align::Center)
        return {t.x, detail, t.x + t.width / 2.0 - kMargin, length / 2, length};
    return {t.x, detail, double(t.x - kMargin), 0, length};
}

// The smallest scale at which no two texts of a line overlap, taking them in
// their order on paper, with one blank between detail columns so that they
// line up on every line. Header and footer texts may touch (a label and its
// field often do): the layout moves them one blank apart there.
double naturalScale(const Page& page, double body) {
    std::multimap<std::int32_t, Span> byTop;
    for (const PageText& t : page.texts) byTop.emplace(t.y, spanOf(t));
    double scale = 1.0 / kLineStep;
    for (auto it = byTop.begin(); it != byTop.end();) {
        const std::int32_t top = it->first;
        std::vector<Span> line;
        for (; it != byTop.end() && it->first - top <= kSameLine; ++it) line.push_back(it->second);
        std::sort(line.begin(), line.end(), [](const Span& a, const Span& b) {
            return a.x != b.x ? a.x < b.x : a.anchor < b.anchor;
        });
        for (std::size_t i = 1; i < line.size(); ++i) {
            const Span& a = line[i - 1];
            const Span& b = line[i];
            if (b.anchor <= a.anchor) continue;
            const double blank = a.detail && b.detail ? 1 : 0;
            const double needed = (b.back - a.back + a.length + blank) / (b.anchor - a.anchor);
            scale = std::max(scale, needed);
        }
    }
    return std::min(scale, kWidestNatural / body);
}

}  // namespace

std::vector<std::string> pageText(const Page& page, int columns) {
    const double body = std::max(page.paperWidth - 2 * kMargin, 1);
    const double scale = columns > 0 ? columns / body : naturalScale(page, body);
    auto column = [&](std::int32_t x) {
        return static_cast<int>(std::floor((x - kMargin) * scale + 1e-9));
    };

    // Every text and horizontal rule, by its distance from the top.
    std::multimap<std::int32_t, Cell> cells;
    for (const PageText& t : page.texts) {
        const int length = static_cast<int>(t.text.size());
        int start = column(t.x);
        if (t.align == host::Align::Right) start = column(t.x + t.width) - length;
        else if (t.align == host::Align::Center)
            start = static_cast<int>(
                std::lround((t.x + t.width / 2.0 - kMargin) * scale - length / 2.0));
        cells.emplace(t.y, Cell{t.x, std::max(start, 0), t.text, false});
    }
    for (const PageLine& l : page.lines) {
        if (l.y1 != l.y2) continue;
        int from = std::max(column(std::min(l.x1, l.x2)), 0);
        int to = column(std::max(l.x1, l.x2));
        // A rule comes before the texts that start where it is drawn.
        if (to > from)
            cells.emplace_hint(cells.lower_bound(l.y1), l.y1,
                               Cell{0, from, std::string(static_cast<std::size_t>(to - from), '-'),
                                    true});
    }

    std::vector<std::string> lines;
    auto it = cells.begin();
    std::int32_t previousTop = 0;
    bool first = true;
    while (it != cells.end()) {
        const std::int32_t top = it->first;
        std::vector<Cell> row;
        if (it->second.rule) {
            row.push_back((it++)->second);
        } else {
            for (; it != cells.end() && !it->second.rule && it->first - top <= kSameLine; ++it)
                row.push_back(it->second);
        }
        std::stable_sort(row.begin(), row.end(), [](const Cell& a, const Cell& b) {
            return a.x != b.x ? a.x < b.x : a.start < b.start;
        });
        if (!first && top - previousTop >= 2 * kLineStep) lines.emplace_back();
        first = false;
        previousTop = top;

        std::string line;
        int end = 0;  // the first free column after the last text
        for (const Cell& c : row) {
            int start = c.start;
            if (!line.empty() && start <= end) start = end + 1;  // keep one blank between texts
            if (static_cast<int>(line.size()) < start)
                line.resize(static_cast<std::size_t>(start), ' ');
            line.replace(static_cast<std::size_t>(start), c.text.size(), c.text);
            end = std::max(end, start + static_cast<int>(c.text.size()));
        }
        lines.push_back(cp1252ToUtf8(rtrim(line)));
    }
    return lines;
}

}  // namespace kolt3::report
