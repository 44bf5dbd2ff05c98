/*
 * Compares the process name afresh on each call; no result is cached.
 */
#include "context/web_mode.h"

#include "base/text.h"

namespace kolt3 {

bool isWebMode(const host::Globals& globals) {
    return sameTextNoCase(globals.SYF_PROCESO_WEB, kWebProcess);
}

}  // namespace kolt3
