// The SQLite dialect of the table descriptions (host/engine/schema_tables.h):
// codes compare with the RTRIM collation, names of CPT_PARAM with NOCASE,
// and a run id is an AUTOINCREMENT key, so an id is never given twice.
#pragma once

#include <string>

#include "host/engine/schema_tables.h"

namespace kolt3::sqlite {

// "CREATE TABLE IF NOT EXISTS" of every table of the schema, then "CREATE
// INDEX IF NOT EXISTS" of every index it makes on a file; each statement
// ended by ";".
std::string createSql(const host::SchemaSpec& schema);

}  // namespace kolt3::sqlite
