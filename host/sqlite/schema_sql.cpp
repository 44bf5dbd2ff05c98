/*
 * Writes the table descriptions out as SQLite statements, without touching a database. createSql
 * puts the tables first and the indexes after them, since an index needs its table to exist. Names
 * go into the text unquoted, so they must be plain SQL identifiers.
 */
#include "host/sqlite/schema_sql.h"

namespace kolt3::sqlite {

namespace {

using host::ColumnType;

const char* declaredType(ColumnType type) {
    switch (type) {
        case ColumnType::Text: return "TEXT";
        case ColumnType::Code:
        // Both kinds of code compare alike here: with RTRIM a code equals the same code followed
        // by blanks, though the stored text keeps its blanks.
        case ColumnType::PaddedCode: return "TEXT COLLATE RTRIM";
        case ColumnType::NoCaseText: return "TEXT COLLATE NOCASE";
        case ColumnType::Real: return "REAL";
        case ColumnType::Integer:
        case ColumnType::BigInteger: return "INTEGER";
        case ColumnType::RunId: return "INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    return "";
}

std::string createTableSql(const host::TableDef& table) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(table.name) + " (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const host::ColumnDef& c = table.columns[i];
        if (i > 0) sql += ", ";
        sql += std::string(c.name) + " " + declaredType(c.type);
        if (c.notNull) sql += " NOT NULL";
        if (c.references != nullptr) sql += std::string(" REFERENCES ") + c.references;
    }
    // A clause of its own lets the key span several columns. A table with a RunId column must
    // leave primaryKey null, since that column already declares the key and SQLite refuses a
    // second one.
    if (table.primaryKey != nullptr) sql += ", PRIMARY KEY (" + std::string(table.primaryKey) + ")";
    return sql + ")";
}

// The collation is explicit, so the queries of the host (which compare
// codes with COLLATE RTRIM) use the indexes on any database.
std::string createIndexSql(const host::SchemaSpec& schema, const host::IndexDef& index) {
    std::string sql =
        "CREATE INDEX IF NOT EXISTS " + std::string(index.name) + " ON " + index.table + " (";
    for (std::size_t i = 0; i < index.columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += index.columns[i];
        if (host::indexedAsCode(schema, index, index.columns[i])) sql += " COLLATE RTRIM";
    }
    return sql + ")";
}

std::string createIndexesSql(const host::SchemaSpec& schema) {
    std::string sql;
    // made is a set of bits; an index without the kFileTables bit is left out.
    for (const host::IndexDef& index : schema.indexes)
        if ((index.made & host::kFileTables) != 0) sql += createIndexSql(schema, index) + ";";
    return sql;
}

}  // namespace

std::string createSql(const host::SchemaSpec& schema) {
    std::string sql;
    for (const host::TableDef& table : schema.tables) sql += createTableSql(table) + ";";
    return sql + createIndexesSql(schema);
}

}  // namespace kolt3::sqlite
