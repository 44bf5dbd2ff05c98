// Functions of the command's administrative subcommands (init, params) on
// an open database. Texts are UTF-8 at this level. They throw
// DatabaseError with the database's message when a query fails.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kolt3::sqlite {

// True when any table of the schema that the database has holds a row.
bool hasData(sqlite3* db);

// Whether CPT has the concept (codes compared without trailing blanks).
bool conceptExists(sqlite3* db, std::string_view conceptCode);

// The parameters of a concept as (name, value), by name.
std::vector<std::pair<std::string, std::string>> listParams(sqlite3* db,
                                                            std::string_view conceptCode);

// The value of a parameter, the name compared without regard to case as
// the run reads it; nothing when it is not defined.
std::optional<std::string> getParam(sqlite3* db, std::string_view conceptCode,
                                    std::string_view name);

// Defines a parameter or changes its value; an existing parameter keeps
// the spelling of its name. Texts are stored without trailing blanks.
void setParam(sqlite3* db, std::string_view conceptCode, std::string_view name,
              std::string_view value);

}  // namespace kolt3::sqlite
