// Pages as a PDF through cairo and pango: each page its own paper size
// (landscape pages wider than high), texts kept as text in the resolved
// face, so that text tools read them.
#pragma once

#include <string>
#include <vector>

#include "host/report/report_document.h"

namespace kolt3::report {

// Writes the pages, copies times over (1 when less), to path (temporary
// name, renamed when complete). Returns an error text naming the file,
// empty on success. An empty page list gives one blank page. Each text is
// drawn glyph by glyph at the face's advances (font_metrics.h), kept as
// text for text tools.
[[nodiscard]] std::string writePdf(const PageSource& pages, const std::string& path,
                                   int copies = 1);
[[nodiscard]] std::string writePdf(const std::vector<Page>& pages, const std::string& path,
                                   int copies = 1);

}  // namespace kolt3::report
