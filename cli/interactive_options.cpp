/*
 * Connects the interactive run's options to the console runtime and reports the result.
 * addInteractiveOptions fills the options while the command line is parsed, consoleSettings turns
 * them, with what it finds out about the terminal and display, into the runtime's settings, and
 * reportOutputs reads the finished runtime to print what was written and whether the preview was
 * shown and printed.
 */
#include "cli/interactive_options.h"

#include <CLI/CLI.hpp>

#include "base/counted.h"
#include "host/console/desktop_viewer.h"

namespace kolt3::cli {

void addInteractiveOptions(CLI::App& run, InteractiveOptions& o) {
    // Callbacks rather than a plain flag keep three states in o.print: true, false and, with
    // neither option given, no value.
    CLI::Option* print = run.add_flag_callback(
        "--print", [&o] { o.print = true; },
        "sin terminal: imprimir el reporte después de la vista previa");
    CLI::Option* noPrint = run.add_flag_callback(
        "--no-print", [&o] { o.print = false; },
        "sin terminal: cerrar la vista previa sin imprimir");
    print->excludes(noPrint);
    run.add_flag("--yes", o.yes,
                 "responder cada pregunta con su respuesta por omisión, sin preguntar");
    // CLI11 runs the check before this function, so paperNamed has a value when it is
    // dereferenced. The empty string returned by the check means the name is accepted.
    run.add_option_function<std::string>(
           "--paper", [&o](const std::string& name) { o.paper = *report::paperNamed(name); },
           "hoja del PDF y de la impresora: carta, oficio o a4 (por omisión, la página propia del "
           "reporte "
           "en el PDF y la hoja de la impresora al imprimir)")
        ->check(CLI::Validator(
            [](std::string& name) {
                return report::paperNamed(name)
                           ? std::string()
                           : "hoja desconocida: " + name + " (carta, oficio o a4)";
            },
            "carta|oficio|a4"));
}

console::ConsoleSettings consoleSettings(const std::optional<std::string>& destination,
                                         const InteractiveOptions& o) {
    console::ConsoleSettings s;
    s.destination = destination;
    s.terminal = console::onTerminal();
    s.display = console::desktopDisplay();
    s.print = o.print;
    s.yes = o.yes;
    return s;
}

void reportOutputs(const console::ConsoleRuntime& runtime, std::ostream& out) {
    using Kind = console::ConsoleRuntime::Kind;
    long images = 0;
    std::string first, last;
    for (const auto& file : runtime.writtenFiles()) {
        switch (file.kind) {
            case Kind::Listing:
                out << "Listado: " << file.name << " (" << counted(file.lines, "línea", "líneas")
                    << ")\n";
                break;
            case Kind::Index:
                out << "Índice de páginas: " << file.name << " ("
                    << counted(file.lines, "línea", "líneas") << ")\n";
                break;
            case Kind::PageImage:
                // Page images are only counted here and named in one line after the loop, with the
                // first and last in the order of writtenFiles.
                if (images++ == 0) first = file.name;
                last = file.name;
                break;
            case Kind::Pdf: out << "PDF: " << file.name << '\n'; break;
            case Kind::Clipboard: out << "Portapapeles: " << file.name << '\n'; break;
        }
    }
    if (images == 1) out << "Imágenes de página: " << first << '\n';
    if (images > 1)
        out << "Imágenes de página: " << images << ", de " << first << " a " << last << '\n';
    if (runtime.previewShown()) {
        const bool seen = runtime.previewSeen();
        // Whether printing was asked for decides first, then whether it worked: a preview that was
        // seen without a request to print ends in "cerrada sin imprimir", a request that failed in
        // "no se pudo imprimir".
        const char* printing = !runtime.printAsked()
                                   ? (seen ? ", cerrada sin imprimir" : ", sin imprimir")
                               : runtime.printed() ? ", y el reporte enviado a imprimir"
                                                   : ", y el reporte no se pudo imprimir";
        out << (seen ? "Vista previa: mostrada"
                     : "Vista previa: no mostrada (sin terminal o con --yes)")
            << printing << (seen ? " (sus páginas temporales se borraron al terminar)\n" : "\n");
    }
}

}  // namespace kolt3::cli
