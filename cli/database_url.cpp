/*
 * Chooses between PostgreSQL and SQLite from the form of the --db text and hands back the matching
 * backend behind a common interface. The run host and the history store are both reached through
 * that backend, and copyToServer is the one function here that deals with the two kinds at once.
 */
#include "cli/database_url.h"

#include <iostream>

#include "cli/errors.h"
#include "host/data_source_error.h"
#include "host/postgres/backend.h"
#include "host/postgres/connection.h"
#include "host/postgres/table_copy.h"
#include "host/sqlite/backend.h"
#include "host/sqlite/table_source.h"

namespace kolt3::cli {

bool isServerUrl(std::string_view db) { return postgres::isPostgresUrl(db); }

std::unique_ptr<host::Backend> openBackend(const std::string& db) {
    if (isServerUrl(db)) return std::make_unique<postgres::PgBackend>(db);
    return std::make_unique<sqlite::SqliteBackend>(db);
}

host::DatabaseHost& openRunHost(host::Backend& db, host::WaitBudget* wait) {
    host::DatabaseHost& host = db.openHost(wait);
    // The filter is SQL the server runs for the user it is connected as.
    if (db.superuser())
        std::cerr << "kolt3: aviso: la conexión con " << host.name()
                  << " es de un superusuario: el filtro (--filter) puede leer y escribir archivos "
                     "del servidor; "
                     "use para las corridas un rol sin superusuario\n";
    return host;
}

HistoryStore HistoryStore::open(const std::string& db) {
    HistoryStore store;
    store.backend_ = openBackend(db);
    try {
        // runs_ is a bare pointer to what the backend handed out, so backend_ has to stay alive
        // beside it; moving the store leaves the backend object where it is.
        store.runs_ = &store.backend_->history();
    } catch (const host::DataSourceError& e) {
        throw databaseError(e);
    }
    return store;
}

void copyToServer(sqlite3* from, postgres::Connection& to) {
    sqlite::FileTables tables(from);
    postgres::copyTables(tables, to);
}

}  // namespace kolt3::cli
