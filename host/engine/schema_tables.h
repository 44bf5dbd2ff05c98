// The tables of a database, described once for every kind of database: the
// reference schema (the tables a run reads and writes) and the run
// history's own tables. Each host writes its DDL, its schema check and its
// column lists from these descriptions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kolt3::host {

// What a column holds and how it compares, whatever the database.
enum class ColumnType {
    Text,        // free text
    Code,        // a code, compared without trailing blanks
    PaddedCode,  // a code stored blank-padded where the database can, so '' and ' ' are one value
    NoCaseText,  // a name compared without regard to case
    Real,
    Integer,     // a 32-bit whole number
    BigInteger,  // a 64-bit whole number
    RunId,       // the table's key: a 64-bit id the database gives, never the same twice
};

// Codes are compared without trailing blanks: their indexes and lookups
// say so.
constexpr bool isCode(ColumnType type) {
    return type == ColumnType::Code || type == ColumnType::PaddedCode;
}

struct ColumnDef {
    const char* name;
    ColumnType type;
    bool notNull = false;
    const char* references = nullptr;  // "TABLE (COLUMN)", or none
};

struct TableDef {
    const char* name;
    std::vector<ColumnDef> columns;
    const char* primaryKey = nullptr;  // "A, B", or none

    // The column of that name; throws std::out_of_range when there is none.
    const ColumnDef& column(std::string_view name) const;
};

// Where and when an index is made: the schema's indexes differ between the
// file and the server (each host's lookups want their own).
enum IndexUse : unsigned {
    kFileTables = 1,  // made on a file with its tables
    kFileRun = 2,  // made on a file before a run when none of the file's indexes serves the lookup
    kServer = 4,   // made on a server with its tables, and before a run when missing
};

struct IndexDef {
    const char* name;  // as the file names it; the server folds it to lower case
    const char* table;
    std::vector<const char*> columns;
    unsigned made = kFileTables | kServer;
    bool byteOrder = false;  // codes in byte order on the server, the order of the ordered pass
    // The file's lookup compares the codes as stored: an index in any
    // collation serves it.
    bool asStored = false;
};

struct SchemaSpec {
    std::vector<TableDef> tables;   // in creation order
    std::vector<IndexDef> indexes;  // in creation order

    // The table of that name; throws std::out_of_range when there is none.
    const TableDef& table(std::string_view name) const;
};

// The tables every database of the host must have (a database may have
// more tables and columns) and the indexes made with them.
const SchemaSpec& referenceSchema();

// KOLT3_RUN (one row a run or undo) and KOLT3_RUN_EMPLOYEE (one row an
// employee a run fetched or an undo considered), with their index.
const SchemaSpec& historySchema();

// Whether an index keeps that column of its table as a code compared
// without trailing blanks (the index must then say so).
bool indexedAsCode(const SchemaSpec& schema, const IndexDef& index, std::string_view column);

// The names of a table's columns, in order, each after prefix, joined by
// ", "; without the RunId column when withRunId is false.
std::string columnNames(const TableDef& table, std::string_view prefix = {}, bool withRunId = true);

// The names of the reference schema's tables, in creation order.
std::vector<std::string> referenceTableNames();

}  // namespace kolt3::host
