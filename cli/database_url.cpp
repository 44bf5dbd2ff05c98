#include "cli/database_url.h"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "cli/demo/writer.h"
#include "cli/errors.h"
#include "host/data_source_error.h"
#include "host/postgres/admin.h"
#include "host/postgres/connection.h"
#include "host/postgres/pg_host.h"
#include "host/postgres/run_history.h"
#include "host/postgres/schema.h"
#include "host/sqlite/admin.h"
#include "host/sqlite/run_history.h"
#include "host/sqlite/schema.h"
#include "host/sqlite/schema_catalog.h"
#include "host/sqlite/sqlite_host.h"

namespace kolt3::cli {

bool isServerUrl(std::string_view db) { return postgres::isPostgresUrl(db); }

std::unique_ptr<host::DatabaseHost> openRunHost(const std::string& db, host::WaitBudget* wait) {
    if (!isServerUrl(db)) return sqlite::SqliteHost::open(db, wait);
    auto server = postgres::PgHost::open(db, wait);
    // The filter is SQL the server runs for the user it is connected as.
    if (server->superuser())
        std::cerr << "kolt3: aviso: la conexión con " << server->name()
                  << " es de un superusuario: el filtro (--filter) puede leer y escribir archivos del servidor; "
                     "use para las corridas un rol sin superusuario\n";
    return server;
}

// ---- ParamStore ---------------------------------------------------------------

ParamStore::ParamStore(ParamStore&&) noexcept = default;
ParamStore::~ParamStore() = default;

namespace {

// Opens an existing database of either kind and checks its schema; the
// connection or the file is left in its holder. Throws CommandError (3).
void openWithSchema(const std::string& db, std::string& name, sqlite::Database& file,
                    std::unique_ptr<postgres::Connection>& server) {
    try {
        if (isServerUrl(db)) {
            server = std::make_unique<postgres::Connection>(postgres::Connection::open(db));
            name = server->name();
            const std::string missing = postgres::checkSchema(*server);
            if (!missing.empty()) throw databaseError(name, missing);
        } else {
            file = sqlite::Database::open(db, sqlite::Database::Mode::Existing);
            name = db;
            const std::string missing = sqlite::checkSchema(file.get());
            if (!missing.empty()) throw databaseError(db, missing);
        }
    } catch (const host::DataSourceError& e) {
        throw databaseError(e);
    }
}

}  // namespace

ParamStore ParamStore::open(const std::string& db) {
    ParamStore store;
    openWithSchema(db, store.name_, store.file_, store.server_);
    return store;
}

bool ParamStore::conceptExists(std::string_view conceptCode) {
    return server_ ? postgres::conceptExists(*server_, conceptCode) : sqlite::conceptExists(file_.get(), conceptCode);
}

std::vector<std::pair<std::string, std::string>> ParamStore::list(std::string_view conceptCode) {
    return server_ ? postgres::listParams(*server_, conceptCode) : sqlite::listParams(file_.get(), conceptCode);
}

std::optional<std::string> ParamStore::get(std::string_view conceptCode, std::string_view name) {
    return server_ ? postgres::getParam(*server_, conceptCode, name) : sqlite::getParam(file_.get(), conceptCode, name);
}

void ParamStore::set(std::string_view conceptCode, std::string_view name, std::string_view value) {
    if (server_) return postgres::setParam(*server_, conceptCode, name, value);
    sqlite::setParam(file_.get(), conceptCode, name, value);
}

// ---- the run history ------------------------------------------------------------

HistoryStore::HistoryStore(HistoryStore&&) noexcept = default;
HistoryStore::~HistoryStore() = default;

HistoryStore HistoryStore::open(const std::string& db) {
    HistoryStore store;
    openWithSchema(db, store.name_, store.file_, store.server_);
    if (store.server_) store.runs_ = std::make_unique<postgres::PgRunHistory>(*store.server_);
    else store.runs_ = std::make_unique<sqlite::SqliteRunHistory>(store.file_.get());
    return store;
}

std::unique_ptr<host::RunHistoryStore> runHistoryOf(host::DatabaseHost& db) {
    if (auto* server = dynamic_cast<postgres::PgHost*>(&db))
        return std::make_unique<postgres::PgRunHistory>(server->connection());
    return std::make_unique<sqlite::SqliteRunHistory>(
        dynamic_cast<sqlite::SqliteHost&>(db).handle());
}

// ---- init and demo on a server --------------------------------------------------

namespace {

postgres::Connection openEmptyServer(const std::string& url) {
    try {
        postgres::Connection db = postgres::Connection::open(url);
        if (postgres::hasData(db)) throw usageError(db.name(), "la base de datos ya tiene datos; no se modificó");
        return db;
    } catch (const host::DataSourceError& e) {
        throw databaseError(e);
    }
}

// A value of an SQLite column in COPY's text form.
void appendCopyValue(std::string& out, sqlite3_stmt* s, int column) {
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_NULL: out += "\\N"; return;
        case SQLITE_INTEGER: out += std::to_string(sqlite3_column_int64(s, column)); return;
        case SQLITE_FLOAT: {
            char buffer[32];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(s, column)).ptr;
            out.append(buffer, end);
            return;
        }
        default: break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    const int size = sqlite3_column_bytes(s, column);
    for (int i = 0; i < size; ++i) {
        const char ch = text[i];
        if (ch == '\\') out += "\\\\";
        else if (ch == '\t') out += "\\t";
        else if (ch == '\n') out += "\\n";
        else if (ch == '\r') out += "\\r";
        else out += ch;
    }
}

void putCopyData(postgres::Connection& to, std::string& block) {
    if (PQputCopyData(to.get(), block.data(), static_cast<int>(block.size())) != 1)
        throw host::DataSourceError(PQerrorMessage(to.get()));
    block.clear();
}

}  // namespace

