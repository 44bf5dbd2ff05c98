/*
 * Builds the reference tables in an SQLite database and tests an open database against the same
 * descriptions. Creation runs the text of createSql as one transaction. The check goes table by
 * table and returns the first gap as text, which SqliteHost::open turns into an exception.
 */
#include "host/sqlite/schema.h"

#include <string_view>
#include <vector>

#include "base/text.h"
#include "host/engine/schema_tables.h"
#include "host/sqlite/database.h"
#include "host/sqlite/database_error.h"
#include "host/sqlite/schema_catalog.h"
#include "host/sqlite/schema_sql.h"

namespace kolt3::sqlite {

namespace {

bool hasColumn(const std::vector<std::string>& columns, std::string_view name) {
    for (const auto& c : columns)
        if (sameTextNoCase(c, name)) return true;
    return false;
}

}  // namespace

void createSchema(sqlite3* db) {
    const std::string sql = "BEGIN;" + createSql(host::referenceSchema()) + "COMMIT;";
    try {
        execute(db, sql.c_str());
    } catch (...) {
        // The result of the rollback is ignored, so that the exception rethrown is the one that
        // stopped the creation.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

const char* paramCondition() {
    return " WHERE CONCEPTO = ?1 COLLATE RTRIM AND upper(rtrim(PARAMETRO)) = upper(?2)";
}

std::string checkSchema(sqlite3* db) {
    for (const auto& table : host::referenceSchema().tables) {
        std::vector<std::string> columns;
        try {
            Statement info(db, "SELECT name FROM pragma_table_info(?1)");
            info.bind(1, std::string_view(table.name));
            while (info.step()) columns.push_back(info.text(0));
        } catch (const DatabaseError& e) {
            return e.what();
        }
        if (columns.empty()) return "falta la tabla " + std::string(table.name);
        for (const auto& column : table.columns) {
            if (!hasColumn(columns, column.name))
                return "falta la columna " + std::string(table.name) + "." + column.name;
        }
    }
    return {};
}

std::vector<std::string> schemaTables() { return host::referenceTableNames(); }

}  // namespace kolt3::sqlite
