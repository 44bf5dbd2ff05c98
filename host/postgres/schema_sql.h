// The PostgreSQL dialect of the table descriptions (host/engine/schema_tables.h):
// codes are text found by rtrim(), so their indexes are on that
// expression; EMP.ESTADO is blank-padded (bpchar), so '' and ' ' both
// match EMP.ESTADO = ' ' in a selection, as in the SQLite file; a run id is
// an identity column.
#pragma once

#include <string>
#include <vector>

#include "host/engine/schema_tables.h"

namespace kolt3::postgres {

// The server's type of a column, as a cast names it ("bigint", "text").
const char* columnType(host::ColumnType type);

// "CREATE TABLE IF NOT EXISTS" of every table of the schema, each ended by
// ";".
std::string createTablesSql(const host::SchemaSpec& schema);

// The schema's indexes made on a server, in creation order.
std::vector<const host::IndexDef*> serverIndexes(const host::SchemaSpec& schema);

// An index's name on the server (lower case, as the catalogue holds it),
// its CREATE INDEX IF NOT EXISTS statement, and its columns as the user is
// told them ("EMPLEADO, FECHA").
std::string indexName(const host::IndexDef& index);
std::string createIndexSql(const host::SchemaSpec& schema, const host::IndexDef& index);
std::string indexColumnsShown(const host::IndexDef& index);

}  // namespace kolt3::postgres
