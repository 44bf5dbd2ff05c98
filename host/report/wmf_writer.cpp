#include "host/report/wmf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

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

// lround for the coordinates of a page: half away from zero. The
// difference from the truncated value is exact, so the result is lround's.
std::int64_t rounded(double v) {
    if (!(std::fabs(v) < 0x1p52)) return std::lround(v);
    auto t = static_cast<std::int64_t>(v);
    const double rest = v - static_cast<double>(t);
    if (rest >= 0.5) ++t;
    else if (rest <= -0.5) --t;
    return t;
}

constexpr std::size_t kHeaders = 22 + 18;  // the placeable and the standard header

// The metafile's bytes, written into a buffer sized for them beforehand: the
// records after room for the headers, and the largest record's size.
class Records {
public:
    explicit Records(std::size_t capacity) : bytes_(kHeaders + capacity, '\0') {}

    // A record: its size in 16-bit words, its function, its parameters,
    // at most params bytes of them.
    void begin(std::uint16_t function, std::size_t params) {
        if (at_ + 6 + params > bytes_.size())
            bytes_.resize(std::max(2 * bytes_.size(), at_ + 6 + params));
        start_ = at_;
        at_ += 4;
        word(function);
    }
    void end() {
        const auto words = static_cast<std::uint32_t>((at_ - start_) / 2);
        write32(start_, words);
        maxRecord_ = std::max(maxRecord_, words);
    }
    void add(std::uint16_t function, std::initializer_list<std::int32_t> words) {
        begin(function, 2 * words.size());
        for (std::int32_t w : words) word(static_cast<std::uint16_t>(w));
        end();
    }
    // The parameters, within what begin() made room for.
    void word(std::uint16_t v) {
        bytes_[at_] = static_cast<char>(v & 0xFF);
        bytes_[at_ + 1] = static_cast<char>(v >> 8);
        at_ += 2;
    }
    void dword(std::uint32_t v) {
        word(static_cast<std::uint16_t>(v & 0xFFFF));
        word(static_cast<std::uint16_t>(v >> 16));
    }
    void byte(char c) { bytes_[at_++] = c; }
    void text(std::string_view t) {
        t.copy(bytes_.data() + at_, t.size());
        at_ += t.size();
    }
    // Where the next byte goes; the headers are written after seek(0).
    std::size_t position() const { return at_; }
    void seek(std::size_t at) { at_ = at; }
    // The file, the buffer cut at end.
    std::string take(std::size_t end) {
        bytes_.resize(end);
        return std::move(bytes_);
    }
    // The records' size in bytes.
    std::size_t size() const { return at_ - kHeaders; }
    std::uint32_t maxRecord() const { return maxRecord_; }
    // A word already written.
    std::uint16_t wordAt(std::size_t at) const {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[at]) |
                                          static_cast<unsigned char>(bytes_[at + 1]) << 8);
    }

private:
    void write32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

    std::string bytes_;
    std::size_t at_ = kHeaders;
    std::size_t start_ = 0;
    std::uint32_t maxRecord_ = 0;
};

void pen(Records& r, std::uint16_t style, std::int16_t width, std::uint32_t color) {
    r.begin(kCreatePenIndirect, 10);
    r.word(style);
    r.word(static_cast<std::uint16_t>(width));
    r.word(0);
    r.dword(color & 0x00FFFFFF);
    r.end();
}

void fontRecord(Records& r, const host::ReportFont& font) {
    r.begin(kCreateFontIndirect, 18 + 32);
    // A negative height asks for this character height (the em), here the
    // point size in thousandths of an inch.
    std::int32_t em = (std::max(font.size, 1) * kUnitsPerInch + 36) / 72;
    r.word(static_cast<std::uint16_t>(coord(-em)));
    r.word(0);  // width: the face's own
    r.word(0);  // escapement
    r.word(0);  // orientation
    r.word(static_cast<std::uint16_t>(std::clamp(font.style, 0, 1000)));
    r.byte(0);     // italic
    r.byte(0);     // underline
    r.byte(0);     // strike-out
    r.byte(0);     // ANSI character set
    r.byte(0);     // default output precision
    r.byte(0);     // default clipping precision
    r.byte(0);     // default quality
    r.byte(0x22);  // variable pitch, swiss family
    std::string_view face = rtrim(font.typeface.empty() ? std::string_view("Arial Narrow")
                                                        : std::string_view(font.typeface));
    face = face.substr(0, 31);
    r.text(face);
    r.byte('\0');
    if ((face.size() + 1) % 2) r.byte('\0');
    r.end();
}

