// Parts of the schema the host and the admin functions share beyond
// schema.h: the table names and how a parameter is found.
#pragma once

#include <string>
#include <vector>

namespace kolt3::sqlite {

// The names of the schema's tables, in creation order.
std::vector<std::string> schemaTables();

// The condition that finds a parameter of CPT_PARAM: ?1 the concept, ?2 the
// name, compared without trailing blanks and without regard to case. The
// run and the params command use the same, so a parameter set is the one
// read.
const char* paramCondition();

}  // namespace kolt3::sqlite
