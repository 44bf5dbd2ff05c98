// A page as lines of plain text for a terminal preview. Texts whose tops lie
// within 0.05 inch of each other share a line; a horizontal rule is a line of
// dashes; a gap of two text lines or more shows as one blank line. A text
// goes to the column its box maps to (left, centred or right-aligned as on
// paper). columns is the width the page body maps to; 0 chooses the
// narrowest width at which no two texts overlap and detail columns keep a
// blank between them, so that columns line up as printed. A text that would
// run into the one before it on its line is moved right, so a line may be
// longer than columns. Lines are UTF-8, without trailing blanks.
#pragma once

#include <string>
#include <vector>

#include "host/report/report_document.h"

namespace kolt3::report {

std::vector<std::string> pageText(const Page& page, int columns = 0);

}  // namespace kolt3::report
