// What the history commands (history, undo, view) share: opening the
// database, finding a run, and the Spanish words for what happened.
#pragma once

#include <cstdint>
#include <string>

#include "host/sqlite/database.h"
#include "host/sqlite/run_history.h"

namespace kolt3::cli {

// Opens an existing database with the schema. Throws CommandError (3).
sqlite::Database openHistoryDatabase(const std::string& file);

// Throws CommandError (3) when the database has no history tables.
void requireHistory(const sqlite::Database& db);

// The run number given as RUN or --run. Throws a usage error (2) for a
// text that is not a positive whole number.
std::int64_t parseRunId(const std::string& option, const std::string& text);

// The run of that number. Throws CommandError (2) when there is none.
sqlite::RunSummary requireRun(const sqlite::Database& db, std::int64_t id);

// "actualizado", "no calculado", ...
const char* outcomeText(sqlite::RowOutcome outcome);
// "corrida" or "reversión"
const char* kindText(sqlite::RunKind kind);
// A number with two decimals and a point, "1.15": percentages and amounts
// as the history shows them, and the run page's sort keys.
std::string twoDecimals(double value);

}  // namespace kolt3::cli
