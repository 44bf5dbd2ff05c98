// The lower bound of a run: one ordered pass over the history rows the run
// needs, each row's columns decoded, nothing else.
#pragma once

#include <optional>
#include <string>

#include "host/engine/payroll_amounts.h"

namespace kolt3::bench {

struct ScanResult {
    double seconds = 0.0;
    long rows = 0;
};

// The rows dated within days (all rows when none), by employee code.
ScanResult scanSqlite(const std::string& path, std::optional<host::DayRange> days);
// The same on a PostgreSQL server, through one binary copy streamed as the
// server reads the rows.
ScanResult scanPostgres(const std::string& url, std::optional<host::DayRange> days);

}  // namespace kolt3::bench
