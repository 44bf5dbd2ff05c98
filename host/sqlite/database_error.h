// The error of a database that cannot be used: a file that does not exist
// or is not SQLite, a missing table or column, a failed query. It is the
// host layer's data-source error, so the host core and the command treat
// it as they treat any host's.
#pragma once

#include "host/data_source_error.h"

namespace kolt3::sqlite {

using DatabaseError = host::DataSourceError;

}  // namespace kolt3::sqlite
