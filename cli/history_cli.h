// The history subcommands on the command line: history, undo and view.
#pragma once

#include <CLI/CLI.hpp>

namespace kolt3::cli {

// Adds the subcommands to the command; their callbacks leave the exit code
// in code.
void addHistoryCommands(CLI::App& app, int& code);

}  // namespace kolt3::cli
