// The page that shows one run to the people who sign it: one HTML file
// that holds everything it needs (styles, chart, script), so it opens
// offline. Every text from the database or the trace is escaped.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli/run_trace.h"
#include "host/run_history.h"

namespace kolt3::cli {

struct RunPage {
    host::RunSummary run;
    std::vector<host::EmployeeRow> employees;  // the run's rows, in the order fetched
    // Each employee's rows in every run, oldest first, by code.
    std::map<std::string, std::vector<host::EmployeeRow>> series;
    RunTrace trace;
    std::string generated;  // when the page was made
};

std::string buildRunPage(const RunPage& page);

// Text as HTML: & < > " ' replaced by their references.
std::string escapeHtml(std::string_view text);

// An amount in Colombian pesos: "$ 1.234.567", "-$ 1.234,50".
std::string pesos(double value);
// A number with Colombian separators and two decimals: "1.234,50".
std::string decimalEs(double value);

}  // namespace kolt3::cli
