// Whether a run is the web process of the system, which writes text files
// and log lines where an interactive run shows dialogs.
#pragma once

#include "host/records.h"

namespace kolt3 {

// A run is in web mode when SYF:PROCESO_WEB, without trailing blanks and
// compared without regard to case, is "Prax.exe".
[[nodiscard]] bool isWebMode(const host::Globals& globals);

}  // namespace kolt3
