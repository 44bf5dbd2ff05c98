#include "host/report/wmf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/atomic_file.h"
#include "base/text.h"
#include "host/report/font_metrics.h"

namespace kolt3::report {

namespace {

// Record functions of the metafile format.
enum : std::uint16_t {
    kEof = 0x0000,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetTextAlign = 0x012E,
    kSelectObject = 0x012D,
    kDeleteObject = 0x01F0,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetTextColor = 0x0209,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kRectangle = 0x041B,
    kExtTextOut = 0x0A32,
};

constexpr std::uint16_t kAnisotropic = 8;
constexpr std::uint16_t kTransparent = 1;
constexpr std::uint16_t kPenSolid = 0, kPenNull = 5, kBrushSolid = 0;
constexpr std::uint16_t kTaLeft = 0, kTaTop = 0;
constexpr std::int16_t kUnitsPerInch = 1000;
constexpr std::int16_t kRuleWidth = 5;  // thousandths of an inch

std::int16_t coord(std::int32_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// The records after the standard header, and the largest record's size.
class Records {
public:
    // A record: its size in 16-bit words, its function, its parameters.
    void add(std::uint16_t function, const std::string& params) {
        std::uint32_t words = 3 + static_cast<std::uint32_t>(params.size() / 2);
        put32(bytes_, words);
        put16(bytes_, function);
        bytes_ += params;
        maxRecord_ = std::max(maxRecord_, words);
    }
    void add(std::uint16_t function, std::initializer_list<std::int32_t> words) {
        std::string params;
        for (std::int32_t w : words) put16(params, static_cast<std::uint16_t>(w));
        add(function, params);
    }
    const std::string& bytes() const { return bytes_; }
    std::uint32_t maxRecord() const { return maxRecord_; }

private:
    std::string bytes_;
    std::uint32_t maxRecord_ = 0;
};

std::string penParams(std::uint16_t style, std::int16_t width, std::uint32_t color) {
    std::string p;
    put16(p, style);
    put16(p, static_cast<std::uint16_t>(width));
    put16(p, 0);
    put32(p, color & 0x00FFFFFF);
    return p;
}

std::string fontParams(const host::ReportFont& font) {
    std::string p;
    // A negative height asks for this character height (the em), here the
    // point size in thousandths of an inch.
    std::int32_t em = (std::max(font.size, 1) * kUnitsPerInch + 36) / 72;
    put16(p, static_cast<std::uint16_t>(coord(-em)));
    put16(p, 0);  // width: the face's own
    put16(p, 0);  // escapement
    put16(p, 0);  // orientation
    put16(p, static_cast<std::uint16_t>(std::clamp(font.style, 0, 1000)));
    p.push_back(0);     // italic
    p.push_back(0);     // underline
    p.push_back(0);     // strike-out
    p.push_back(0);     // ANSI character set
    p.push_back(0);     // default output precision
    p.push_back(0);     // default clipping precision
    p.push_back(0);     // default quality
    p.push_back(0x22);  // variable pitch, swiss family
    std::string face(rtrim(font.typeface.empty() ? std::string("Arial Narrow") : font.typeface));
    face = face.substr(0, 31);
    face.push_back('\0');
    if (face.size() % 2) face.push_back('\0');
    return p + face;
}

}  // namespace

std::string wmfBytes(const Page& page) {
    Records r;
    r.add(kSetMapMode, {kAnisotropic});
    r.add(kSetWindowOrg, {0, 0});
    r.add(kSetWindowExt, {coord(page.paperHeight), coord(page.paperWidth)});
    // Objects: 0 the font, 1 the rule's pen, 2 a white brush and 3 an empty
    // pen for the paper.
    r.add(kCreateFontIndirect, fontParams(page.font));
    r.add(kCreatePenIndirect,
          penParams(kPenSolid, kRuleWidth, static_cast<std::uint32_t>(page.font.color)));
    {
        std::string brush;
        put16(brush, kBrushSolid);
        put32(brush, 0x00FFFFFF);
        put16(brush, 0);
        r.add(kCreateBrushIndirect, brush);
    }
    r.add(kCreatePenIndirect, penParams(kPenNull, 0, 0));
    // The paper, white: readers show the whole page, not just the part
    // that has text on it.
    r.add(kSelectObject, {2});
    r.add(kSelectObject, {3});
    r.add(kRectangle, {coord(page.paperHeight + 1), coord(page.paperWidth + 1), 0, 0});
    r.add(kSelectObject, {0});
    r.add(kSelectObject, {1});
    {
        std::string color;
        put32(color, static_cast<std::uint32_t>(page.font.color) & 0x00FFFFFF);
        r.add(kSetTextColor, color);
    }
    r.add(kSetBkMode, {kTransparent});
    // Every text starts where the page model puts it (a right-aligned one
    // its width left of its box's right edge), left-aligned, with its
    // characters' advances: readers that anchor a right-aligned text with
    // their own face's width would place it elsewhere.
    r.add(kSetTextAlign, {kTaLeft | kTaTop});
    const FaceMetrics& face = faceMetrics(page.font);
    for (const PageText& t : page.texts) {
        if (t.text.empty()) continue;
        const double left = textLeft(face, t);
        std::string p;
        put16(p, static_cast<std::uint16_t>(coord(t.y)));
        put16(p, static_cast<std::uint16_t>(coord(static_cast<std::int32_t>(std::lround(left)))));
        std::string text = t.text.substr(0, 16000);
        put16(p, static_cast<std::uint16_t>(text.size()));
        put16(p, 0);  // no clipping, no opaque box: a long text is drawn in full
        p += text;
        if (text.size() % 2) p.push_back('\0');
        // Each character's advance, rounded so that the sum stays the
        // text's width: the reader places the characters with them, not
        // with its own face's metrics.
        double edge = left;
        auto placed = static_cast<std::int32_t>(std::lround(left));
        for (unsigned char c : text) {
            edge += face.advance[c] * t.condense;
            const auto next = static_cast<std::int32_t>(std::lround(edge));
            put16(p, static_cast<std::uint16_t>(coord(next - placed)));
            placed = next;
        }
        r.add(kExtTextOut, p);
    }
    for (const PageLine& l : page.lines) {
        r.add(kMoveTo, {coord(l.y1), coord(l.x1)});
        r.add(kLineTo, {coord(l.y2), coord(l.x2)});
    }
    for (std::int32_t object = 3; object >= 0; --object) r.add(kDeleteObject, {object});
    r.add(kEof, std::string());

    std::string out;
    // Placeable header: key, handle, bounding box, units an inch, reserved,
    // checksum of the ten words before it.
    put32(out, 0x9AC6CDD7u);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint16_t>(coord(page.paperWidth)));
    put16(out, static_cast<std::uint16_t>(coord(page.paperHeight)));
    put16(out, static_cast<std::uint16_t>(kUnitsPerInch));
    put32(out, 0);
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        checksum ^= static_cast<std::uint16_t>(static_cast<unsigned char>(out[i]) |
                                               static_cast<unsigned char>(out[i + 1]) << 8);
    put16(out, checksum);
    // Standard header: in memory, 9 words, version 3.0, the size in words,
    // four objects, the largest record, no parameters.
    put16(out, 1);
    put16(out, 9);
    put16(out, 0x0300);
    put32(out, 9 + static_cast<std::uint32_t>(r.bytes().size() / 2));
    put16(out, 4);
    put32(out, r.maxRecord());
    put16(out, 0);
    return out + r.bytes();
}

std::string writeWmf(const Page& page, const std::string& path) {
    return writeFileAtomically(path, wmfBytes(page));
}

}  // namespace kolt3::report
