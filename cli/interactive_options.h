// The options of an interactive run that answer the host's questions when
// nobody is at a terminal, and what the run leaves behind, as the command
// reports it.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "host/console/console_runtime.h"
#include "host/report/paper.h"

namespace CLI {
class App;
}

namespace kolt3::cli {

struct InteractiveOptions {
    std::optional<bool> print;  // --print / --no-print: the preview's answer
    bool yes = false;           // --yes: every question takes its default
    // --paper: the sheet the PDF and the printer get; without it the PDF
    // keeps the report's own page and printing takes the printer's sheet.
    report::Paper paper = report::Paper::Report;
};

void addInteractiveOptions(CLI::App& run, InteractiveOptions& options);

// The console's settings: questions on the terminal when stdin and stderr
// are one, the desktop viewer for the preview when a display is there.
console::ConsoleSettings consoleSettings(const std::optional<std::string>& destination,
                                         const InteractiveOptions& options);

// One line per file the run wrote, by kind, and the pages of the preview.
void reportOutputs(const console::ConsoleRuntime& runtime, std::ostream& out);

}  // namespace kolt3::cli
