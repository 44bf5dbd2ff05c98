// Companies of any size for the scale benchmark, as another program that
// follows the schema would leave them: plain TEXT keys in the default
// collation, the primary keys and the one history index the schema names,
// none of the host's own indexes (ESTADO compares ignoring trailing
// blanks, as the schema says). The employees are the demo company's,
// repeated under new codes (the demo's realism: about 15 concepts a month
// an employee, 13 months), stored employee by employee.
#pragma once

#include <string>

namespace kolt3::bench {

// Writes a company of the given number of employees into a new SQLite file
// (replacing one that is there).
void writeCompany(const std::string& path, int employees);

// The PostgreSQL schema's tables filled with the rows of such an SQLite
// file (see host/postgres/schema.sql); conninfo names the server.
void copyCompanyToPostgres(const std::string& sqlitePath, const std::string& conninfo);

}  // namespace kolt3::bench
