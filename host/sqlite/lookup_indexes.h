// The indexes the host's lookups need on any database of the schema. The
// lookups compare codes without trailing blanks (COLLATE RTRIM), so an
// index on a column of the default collation does not serve them: each
// lookup would read its whole table. The host makes the missing ones once;
// they stay in the database.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace kolt3::sqlite {

// Makes every missing lookup index. Returns one line for each index made
// (or that could not be made, with the database's message), for the user.
std::vector<std::string> ensureLookupIndexes(sqlite3* db);

}  // namespace kolt3::sqlite
