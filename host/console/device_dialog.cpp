/*
 * Settles the report's destination and output name and leaves them in the globals. An answer from
 * the settings goes straight to the final assignments; otherwise the terminal is asked for
 * destination, name and confirmation, in that order. An empty chosen stands for cancelled
 * throughout, so each way out meets at the same test near the end.
 */
#include "host/console/device_dialog.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>

#include "base/encoding.h"
#include "base/system_error.h"
#include "base/text.h"

namespace kolt3::console {

namespace {

// In the order of the menu, since a digit indexes this table: '3' - '1' is 2, MetaFile.
constexpr const char* kDestinations[] = {"Pantalla", "Archivo", "MetaFile", "Disco"};

}  // namespace

std::string pdfFileName(const std::string& name) {
    // The size test comes first because size() - 4 would wrap around on a shorter name. The case
    // is ignored: "a.PDF" stays, "a" becomes "a.pdf".
    const bool pdf =
        name.size() >= 4 && sameTextNoCase(std::string_view(name).substr(name.size() - 4), ".pdf");
    return pdf ? name : name + ".pdf";
}

bool askDevice(host::Globals& g, const ConsoleSettings& settings, TerminalPrompt& prompt,
               const OutputNameCheck& outputNameCheck) {
    // A destination given as an option wins over yes, and either one skips every question below,
    // leaving SYF_TMPFILE as it was.
    std::optional<std::string> chosen = settings.destination;
    if (!chosen && settings.yes) chosen = "Pantalla";
    if (!chosen && settings.terminal) {
        std::cerr << "== Dispositivo de salida ==\n"
                     "  1 Pantalla   vista previa del reporte\n"
                     "  2 Archivo    archivo de texto .syt y vista previa\n"
                     "  3 MetaFile   imágenes de página .wmf, índice .wsy y vista previa\n"
                     "  4 Disco      el reporte impreso en un archivo PDF\n";
        for (;;) {
            const std::string answer(
                rtrim(ltrim(prompt.ask("Destino (1-4 o nombre; vacío: Pantalla; C: cancelar): "))));
            if (answer.empty()) {
                chosen = "Pantalla";
            } else if (answer.size() == 1 && answer[0] >= '1' && answer[0] <= '4') {
                chosen = kDestinations[answer[0] - '1'];
            } else if (sameTextNoCase(answer, "C") || sameTextNoCase(answer, "cancelar")) {
                // chosen is still empty here, which skips the name and the confirmation and ends
                // as a cancel.
                break;
            } else {
                // Takes the table's spelling rather than the typed one, so "disco" passes the
                // exact comparison with "Disco" below. Without a match chosen stays empty and the
                // question is repeated.
                for (const char* d : kDestinations) {
                    if (sameTextNoCase(answer, d)) chosen = d;
                }
            }
            if (chosen) break;
            std::cerr << "Destino desconocido: " << answer << '\n';
        }
        // The preview writes no file: Pantalla needs no output name.
        while (chosen && !sameTextNoCase(*chosen, "Pantalla")) {
            // Disco prints into the named file: the default name is a PDF's.
            std::string current = toTerminal(g.SYF_TMPFILE.str());
            if (*chosen == "Disco") current = pdfFileName(current);
            // Stored before asking, so that an empty answer can simply leave the loop with the
            // name the prompt offers.
            g.SYF_TMPFILE = utf8ToCp1252(current);
            const std::string name(
                rtrim(ltrim(prompt.ask("Nombre de salida (vacío: " + current + "): "))));
            if (name.empty()) break;
            if (!fitsCp1252(name)) {
                std::cerr << "Nombre no válido: tiene caracteres que el sistema no puede guardar "
                             "(use letras, cifras, espacios y signos comunes)\n";
                continue;
            }
            // Measured after conversion, as the field holds it: "año" counts 3, not its 4 bytes of
            // UTF-8.
            if (const std::size_t length = utf8ToCp1252(name).size(); length > kOutputNameWidth) {
                std::cerr << "Nombre demasiado largo: " << length
                          << " caracteres; el nombre de salida admite hasta " << kOutputNameWidth
                          << ", carpeta incluida\n";
                continue;
            }
            // The outputs go next to the name: its folder must take them.
            const std::size_t slash = name.rfind('/');
            // "x.pdf" gives ".", "/x.pdf" gives "/" and "out/x.pdf" gives "out".
            const std::string folder =
                slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
            // Creating a file in a folder takes both write and search permission on it.
            if (::access(folder.c_str(), W_OK | X_OK) != 0) {
                std::cerr << "No se puede escribir en la carpeta " << folder << ": "
                          << systemErrorText(errno) << '\n';
                continue;
            }
            if (outputNameCheck) {
                if (const std::string why = outputNameCheck(*chosen, name); !why.empty()) {
                    std::cerr << why << '\n';
                    continue;
                }
            }
            g.SYF_TMPFILE = utf8ToCp1252(name);
            break;
        }
        if (chosen) {
            std::cerr << "Destino " << *chosen;
            if (!sameTextNoCase(*chosen, "Pantalla"))
                std::cerr << ", salida " << toTerminal(g.SYF_TMPFILE.str());
            std::cerr << '\n';
            // A refusal does not return to the questions: it empties chosen and cancels the whole
            // dialog.
            if (prompt.askLetter("¿Confirmar? [S]í / [N]o, cancelar (S): ") == 'N') chosen.reset();
        }
    }
    if (!chosen) {
        if (!settings.terminal) {
            std::cerr << "Sin terminal no se puede elegir el dispositivo de salida: indique "
                         "--destination "
                         "(Pantalla, Archivo, MetaFile o Disco) o --yes para la vista previa\n";
        }
        g.GLOBALRESPONSE = 0;
        // True means cancelled, the opposite sense of GLOBALRESPONSE; O_GETDEV records it in
        // dialogCancelled_.
        return true;
    }
    g.SYF_DESTINO = utf8ToCp1252(*chosen);
    g.GLOBALRESPONSE = 1;
    return false;
}

}  // namespace kolt3::console
