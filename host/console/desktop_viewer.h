// The preview in the desktop's viewer: the pages as a PDF opened with
// xdg-open, the question to print staying on the terminal.
#pragma once

#include <optional>
#include <string>

#include "host/console/preview_pages.h"
#include "host/console/terminal_prompt.h"

namespace kolt3::console {

// Whether a desktop display is there to open a PDF in (DISPLAY or
// WAYLAND_DISPLAY set, and xdg-open on PATH).
bool desktopDisplay();

// Opens the pages, written into scratch, in the viewer and asks whether to
// print them; nothing when the viewer could not show them (the PDF could
// not be written, said on the terminal, or the viewer did not open).
std::optional<bool> viewOnDesktop(const PreviewPages& pages, const std::string& scratch,
                                  TerminalPrompt& prompt);

}  // namespace kolt3::console
