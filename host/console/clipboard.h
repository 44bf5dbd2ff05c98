// The clipboard of the console: the system's when one is reachable
// (wl-copy on Wayland, xclip on X), otherwise a file, whose name is shown,
// so the text is not lost.
#pragma once

#include <string>
#include <string_view>

namespace kolt3::console {

// Copies the text (Windows-1252) and says where it went on standard
// error. Returns the file the text was written into; empty when the
// system's clipboard took it, or when the file could not be written either.
std::string copyToClipboard(std::string_view text, const std::string& fallbackFile);

}  // namespace kolt3::console