void copyToServer(sqlite3* from, postgres::Connection& to) {
    for (const std::string& table : postgres::schemaTables()) {
        sqlite::Statement rows(from, "SELECT * FROM " + table);
        sqlite3_stmt* s = rows.get();
        const int columns = sqlite3_column_count(s);
        std::string names;
        for (int i = 0; i < columns; ++i) names += std::string(i > 0 ? ", " : "") + sqlite3_column_name(s, i);
        PGresult* started = PQexec(to.get(), ("COPY " + table + " (" + names + ") FROM STDIN").c_str());
        const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
        const std::string refused = copying ? "" : PQresultErrorMessage(started);
        PQclear(started);
        if (!copying) throw host::DataSourceError(table + ": " + refused);
        std::string block;
        while (rows.step()) {
            for (int i = 0; i < columns; ++i) {
                if (i > 0) block += '\t';
                appendCopyValue(block, s, i);
            }
            block += '\n';
            if (block.size() > (1 << 20)) putCopyData(to, block);
        }
        if (!block.empty()) putCopyData(to, block);
        if (PQputCopyEnd(to.get(), nullptr) != 1) throw host::DataSourceError(PQerrorMessage(to.get()));
        while (PGresult* r = PQgetResult(to.get())) {
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            const std::string message = ok ? "" : PQresultErrorMessage(r);
            PQclear(r);
            if (!ok) throw host::DataSourceError(table + ": " + message);
        }
    }
}

int initServer(const std::string& url) {
    postgres::Connection db = openEmptyServer(url);
    try {
        postgres::createSchema(db);
    } catch (const host::DataSourceError& e) {
        throw databaseError(db.name(), e.what());
    }
    std::cout << "Base de datos creada: " << db.name() << '\n';
    return kCompleted;
}

int demoServer(const std::string& url, int employees) {
    postgres::Connection db = openEmptyServer(url);
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("kolt3-demo-" + std::to_string(::getpid()) + ".db");
    demo::DemoSummary summary;
    try {
        fs::remove(file);
        sqlite::Database made = sqlite::Database::open(file.string(), sqlite::Database::Mode::CreateIfMissing);
        sqlite::createSchema(made.get());
        summary = demo::createDemoCompany(made.get(), employees);
        // All tables in one transaction: a demo that fails leaves the server empty.
        db.command("BEGIN");
        postgres::createSchema(db, false);
        copyToServer(made.get(), db);
        db.command("COMMIT");
        postgres::ensureLookupIndexes(db);
    } catch (const std::exception& e) {
        PQclear(PQexec(db.get(), "ROLLBACK"));
        fs::remove(file);
        throw databaseError(db.name(), e.what());
    }
    fs::remove(file);
    std::cout << demo::summaryText(db.name(), summary);
    return kCompleted;
}

}  // namespace kolt3::cli
