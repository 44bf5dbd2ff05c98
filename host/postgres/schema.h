// The schema on PostgreSQL: the tables of host/engine/schema_tables.h, the indexes
// the host's lookups need, and the check that a database has every table
// and column the run needs.
#pragma once

#include <string>
#include <vector>

#include "host/postgres/connection.h"

namespace kolt3::host {
class WaitBudget;
}

namespace kolt3::postgres {

// Creates every table of the schema and, unless told not to (a large load
// builds them after its rows), the lookup indexes (IF NOT EXISTS).
void createSchema(Connection& db, bool withIndexes = true);

// Empty when the database has every table and column of the schema;
// otherwise "falta la tabla EMP" or "falta la columna EMP.PORC_RET".
std::string checkSchema(Connection& db);

// Makes every missing lookup index; one line for each made (or that could
// not be made), for the user. A table another writer holds is waited for
// out of wait (none: without limit); once it is spent, the indexes left
// are not made.
std::vector<std::string> ensureLookupIndexes(Connection& db, host::WaitBudget* wait = nullptr);

// The names of the schema's tables, in creation order.
std::vector<std::string> schemaTables();

}  // namespace kolt3::postgres
