// Companies of any size for the scale benchmark, as another program that
// follows the schema would leave them: plain TEXT keys in the default
// collation, the primary keys and the one history index the schema names,
// none of the host's own indexes (ESTADO compares ignoring trailing
// blanks, as the schema says). The rows are the demo company's of that
// size (about 15 concepts a month an employee, 13 months).
#pragma once

#include <string>

namespace kolt3::bench {

// Writes a company of the given number of employees into a new SQLite file
// (replacing one that is there).
void writeCompany(const std::string& path, int employees);

}  // namespace kolt3::bench
