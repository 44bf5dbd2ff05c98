// The page-image export: the report's page files copied under numbered
// names, and the index that lists the copies.
#pragma once

#include "host/host.h"

namespace kolt3 {

// Copies every readable, non-empty page of the preview page list to
// SYF:TMPFILE followed by its number (001, 002, ... without gaps) and
// ".wmf", then writes the index SYF:TMPFILE followed by ".wsy" when at least
// one page was copied. A copy that cannot be written is named in a log
// line; the export goes on.
void exportPageImages(host::Host& h);

}  // namespace kolt3
