/*
 * Everything here works from host::referenceSchema(): one function sends its tables and indexes as
 * a single script, one compares it with the catalogue and stops at the first gap, and one adds the
 * indexes that are missing. With a wait budget, that last one goes through createWithin, which
 * changes the session's lock_timeout and spends the same budget across all the indexes.
 */
#include "host/postgres/schema.h"

#include <algorithm>
#include <chrono>

#include "host/engine/wait_budget.h"

#include <utility>

#include "base/text.h"
#include "host/data_source_error.h"
#include "host/engine/database_core.h"
#include "host/engine/schema_tables.h"
#include "host/postgres/schema_sql.h"

namespace kolt3::postgres {

void createSchema(Connection& db, bool withIndexes) {
    // In a transaction of its own, unless the caller has one open.
    const bool own = !db.inTransaction();
    std::string sql = own ? "BEGIN;" : "";
    const host::SchemaSpec& schema = host::referenceSchema();
    sql += createTablesSql(schema);
    if (withIndexes)
        for (const host::IndexDef* index : serverIndexes(schema))
            sql += createIndexSql(schema, *index) + ";";
    if (own) sql += "COMMIT";
    try {
        db.command(sql);
    } catch (...) {
        // The failed script leaves its own transaction open and aborted, so it is rolled back.
        // PQexec reports errors without throwing, so the first exception is the one that goes on;
        // a caller's transaction is left to the caller.
        if (own) PQclear(PQexec(db.get(), "ROLLBACK"));
        throw;
    }
}

std::string checkSchema(Connection& db) {
    // The catalogue holds unquoted names in lower case, hence upper(). The view lists only columns
    // the role has some right to, so a table without grants counts as missing.
    Result r =
        db.exec("SELECT upper(table_name), upper(column_name) FROM information_schema.columns "
                "WHERE table_schema = current_schema()");
    for (const host::TableDef& t : host::referenceSchema().tables) {
        bool table = false;
        for (int i = 0; i < r.rows(); ++i) table = table || r.view(i, 0) == t.name;
        if (!table) return std::string("falta la tabla ") + t.name;
        for (const host::ColumnDef& column : t.columns) {
            bool found = false;
            for (int i = 0; i < r.rows() && !found; ++i)
                found = r.view(i, 0) == t.name && r.view(i, 1) == column.name;
            if (!found) return std::string("falta la columna ") + t.name + "." + column.name;
        }
    }
    return {};
}

namespace {

// Makes one index, a lock on its table waited for out of wait: first
// briefly, then, saying so, for what is left.
void createWithin(Connection& db, const std::string& create, host::WaitBudget& wait) {
    const auto attempt = [&](long ms) {
        // A lock_timeout of 0 would mean no limit, so the value never goes below 1 ms.
        db.command("SET lock_timeout = " + std::to_string(std::max(ms, 1L)));
        const auto start = std::chrono::steady_clock::now();
        try {
            db.command(create);
        } catch (...) {
            // 55P03 is the server's "lock not available"; time lost to other errors is not charged
            // to the budget.
            if (db.lastErrorState() == "55P03") wait.add(std::chrono::steady_clock::now() - start);
            throw;
        }
        return std::chrono::steady_clock::now() - start;
    };
    try {
        attempt(std::min(wait.remainingMs(), 200L));
        return;
    } catch (const std::exception&) {
        // Only a lock timeout with budget left gets the second attempt. With 5000 ms left, the
        // first waits at most min(5000, 200) = 200 ms. Inside an open transaction the retry would
        // fail, since the first error aborts it.
        if (db.lastErrorState() != "55P03" || wait.spent()) throw;
    }
    wait.sayWaiting(db.name());
    wait.add(attempt(wait.remainingMs()));
}

}  // namespace

std::vector<std::string> ensureLookupIndexes(Connection& db, host::WaitBudget* wait) {
    std::vector<std::string> lines;
    const host::SchemaSpec& schema = host::referenceSchema();
    for (const host::IndexDef* def : serverIndexes(schema)) {
        const std::string name = indexName(*def);
        const std::string shown = indexColumnsShown(*def);
        const std::string create = createIndexSql(schema, *def);
        Result found = db.exec("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND "
                               "indexname = $1",
                               {name});
        // An index is recognised by name alone, and one already there adds no line.
        if (found.rows() > 0) continue;
        if (wait != nullptr && wait->spent()) {
            lines.push_back(
                host::
                    lookupIndexNote(name, def->table, shown,
                                    "la tabla sigue bloqueada por otra corrida o programa y ya se "
                                    "esperó " +
                                        std::to_string(wait->seconds()) + " s"));
            continue;
        }
        try {
            if (wait != nullptr) createWithin(db, create, *wait);
            else db.command(create);
            lines.push_back(host::lookupIndexNote(name, def->table, shown));
        } catch (const std::runtime_error& e) {
            // A failure becomes a line for the user and the loop goes on to the next index.
            lines.push_back(host::lookupIndexNote(name, def->table, shown, e.what()));
        }
    }
    if (wait != nullptr) db.command("RESET lock_timeout");
    return lines;
}

std::vector<std::string> schemaTables() { return host::referenceTableNames(); }

}  // namespace kolt3::postgres
