// The page that shows one run to the people who sign it: one HTML file
// that holds everything it needs (styles, chart, script), so it opens
// offline. The page's template, style and script are files of their own
// (cli/view); this writes the run's data into them: the listing as compact
// arrays the script builds rows from as they come into view, and each
// employee's listing line, history and trace in compressed blocks the
// script opens only when that employee is opened.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/view_page_trace.h"
#include "host/history/run_history.h"

namespace kolt3::cli {

using EmployeeSeries = std::map<std::string, std::vector<host::EmployeeRow>>;

// The page is written from the run's rows read a block at a time, as often
// as it needs them, so a large run is never held whole.
struct RunPage {
    host::RunSummary run;
    // The next block of the run's rows, in the order fetched: those after
    // the row of seq after (0 for the first); none after the last.
    std::function<std::vector<host::EmployeeRow>(long after)> rowsAfter;
    // For the rows of one block, each employee's rows in every run, oldest
    // first, by code.
    std::function<EmployeeSeries(const std::vector<host::EmployeeRow>& block)> seriesOf;
    std::string generated;  // when the page was made
};

// Makes the page read rows held in memory (seqs increasing) and their
// series.
void holdRows(RunPage& page, std::vector<host::EmployeeRow> rows, EmployeeSeries series);

// Writes the page, piece after piece, to write; the trace is read as the
// page is written.
void writeRunPage(const RunPage& page, const PageTrace& trace,
                  const std::function<void(std::string_view)>& write);

// Text as HTML: & < > " ' replaced by their references.
std::string escapeHtml(std::string_view text);

// Text as a JSON string that stays one inside an HTML <script> element:
// quotes, backslashes and control characters escaped, < > & as \u
// escapes (so no "</script>" or "<!--" can end or change the element),
// bytes that are not UTF-8 as U+FFFD.
std::string jsonText(std::string_view text);

}  // namespace kolt3::cli
