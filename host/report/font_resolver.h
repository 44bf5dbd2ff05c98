// Which installed face renders a report typeface. The face is looked up
// through fontconfig; when the typeface itself is not installed, the
// metric-compatible narrow face kFallbackFace is used (Debian's
// fonts-liberation), and when that is missing too, whatever face fontconfig
// offers for it. Never fails: some face always comes back.
#pragma once

#include <string>

namespace kolt3::report {

inline constexpr const char* kFallbackFace = "Liberation Sans Narrow";

struct ResolvedFont {
    std::string requested;  // the typeface asked for (UTF-8)
    std::string family;     // the face actually used (UTF-8)
    std::string file;       // its font file, when fontconfig names one
    bool fallback = false;  // true when family is not the requested typeface
};

// typeface: Windows-1252, trailing blanks ignored; an empty one means
// "Arial Narrow". Results are remembered per typeface.
ResolvedFont resolveFont(const std::string& typeface);

// The trace text for a resolved font, e.g. "fuente del reporte: Arial Narrow
// no está instalada; se usa Liberation Sans Narrow" (UTF-8, like every
// text this library returns; utf8ToCp1252 makes it a trace record's text).
std::string describeFont(const ResolvedFont& font);

}  // namespace kolt3::report