// The text record of a page text: where it starts, its bytes, and each
// character's advance, rounded so that the sum stays the text's width: the
// reader places the characters with them, not with its own face's metrics.
void textRecord(Records& r, const FaceMetrics& face, const PageText& t) {
    const double left = textLeft(face, t);
    const std::string_view text = std::string_view(t.text).substr(0, 16000);
    r.begin(kExtTextOut, 8 + 3 * text.size() + 1);
    r.word(static_cast<std::uint16_t>(coord(t.y)));
    const auto placedLeft = static_cast<std::int32_t>(rounded(left));
    r.word(static_cast<std::uint16_t>(coord(placedLeft)));
    r.word(static_cast<std::uint16_t>(text.size()));
    r.word(0);  // no clipping, no opaque box: a long text is drawn in full
    r.text(text);
    if (text.size() % 2) r.byte('\0');
    double edge = left;
    std::int32_t placed = placedLeft;
    for (unsigned char c : text) {
        edge += face.advance[c] * t.condense;
        const auto next = static_cast<std::int32_t>(rounded(edge));
        r.word(static_cast<std::uint16_t>(coord(next - placed)));
        placed = next;
    }
    r.end();
}

// Room for a page's records: the fixed ones, and each text's at most.
std::size_t recordsSize(const Page& page) {
    std::size_t size = 512;
    for (const PageText& t : page.texts)
        size += 18 + 3 * std::min<std::size_t>(t.text.size(), 16000);
    return size + 20 * page.lines.size();
}

}  // namespace

std::string wmfBytes(const Page& page) {
    Records r(recordsSize(page));
    r.add(kSetMapMode, {kAnisotropic});
    r.add(kSetWindowOrg, {0, 0});
    r.add(kSetWindowExt, {coord(page.paperHeight), coord(page.paperWidth)});
    // Objects: 0 the font, 1 the rule's pen, 2 a white brush and 3 an empty
    // pen for the paper.
    fontRecord(r, page.font);
    pen(r, kPenSolid, kRuleWidth, static_cast<std::uint32_t>(page.font.color));
    r.begin(kCreateBrushIndirect, 8);
    r.word(kBrushSolid);
    r.dword(0x00FFFFFF);
    r.word(0);
    r.end();
    pen(r, kPenNull, 0, 0);
    // The paper, white: readers show the whole page, not just the part
    // that has text on it.
    r.add(kSelectObject, {2});
    r.add(kSelectObject, {3});
    r.add(kRectangle, {coord(page.paperHeight + 1), coord(page.paperWidth + 1), 0, 0});
    r.add(kSelectObject, {0});
    r.add(kSelectObject, {1});
    r.begin(kSetTextColor, 4);
    r.dword(static_cast<std::uint32_t>(page.font.color) & 0x00FFFFFF);
    r.end();
    r.add(kSetBkMode, {kTransparent});
    // Every text starts where the page model puts it (a right-aligned one
    // its width left of its box's right edge), left-aligned, with its
    // characters' advances: readers that anchor a right-aligned text with
    // their own face's width would place it elsewhere.
    r.add(kSetTextAlign, {kTaLeft | kTaTop});
    const FaceMetrics& face = faceMetrics(page.font);
    for (const PageText& t : page.texts) {
        if (!t.text.empty()) textRecord(r, face, t);
    }
    for (const PageLine& l : page.lines) {
        r.add(kMoveTo, {coord(l.y1), coord(l.x1)});
        r.add(kLineTo, {coord(l.y2), coord(l.x2)});
    }
    for (std::int32_t object = 3; object >= 0; --object) r.add(kDeleteObject, {object});
    r.add(kEof, {});

    const std::uint32_t maxRecord = r.maxRecord();
    const auto recordWords = static_cast<std::uint32_t>(r.size() / 2);
    const std::size_t end = r.position();
    r.seek(0);
    {
        Records& h = r;
        // Placeable header: key, handle, bounding box, units an inch,
        // reserved, checksum of the ten words before it.
        h.dword(0x9AC6CDD7u);
        h.word(0);
        h.word(0);
        h.word(0);
        h.word(static_cast<std::uint16_t>(coord(page.paperWidth)));
        h.word(static_cast<std::uint16_t>(coord(page.paperHeight)));
        h.word(static_cast<std::uint16_t>(kUnitsPerInch));
        h.dword(0);
        std::uint16_t checksum = 0;
        for (std::size_t i = 0; i < 20; i += 2) checksum ^= h.wordAt(i);
        h.word(checksum);
        // Standard header: in memory, 9 words, version 3.0, the size in
        // words, four objects, the largest record, no parameters.
        h.word(1);
        h.word(9);
        h.word(0x0300);
        h.dword(9 + recordWords);
        h.word(4);
        h.dword(maxRecord);
        h.word(0);
    }
    return r.take(end);
}

std::string writeWmf(const Page& page, const std::string& path) {
    return writeFileAtomically(path, wmfBytes(page));
}

}  // namespace kolt3::report
