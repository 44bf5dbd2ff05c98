/*
 * Counts the runs and full-scan steps of each statement text on a connection, and reads such
 * counts back from a file. watchStatements does nothing unless KOLT3_STATEMENT_LOG names a file.
 * It hands a Watch to SQLite's trace, onEvent adds to it as statements finish, and closing the
 * connection appends the totals.
 */
#include "host/sqlite/statement_watch.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace kolt3::sqlite {

namespace {

struct Watch {
    std::string path;
    std::map<std::string, StatementCounts> bySql;
};

std::string oneLine(const char* sql) {
    std::string text = sql != nullptr ? sql : "";
    // Tabs separate the log's fields and a newline ends its record, so neither may remain in the
    // text.
    for (char& ch : text)
        if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
    return text;
}

void writeLog(const Watch& watch) {
    // Opened to append, so connections closed one after another can log to one path; a text may
    // then have several lines, which readStatementLog returns unmerged.
    std::FILE* out = std::fopen(watch.path.c_str(), "a");
    if (out == nullptr) return;
    for (const auto& [sql, c] : watch.bySql)
        std::fprintf(out, "%ld\t%ld\t%ld\t%ld\t%s\n", c.runs, c.scanningRuns, c.fullScanSteps,
                     c.mostStepsInOneRun, sql.c_str());
    std::fclose(out);
}

int onEvent(unsigned type, void* context, void* p, void* /*x*/) {
    auto* watch = static_cast<Watch*>(context);
    if (type == SQLITE_TRACE_PROFILE) {
        auto* stmt = static_cast<sqlite3_stmt*>(p);
        StatementCounts& c = watch->bySql[oneLine(sqlite3_sql(stmt))];
        // Counted since the last execution: the counter is reset each time.
        const long steps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        ++c.runs;
        if (steps > 0) ++c.scanningRuns;
        c.fullScanSteps += steps;
        if (steps > c.mostStepsInOneRun) c.mostStepsInOneRun = steps;
    } else if (type == SQLITE_TRACE_CLOSE) {
        writeLog(*watch);
        // A statement finalized after the close (the connection a zombie
        // until then) must find no watch to count in.
        sqlite3_trace_v2(static_cast<sqlite3*>(p), 0, nullptr, nullptr);
        // The watch made by watchStatements lives as long as the trace and is freed here, after
        // its counts are written.
        delete watch;
    }
    return 0;
}

}  // namespace

void watchStatements(sqlite3* db) {
    const char* path = std::getenv("KOLT3_STATEMENT_LOG");
    if (path == nullptr || *path == '\0' || db == nullptr) return;
    auto* watch = new Watch{path, {}};
    if (sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE | SQLITE_TRACE_CLOSE, onEvent, watch) !=
        SQLITE_OK)
        delete watch;
}

std::vector<StatementCounts> readStatementLog(const std::string& path) {
    std::vector<StatementCounts> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        StatementCounts c;
        // A line that does not begin with four numbers is skipped.
        if (!(fields >> c.runs >> c.scanningRuns >> c.fullScanSteps >> c.mostStepsInOneRun))
            continue;
        fields.get();  // the tab before the text
        std::getline(fields, c.sql);
        lines.push_back(std::move(c));
    }
    return lines;
}

}  // namespace kolt3::sqlite
