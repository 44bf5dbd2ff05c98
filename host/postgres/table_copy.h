// Copies a database's rows into the server's tables of the same names, by
// COPY: every table of the schema, in creation order.
#pragma once

#include "host/backend.h"
#include "host/postgres/connection.h"

namespace kolt3::postgres {

// The caller holds the transaction. Throws DataSourceError naming the table
// whose rows the server refused.
void copyTables(host::TableSource& from, Connection& to);

}  // namespace kolt3::postgres
