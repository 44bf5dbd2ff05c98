// The reference database schema: creating it and checking that a database
// has every table and column the run needs.
#pragma once

#include <sqlite3.h>

#include <string>

namespace kolt3::sqlite {

// Creates every table and index of the schema (IF NOT EXISTS).
void createSchema(sqlite3* db);

// Empty when the database has every table and column of the schema;
// otherwise a message naming the first missing table or column, e.g.
// "falta la tabla EMP" or "falta la columna EMP.PORC_RET".
std::string checkSchema(sqlite3* db);

}  // namespace kolt3::sqlite
