// Which host a --db value names: a PostgreSQL connection URL
// (postgresql://... or postgres://...) or an SQLite file. The command's
// subcommands open their database through here.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/database_host.h"
#include "host/run_history.h"
#include "host/wait_budget.h"
#include "host/sqlite/database.h"

namespace kolt3::postgres {
class Connection;
}

namespace kolt3::cli {

bool isServerUrl(std::string_view db);

// The host of a run. Throws host::DataSourceError naming the database when
// it cannot be opened or lacks a table or column. Locks other writers hold
// are waited for out of wait (none: a few seconds each). A server
// connection of a superuser is said on standard error.
std::unique_ptr<host::DatabaseHost> openRunHost(const std::string& db, host::WaitBudget* wait = nullptr);

// The parameters of the concepts, on either kind of database.
class ParamStore {
public:
    // Throws CommandError (exit 3) when the database cannot be opened or
    // lacks a table or column.
    static ParamStore open(const std::string& db);
    ParamStore(ParamStore&&) noexcept;
    ~ParamStore();

    const std::string& name() const { return name_; }
    bool conceptExists(std::string_view conceptCode);
    std::vector<std::pair<std::string, std::string>> list(std::string_view conceptCode);
    std::optional<std::string> get(std::string_view conceptCode, std::string_view name);
    void set(std::string_view conceptCode, std::string_view name, std::string_view value);

private:
    ParamStore() = default;
    std::string name_;
    sqlite::Database file_;
    std::unique_ptr<postgres::Connection> server_;
};

// The run history of either kind of database, for history, undo and view.
class HistoryStore {
public:
    // Throws CommandError (exit 3) when the database cannot be opened or
    // lacks a table or column.
    static HistoryStore open(const std::string& db);
    HistoryStore(HistoryStore&&) noexcept;
    ~HistoryStore();

    // The file as given, or the server's address without its password.
    const std::string& name() const { return name_; }
    host::RunHistoryStore& runs() { return *runs_; }

private:
    HistoryStore() = default;
    std::string name_;
    sqlite::Database file_;
    std::unique_ptr<postgres::Connection> server_;
    std::unique_ptr<host::RunHistoryStore> runs_;
};

// The history a run records itself in: that of its host's own database,
// written through the host's connection in the run's transaction.
std::unique_ptr<host::RunHistoryStore> runHistoryOf(host::DatabaseHost& db);

// init and demo on a server: the schema in an empty database, and the demo
// company (made in a temporary file, then copied). They return the exit
// code; CommandError for what stops them. The demo's size is checked by
// its caller.
int initServer(const std::string& url);
int demoServer(const std::string& url, int employees);

// Copies the rows of every table of the schema from an SQLite file into
// the server's tables of the same names.
void copyToServer(sqlite3* from, postgres::Connection& to);

}  // namespace kolt3::cli
