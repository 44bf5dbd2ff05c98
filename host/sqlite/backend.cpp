/*
 * Gives the command its SQLite services over one path, opening connections when they are first
 * needed. A run works through host_, which openHost must create before checkWritable or runHistory
 * is called. History and parameter commands use the separate connection in file_, opened by
 * existing. Setting up a database goes through openEmpty first, then init or fill.
 */
#include "host/sqlite/backend.h"

#include <stdexcept>

#include "host/sqlite/admin.h"
#include "host/sqlite/database_error.h"
#include "host/sqlite/run_history.h"
#include "host/sqlite/schema.h"
#include "host/sqlite/sqlite_host.h"

namespace kolt3::sqlite {

namespace {

// Passes the parameter interface on to the functions on an open database. It does not own the
// connection, which must outlive it.
class FileParameters final : public host::ParameterStore {
public:
    explicit FileParameters(sqlite3* db) : db_(db) {}
    bool conceptExists(std::string_view conceptCode) override {
        return sqlite::conceptExists(db_, conceptCode);
    }
    std::vector<std::pair<std::string, std::string>> list(std::string_view conceptCode) override {
        return listParams(db_, conceptCode);
    }
    std::optional<std::string> get(std::string_view conceptCode, std::string_view name) override {
        return getParam(db_, conceptCode, name);
    }
    void set(std::string_view conceptCode, std::string_view name, std::string_view value) override {
        setParam(db_, conceptCode, name, value);
    }

private:
    sqlite3* db_;
};

}  // namespace

SqliteBackend::SqliteBackend(std::string path) : path_(std::move(path)) {}
SqliteBackend::~SqliteBackend() = default;

host::DatabaseHost& SqliteBackend::openHost(host::WaitBudget* wait) {
    // The wait budget counts on the first call; later calls return the host already open and
    // ignore it.
    if (!host_) host_ = SqliteHost::open(path_, wait);
    return *host_;
}

SqliteHost& SqliteBackend::host() {
    if (!host_) throw std::logic_error("SqliteBackend: the run's host is not open");
    return *host_;
}

host::WriteCheck SqliteBackend::checkWritable() {
    const WriteCheck check = sqlite::checkWritable(host().handle());
    using From = WriteCheck::Result;
    using To = host::WriteCheck::Result;
    const To result = check.result == From::ReadOnly ? To::ReadOnly
                      : check.result == From::Busy   ? To::Busy
                                                     : To::Writable;
    return host::WriteCheck{result, check.reason};
}

std::unique_ptr<host::RunHistoryStore> SqliteBackend::runHistory() {
    return std::make_unique<SqliteRunHistory>(host().handle());
}

// Opens the file once and checks its schema. The connection reaches file_ after the check passes,
// so a failed call leaves file_ empty and the next one tries again.
sqlite3* SqliteBackend::existing() {
    if (!file_.get()) {
        Database opened = Database::open(path_, Database::Mode::Existing);
        const std::string missing = checkSchema(opened.get());
        if (!missing.empty()) throw DatabaseError(path_ + ": " + missing);
        file_ = std::move(opened);
    }
    return file_.get();
}

host::RunHistoryStore& SqliteBackend::history() {
    if (!history_) history_ = std::make_unique<SqliteRunHistory>(existing());
    return *history_;
}

host::ParameterStore& SqliteBackend::params() {
    if (!params_) params_ = std::make_unique<FileParameters>(existing());
    return *params_;
}

void SqliteBackend::openEmpty() {
    Database opened = Database::open(path_, Database::Mode::CreateIfMissing);
    // The check comes before file_ is set, so after a refusal init still finds no open file and
    // throws.
    if (hasData(opened.get()))
        throw host::DatabaseNotEmpty("el archivo ya tiene datos; no se modificó");
    file_ = std::move(opened);
}

void SqliteBackend::init() {
    if (!file_.get()) throw std::logic_error("SqliteBackend: init before openEmpty");
    createSchema(file_.get());
}

// Creates the tables, then has the rows written through the maker's own access to the file. Since
// file_ is left empty, a later existing opens the file anew and checks its schema. openEmpty must
// come first, as init demands.
void SqliteBackend::fill(host::InitialRows& rows) {
    init();
    // The rows' maker opens the file itself.
    file_ = Database();
    try {
        rows.writeFile(path_);
    } catch (const std::runtime_error& e) {
        // Adds the path to the message and turns the maker's runtime errors into the error type
        // existing also throws.
        throw DatabaseError(path_ + ": " + e.what());
    }
}

}  // namespace kolt3::sqlite
