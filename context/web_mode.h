// Whether a run is the web process of the system, which writes text files
// and log lines where an interactive run shows dialogs.
#pragma once

#include <string_view>

#include "host/records.h"

namespace kolt3 {

// SYF:PROCESO_WEB of the system's web process.
inline constexpr std::string_view kWebProcess = "Prax.exe";

// A run is in web mode when SYF:PROCESO_WEB, without trailing blanks and
// compared without regard to case, is "Prax.exe".
[[nodiscard]] bool isWebMode(const host::Globals& globals);

}  // namespace kolt3
