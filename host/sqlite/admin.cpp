/*
 * Answers the administrative questions about an open database and changes its parameters. Each
 * function prepares its own statements on the caller's connection and keeps no state between
 * calls. Reading and writing a single parameter share the condition from paramCondition, so both
 * find the same row.
 */
#include "host/sqlite/admin.h"

#include "base/text.h"
#include "host/sqlite/database.h"
#include "host/sqlite/schema_catalog.h"

namespace kolt3::sqlite {

namespace {

bool tableExists(sqlite3* db, const std::string& table) {
    Statement q(db, "SELECT 1 FROM pragma_table_info(?1) LIMIT 1");
    q.bind(1, std::string_view(table));
    return q.step();
}

}  // namespace

bool hasData(sqlite3* db) {
    for (const auto& table : schemaTables()) {
        // A missing table is skipped, since selecting from it would fail.
        if (!tableExists(db, table)) continue;
        Statement q(db, "SELECT 1 FROM " + table + " LIMIT 1");
        if (q.step()) return true;
    }
    return false;
}

bool conceptExists(sqlite3* db, std::string_view conceptCode) {
    Statement q(db, "SELECT 1 FROM CPT WHERE CONCEPTO = ?1 COLLATE RTRIM LIMIT 1");
    q.bind(1, rtrim(conceptCode));
    return q.step();
}

std::vector<std::pair<std::string, std::string>> listParams(sqlite3* db,
                                                            std::string_view conceptCode) {
    Statement q(db, "SELECT PARAMETRO, VALOR FROM CPT_PARAM WHERE CONCEPTO = ?1 COLLATE RTRIM "
                    "ORDER BY upper(PARAMETRO), PARAMETRO");
    q.bind(1, rtrim(conceptCode));
    std::vector<std::pair<std::string, std::string>> params;
    while (q.step()) params.emplace_back(q.text(0), q.text(1));
    return params;
}

std::optional<std::string> getParam(sqlite3* db, std::string_view conceptCode,
                                    std::string_view name) {
    Statement q(db, std::string("SELECT VALOR FROM CPT_PARAM") + paramCondition() + " LIMIT 1");
    q.bind(1, rtrim(conceptCode)).bind(2, rtrim(name));
    if (!q.step()) return std::nullopt;
    return q.text(0);
}

void setParam(sqlite3* db, std::string_view conceptCode, std::string_view name,
              std::string_view value) {
    Statement update(db, std::string("UPDATE CPT_PARAM SET VALOR = ?3") + paramCondition());
    update.bind(1, rtrim(conceptCode)).bind(2, rtrim(name)).bind(3, rtrim(value));
    update.run();
    // SQLite counts matched rows even when the value stays the same, so zero means the parameter
    // does not exist. The count must be read before another statement changes it.
    if (sqlite3_changes(db) > 0) return;
    Statement insert(db, "INSERT INTO CPT_PARAM (CONCEPTO, PARAMETRO, VALOR) VALUES (?1, ?2, ?3)");
    insert.bind(1, rtrim(conceptCode)).bind(2, rtrim(name)).bind(3, rtrim(value));
    insert.run();
}

}  // namespace kolt3::sqlite
