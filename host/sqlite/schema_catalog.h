// Parts of the schema the host and the admin functions share beyond
// schema.h: the table names and the indexes the host wants.
#pragma once

#include <string>
#include <vector>

namespace kolt3::sqlite {

// The names of the schema's tables, in creation order.
std::vector<std::string> schemaTables();

// CREATE INDEX IF NOT EXISTS statements of the indexes the host's queries use.
const char* indexSql();

}  // namespace kolt3::sqlite
