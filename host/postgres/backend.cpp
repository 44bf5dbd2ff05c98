/*
 * Ties the PostgreSQL pieces together over two separate connections, each opened on first use. A
 * run uses the one inside host_, which openHost must create first; history, parameters and
 * database creation share server_. For a new database the order is openEmpty, then init or fill.
 */
#include "host/postgres/backend.h"

#include <stdexcept>

#include "host/postgres/admin.h"
#include "host/postgres/pg_host.h"
#include "host/postgres/run_history.h"
#include "host/postgres/schema.h"
#include "host/postgres/table_copy.h"

namespace kolt3::postgres {

namespace {

// Holds only a reference to the backend's server_, which is declared before params_ and so
// outlives it.
class ServerParameters final : public host::ParameterStore {
public:
    explicit ServerParameters(Connection& db) : db_(db) {}
    bool conceptExists(std::string_view conceptCode) override {
        return postgres::conceptExists(db_, conceptCode);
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
    Connection& db_;
};

}  // namespace

// url_ is declared before name_, so it is already set when name_ is derived from it.
PgBackend::PgBackend(std::string url) : url_(std::move(url)), name_(shownUrl(url_)) {}
// Defined here because the header only declares PgHost, and unique_ptr needs the full type to
// delete it.
PgBackend::~PgBackend() = default;

host::DatabaseHost& PgBackend::openHost(host::WaitBudget* wait) {
    // Later calls return the same host and ignore their wait budget.
    if (!host_) host_ = PgHost::open(url_, wait);
    return *host_;
}

bool PgBackend::superuser() const {
    if (!host_) throw std::logic_error("PgBackend: the run's host is not open");
    return host_->superuser();
}

PgHost& PgBackend::host() {
    if (!host_) throw std::logic_error("PgBackend: the run's host is not open");
    return *host_;
}

host::WriteCheck PgBackend::checkWritable() {
    // Called only for its check that the run's host is open.
    host();
    return host::WriteCheck{};
}

// Uses the run's own connection, unlike history(), and the caller owns the result.
std::unique_ptr<host::RunHistoryStore> PgBackend::runHistory() {
    return std::make_unique<PgRunHistory>(host().connection());
}

Connection& PgBackend::existing() {
    if (!server_) server_.emplace(Connection::open(url_));
    // Checked once per backend. After a failure the flag stays false, so the next call checks
    // again on the same connection.
    if (!schemaChecked_) {
        const std::string missing = checkSchema(*server_);
        if (!missing.empty()) throw host::DataSourceError(name_ + ": " + missing);
        schemaChecked_ = true;
    }
    return *server_;
}

host::RunHistoryStore& PgBackend::history() {
    if (!history_) history_ = std::make_unique<PgRunHistory>(existing());
    return *history_;
}

host::ParameterStore& PgBackend::params() {
    if (!params_) params_ = std::make_unique<ServerParameters>(existing());
    return *params_;
}

void PgBackend::openEmpty() {
    if (!server_) server_.emplace(Connection::open(url_));
    if (hasData(*server_))
        throw host::DatabaseNotEmpty("la base de datos ya tiene datos; no se modificó");
}

Connection& PgBackend::empty() {
    if (!server_) throw std::logic_error("PgBackend: init before openEmpty");
    return *server_;
}

void PgBackend::init() {
    Connection& db = empty();
    try {
        createSchema(db);
    } catch (const host::DataSourceError& e) {
        throw host::DataSourceError(name_ + ": " + e.what());
    }
}

void PgBackend::fill(host::InitialRows& rows) {
    Connection& db = empty();
    // Any standard exception in here, even from preparing the source rows, is reported under the
    // database's name.
    try {
        host::TableSource& tables = rows.tables();
        // All tables in one transaction: a fill that fails leaves the server empty.
        db.command("BEGIN");
        createSchema(db, false);
        copyTables(tables, db);
        db.command("COMMIT");
        ensureLookupIndexes(db);
    } catch (const std::exception& e) {
        // Sent through libpq directly with its result ignored, so a failing rollback cannot
        // replace the original error.
        PQclear(PQexec(db.get(), "ROLLBACK"));
        throw host::DataSourceError(name_ + ": " + e.what());
    }
}

}  // namespace kolt3::postgres
