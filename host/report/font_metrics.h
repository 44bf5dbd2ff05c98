// The character advances of a report face, shaped once per face, size and
// weight: the page model fits texts into their columns with them, the PDF
// draws its glyphs at them and the metafiles carry them, so that every
// renderer places a text where the others do.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "host/report.h"
#include "host/report/report_document.h"

namespace kolt3::report {

struct FaceMetrics {
    // Per Windows-1252 byte: the advance in thousandths of an inch and the
    // glyph of the resolved face (the glyph of "?" for a byte it lacks).
    std::array<double, 256> advance{};
    std::array<std::uint32_t, 256> glyph{};
    double baseline = 0;  // from the top of a text to its baseline, thousandths of an inch
    // The face at the font's size, for cairo, in points (72 an inch); owned
    // by the cache, valid for the whole process.
    cairo_scaled_font_t* scaledFont = nullptr;

    // The width of a Windows-1252 text.
    double width(std::string_view text) const {
        double w = 0;
        for (unsigned char c : text) w += advance[c];
        return w;
    }
};

// The metrics of the resolved face of this font (font_resolver.h); the
// weight is bounded to 100..1000 and a size below 1 point counts as 1.
// Remembered for the whole process; never fails.
const FaceMetrics& faceMetrics(const host::ReportFont& font);

// Where a text of a page starts, in thousandths of an inch from the
// paper's left edge: its box's left edge, or its right edge or centre less
// the text's width (or half of it) when right-aligned or centred; a
// condensed text is as wide as its box.
inline double textLeft(const FaceMetrics& face, const PageText& t) {
    switch (t.align) {
        case host::Align::Right: return t.x + t.width - face.width(t.text) * t.condense;
        case host::Align::Center: return t.x + (t.width - face.width(t.text)) / 2;
        case host::Align::Left: break;
    }
    return t.x;
}

}  // namespace kolt3::report
