// A page as a placeable Windows metafile: the placeable header (bounding box
// in thousandths of an inch, 1000 units an inch, checksum), the standard
// header, then the font, text and line records and the end record. Texts
// are written in Windows-1252 with the ANSI character set; the requested
// typeface is named, as the metafile's reader resolves it itself.
#pragma once

#include <string>

#include "host/report/report_document.h"

namespace kolt3::report {

// The metafile's bytes.
std::string wmfBytes(const Page& page);

// Writes the metafile to path (temporary name, renamed when complete).
// Returns an error text naming the file, empty on success.
[[nodiscard]] std::string writeWmf(const Page& page, const std::string& path);

}  // namespace kolt3::report
