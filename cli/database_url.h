// Which database a --db value names: a PostgreSQL connection URL
// (postgresql://... or postgres://...) or an SQLite file. The one place of
// the command that knows both kinds: every subcommand opens its database
// through openBackend and uses it through host::Backend.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/backend.h"
#include "host/history/run_history.h"

struct sqlite3;

namespace kolt3::postgres {
class Connection;
}

namespace kolt3::cli {

bool isServerUrl(std::string_view db);

// The database of a --db value; nothing is opened yet.
std::unique_ptr<host::Backend> openBackend(const std::string& db);

// The run's host of the database. A connection of a superuser is said on
// standard error. Throws as host::Backend::openHost.
host::DatabaseHost& openRunHost(host::Backend& db, host::WaitBudget* wait);

// The run history of either kind of database, for history, undo and view.
class HistoryStore {
public:
    // Throws CommandError (exit 3) when the database cannot be opened or
    // lacks a table or column.
    static HistoryStore open(const std::string& db);

    // The file as given, or the server's address without its password.
    const std::string& name() const { return backend_->name(); }
    host::RunHistoryStore& runs() { return *runs_; }

private:
    std::unique_ptr<host::Backend> backend_;
    host::RunHistoryStore* runs_ = nullptr;
};

// Copies the rows of every table of the schema from an SQLite file into
// the server's tables of the same names (tests and benchmarks load their
// companies so).
void copyToServer(sqlite3* from, postgres::Connection& to);

}  // namespace kolt3::cli
