/*
 * Writes the preview pages to a PDF, hands it to xdg-open and asks for the print decision; an
 * empty result sends ConsoleRuntime::askPreview on to the terminal pager.
 */
#include "host/console/desktop_viewer.h"

#include <cstdlib>
#include <iostream>

#include "host/console/system_programs.h"

namespace kolt3::console {

bool desktopDisplay() {
    return (hasEnv("DISPLAY") || hasEnv("WAYLAND_DISPLAY")) && onPath("xdg-open");
}

std::optional<bool> viewOnDesktop(const PreviewPages& pages, const std::string& scratch,
                                  TerminalPrompt& prompt) {
    const std::string pdf = scratch + "/vista-previa.pdf";
    const std::string error = pages.writePdf(pdf);
    if (!error.empty()) {
        std::cerr << "No se pudo preparar la vista previa (" << error
                  << "); se muestra en la terminal\n";
        return std::nullopt;
    }
    // The redirection keeps the opener's own messages off the terminal, where the question comes
    // next.
    const std::string command = "xdg-open " + shellQuoted(pdf) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    std::cerr << "Vista previa abierta en el visor: " << pdf << '\n';
    // Only S prints; Enter, which askKey gives as '\0', means no.
    return prompt.askKey("¿Imprimir el reporte? [S]í / [N]o (N): ") == 'S';
}

}  // namespace kolt3::console
