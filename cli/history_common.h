// What the history commands (history, undo, view) share: opening the
// database, finding a run, and the Spanish words for what happened.
#pragma once

#include <cstdint>
#include <string>

#include "cli/database_url.h"
#include "host/history/run_history.h"

namespace kolt3::cli {

// Throws CommandError (3) when the database has no history tables.
void requireHistory(HistoryStore& db);

// The run number given as RUN or --run. Throws a usage error (2) for a
// text that is not a positive whole number.
std::int64_t parseRunId(const std::string& option, const std::string& text);

// The run of that number. Throws CommandError (2) when there is none.
host::RunSummary requireRun(HistoryStore& db, std::int64_t id);

// "actualizado", "no calculado", ...
const char* outcomeText(host::RowOutcome outcome);
// "corrida" or "reversión"
const char* kindText(host::RunKind kind);

}  // namespace kolt3::cli
