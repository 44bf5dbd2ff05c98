// The administrative functions (init, params) on a PostgreSQL database, as
// host/sqlite/admin.h has them for a file. Texts are UTF-8. They throw
// DataSourceError with the server's message when a query fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/postgres/connection.h"

namespace kolt3::postgres {

// True when any table of the schema that the database has holds a row.
bool hasData(Connection& db);
bool conceptExists(Connection& db, std::string_view conceptCode);
// The parameters of a concept as (name, value), by name.
std::vector<std::pair<std::string, std::string>> listParams(Connection& db,
                                                            std::string_view conceptCode);
// The value of a parameter, the name compared without regard to case.
std::optional<std::string> getParam(Connection& db, std::string_view conceptCode,
                                    std::string_view name);
// Defines a parameter or changes its value; an existing parameter keeps
// the spelling of its name.
void setParam(Connection& db, std::string_view conceptCode, std::string_view name,
              std::string_view value);

}  // namespace kolt3::postgres
