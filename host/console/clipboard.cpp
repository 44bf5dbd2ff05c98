/*
 * Offers the text as UTF-8 to each reachable clipboard program in turn, and writes the fallback
 * file only when none took it.
 */
#include "host/console/clipboard.h"

#include <iostream>

#include "base/atomic_file.h"
#include "base/encoding.h"
#include "host/console/system_programs.h"

namespace kolt3::console {

std::string copyToClipboard(std::string_view text, const std::string& fallbackFile) {
    // The display limit below counts UTF-8 bytes, the size shown Windows-1252 characters: 1500
    // times "ñ" is 3000 bytes, shown as "(1500 caracteres)".
    const std::string utf8 = cp1252ToUtf8(text);
    // A long text is named by its size, not shown.
    const std::string shown =
        utf8.size() <= 2000 ? utf8 : "(" + std::to_string(text.size()) + " caracteres)";
    bool copied = false;
    if (hasEnv("WAYLAND_DISPLAY") && onPath("wl-copy"))
        copied = pipeTo("wl-copy >/dev/null 2>&1", utf8);
    // Also reached when wl-copy was found but failed, so a session with both displays gets a
    // second try.
    if (!copied && hasEnv("DISPLAY") && onPath("xclip")) {
        copied = pipeTo("xclip -selection clipboard >/dev/null 2>&1", utf8);
    }
    if (copied) {
        std::cerr << "Copiado al portapapeles: " << shown << '\n';
        return {};
    }
    const std::string error = writeFileAtomically(fallbackFile, utf8 + "\n");
    if (!error.empty()) {
        std::cerr << "Sin portapapeles del sistema y " << error << ": " << shown << '\n';
        return {};
    }
    std::cerr << "Sin portapapeles del sistema; el texto quedó en " << fallbackFile << ": " << shown
              << '\n';
    return fallbackFile;
}

}  // namespace kolt3::console
