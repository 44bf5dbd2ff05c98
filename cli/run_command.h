// `kolt3 run`: plays the host application for one recalculation.
#pragma once

#include <optional>
#include <string>

#include "cli/interactive_options.h"

namespace kolt3::cli {

struct RunOptions {
    std::string db;
    std::string from;
    std::string to;
    std::string year;
    std::string conceptCode;
    std::string filter;
    bool web = false;
    std::optional<std::string> destination;
    std::string tmpfile;
    std::string pathbase = ".";
    std::string user = "ADMIN";
    std::string trace;
    std::string company;
    std::string payrollType;
    std::string payrollClass;
    int copies = 1;
    bool landscape = false;
    std::string font;
    int fontSize = 0;
    InteractiveOptions interactive;
    bool quiet = false;  // no progress line
    int wait = 60;       // seconds waited in all for other writers of the database
};

// Checks the options, runs the policy on the database and reports.
// Returns the exit code; throws CommandError for what stops it earlier.
int runCommand(const RunOptions& options);

// The checks of the options, before anything is opened or made (the
// folder of --pathbase must exist; nothing is written to find out).
void checkRunOptions(const RunOptions& options);

}  // namespace kolt3::cli
