// The preview on the terminal: the pages one at a time at the paper's own
// proportions, a page taller than the terminal one screen at a time, a
// page wider than it through a window of its columns.
#pragma once

#include "host/console/preview_pages.h"
#include "host/console/terminal_prompt.h"

namespace kolt3::console {

// Pages through the report with the keys the footer names; true when the
// user asks to print it.
bool pageThrough(const PreviewPages& pages, TerminalPrompt& prompt);

}  // namespace kolt3::console
