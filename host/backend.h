// One database as the command uses it, named by a file path or a server's
// URL: the host of a run and the history it records itself in, the run
// history for history, undo and view, and the administrative operations
// (init, demo, params). Each kind of database implements it in its own
// folder; the command opens one by the --db value and knows no database API.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/data_source_error.h"
#include "host/engine/database_host.h"
#include "host/engine/wait_budget.h"
#include "host/history/run_history.h"

namespace kolt3::host {

// Whether a database can take a run's writes, asked before the run.
struct WriteCheck {
    enum class Result { Writable, ReadOnly, Busy };
    Result result = Result::Writable;
    std::string reason;  // the database's message when not writable
};

// A database that init or demo would fill already holds rows; its message
// says so in the user's words, and nothing was changed.
class DatabaseNotEmpty : public DataSourceError {
public:
    using DataSourceError::DataSourceError;
};

// The parameters of the concepts. Texts are UTF-8; a failed query throws
// DataSourceError with the database's message.
class ParameterStore {
public:
    virtual ~ParameterStore() = default;
    // Whether CPT has the concept (codes compared without trailing blanks).
    virtual bool conceptExists(std::string_view conceptCode) = 0;
    // The parameters of a concept as (name, value), by name.
    virtual std::vector<std::pair<std::string, std::string>> list(std::string_view conceptCode) = 0;
    // The value of a parameter, the name compared without regard to case;
    // nothing when it is not defined.
    virtual std::optional<std::string> get(std::string_view conceptCode, std::string_view name) = 0;
    // Defines a parameter or changes its value; an existing parameter keeps
    // the spelling of its name.
    virtual void set(std::string_view conceptCode, std::string_view name,
                     std::string_view value) = 0;
};

// The rows of one table as texts, to copy them into another database.
class TableRows {
public:
    virtual ~TableRows() = default;
    // The table's columns, in the order next() gives the values.
    virtual const std::vector<std::string>& columns() const = 0;
    // The next row's values (nothing: NULL), valid until the next call;
    // false after the last row. Throws DataSourceError.
    virtual bool next(std::vector<std::optional<std::string_view>>& values) = 0;
};

// A database's tables, read one at a time.
class TableSource {
public:
    virtual ~TableSource() = default;
    // Throws DataSourceError when the table cannot be read.
    virtual std::unique_ptr<TableRows> rows(const std::string& table) = 0;
};

// The rows of a new database (the demo company), made by the command. Their
// maker writes the reference host's file format: a file takes them in
// place, a server copies them from a scratch file the maker keeps.
class InitialRows {
public:
    virtual ~InitialRows() = default;
    // Writes the rows, in one transaction, into the file at path, which has
    // the schema and no rows.
    virtual void writeFile(const std::string& path) = 0;
    // The same rows, table by table.
    virtual TableSource& tables() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // The file as given, or the server's address without its password.
    virtual const std::string& name() const = 0;

    // ---- a run ----------------------------------------------------------
    // The run's host, opened on the first call; the backend keeps it. Locks
    // other writers hold are waited for out of wait (none: a few seconds
    // each). Throws DataSourceError naming the database when it cannot be
    // opened or lacks a table or column.
    virtual DatabaseHost& openHost(WaitBudget* wait) = 0;
    // Whether the host's connection has a superuser's rights, with which SQL
    // it runs (a run's filter) can read and write the server's files. After
    // openHost.
    virtual bool superuser() const = 0;
    // Whether the host's database can take the run's writes now (a server
    // says yes: it refuses a write when the write is made). After openHost.
    virtual WriteCheck checkWritable() = 0;
    // The history the run records itself in: that of the host's own
    // database, written through the host's connection in the run's
    // transaction. After openHost.
    virtual std::unique_ptr<RunHistoryStore> runHistory() = 0;

    // ---- an existing database with the schema (history, undo, view,
    // params). Opened on the first call; throws DataSourceError naming the
    // database when it cannot be opened or lacks a table or column.
    virtual RunHistoryStore& history() = 0;
    virtual ParameterStore& params() = 0;

    // ---- a new database (init, demo) --------------------------------------
    // Opens a new or empty database (a missing file is made). Throws
    // DatabaseNotEmpty when a table of the schema holds a row,
    // DataSourceError when it cannot be opened.
    virtual void openEmpty() = 0;
    // After openEmpty: the schema.
    virtual void init() = 0;
    // After openEmpty: the schema and the rows. A server takes them all in
    // one transaction, so a fill that fails leaves it empty. Throws
    // DataSourceError naming the database.
    virtual void fill(InitialRows& rows) = 0;
};

}  // namespace kolt3::host
