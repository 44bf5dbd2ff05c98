// A developer's window on the statements of a connection: with the
// environment variable KOLT3_STATEMENT_LOG naming a file, every connection
// the command opens counts, for each statement text, how often it ran and
// how many rows it stepped through in full-table scans, and appends that to
// the file when it closes. The tests use it to catch a lookup that no index
// serves; without the variable it costs nothing.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace kolt3::sqlite {

// Starts watching the connection when KOLT3_STATEMENT_LOG is set.
void watchStatements(sqlite3* db);

// One line of the log: a statement text and its counts on one connection.
struct StatementCounts {
    long runs = 0;           // executions (each reset or end of a run)
    long scanningRuns = 0;   // executions that took a full-scan step
    long fullScanSteps = 0;  // full-scan steps over all executions
    long mostStepsInOneRun = 0;
    std::string sql;  // on one line
};

// The lines of a log file; lines that do not parse are skipped.
std::vector<StatementCounts> readStatementLog(const std::string& path);

}  // namespace kolt3::sqlite
