/*
 * Standard output is not tested, so redirecting it alone still leaves questions possible.
 */
#include "host/console/console_settings.h"

#include <unistd.h>

namespace kolt3::console {

bool onTerminal() { return ::isatty(STDIN_FILENO) != 0 && ::isatty(STDERR_FILENO) != 0; }

}  // namespace kolt3::console
