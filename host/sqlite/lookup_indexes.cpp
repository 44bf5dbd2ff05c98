/*
 * Compares the indexes SQLite reports with the lookup indexes the reference schema marks for file
 * runs, and creates those that nothing serves. An index counts by its columns and collations,
 * whatever its name, so one the database already has may do. A creation that fails becomes a line
 * of the result instead of an exception, while an error in reading the existing indexes goes on to
 * the caller.
 */
#include "host/sqlite/lookup_indexes.h"

#include <string_view>

#include "base/text.h"
#include "host/engine/database_core.h"
#include "host/engine/schema_tables.h"
#include "host/sqlite/database.h"
#include "host/sqlite/database_error.h"

namespace kolt3::sqlite {

namespace {

struct Column {
    std::string name;
    std::string collation;
};

// The key columns of every complete (not partial) index of a table.
std::vector<std::vector<Column>> tableIndexes(sqlite3* db, const char* table) {
    std::vector<std::vector<Column>> indexes;
    Statement list(db, "SELECT name FROM pragma_index_list(?1) WHERE partial = 0");
    list.bind(1, std::string_view(table));
    std::vector<std::string> names;
    while (list.step()) names.push_back(list.text(0));
    for (const auto& name : names) {
        // index_xinfo also lists columns stored beside the key, such as the rowid; key = 1 leaves
        // them out. An expression has a null name, read as empty.
        Statement
            info(db, "SELECT name, coll FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno");
        info.bind(1, name);
        std::vector<Column> columns;
        while (info.step()) columns.push_back({info.text(0), info.text(1)});
        indexes.push_back(std::move(columns));
    }
    return indexes;
}

// The wanted columns must lead the index in the same order: one on (A, B, C) serves (A, B), one on
// (B, A) does not. Code columns must also be RTRIM, as SQLite uses an index only for comparisons
// of its own collation.
bool serves(const std::vector<Column>& index, const host::IndexDef& wanted) {
    if (index.size() < wanted.columns.size()) return false;
    for (std::size_t i = 0; i < wanted.columns.size(); ++i) {
        if (!sameTextNoCase(index[i].name, wanted.columns[i])) return false;
        if (host::indexedAsCode(host::referenceSchema(), wanted, wanted.columns[i]) &&
            !sameTextNoCase(index[i].collation, "RTRIM"))
            return false;
    }
    return true;
}

std::string columnList(const host::IndexDef& wanted, bool withCollation) {
    std::string list;
    for (const char* c : wanted.columns) {
        if (!list.empty()) list += ", ";
        list += c;
        if (withCollation && host::indexedAsCode(host::referenceSchema(), wanted, c))
            list += " COLLATE RTRIM";
    }
    return list;
}

}  // namespace

std::vector<std::string> ensureLookupIndexes(sqlite3* db) {
    std::vector<std::string> lines;
    for (const host::IndexDef& wanted : host::referenceSchema().indexes) {
        if ((wanted.made & host::kFileRun) == 0) continue;
        bool found = false;
        // Read again for each wanted index, so one made earlier in this loop can serve a later
        // one.
        for (const auto& index : tableIndexes(db, wanted.table))
            found = found || serves(index, wanted);
        if (found) continue;
        const std::string sql = "CREATE INDEX IF NOT EXISTS " + std::string(wanted.name) + " ON " +
                                wanted.table + " (" + columnList(wanted, true) + ")";
        const std::string columns = columnList(wanted, false);
        try {
            execute(db, sql.c_str());
            lines.push_back(host::lookupIndexNote(wanted.name, wanted.table, columns));
        } catch (const DatabaseError& e) {
            lines.push_back(host::lookupIndexNote(wanted.name, wanted.table, columns, e.what()));
        }
    }
    return lines;
}

}  // namespace kolt3::sqlite
