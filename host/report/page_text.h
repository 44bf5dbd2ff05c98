// A page as lines of plain text for a terminal preview. Every distinct text
// position from the top makes one line; a text goes to the column its box
// maps to (left, centred or right-aligned as on paper). columns is the width
// the paper maps to; 0 chooses the narrowest width at which every text fits
// its box, so that columns line up as printed. A text that would run into
// the one before it on its line is moved right, so a line may be longer
// than columns. Lines are UTF-8, without trailing blanks.
#pragma once

#include <string>
#include <vector>

#include "host/report/report_document.h"

namespace kolt3::report {

std::vector<std::string> pageText(const Page& page, int columns = 0);

}  // namespace kolt3::report
