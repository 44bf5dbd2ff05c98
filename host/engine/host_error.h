// The error state a data-library operation leaves: the code, the text and
// the file of the error, and the data source's own message. Every host
// makes its errors with these factories, so codes and texts agree.
#pragma once

#include <string>

#include "host/data_library.h"

namespace kolt3::host {

enum class ErrorCode : int {
    None = 0,
    Write = 5,          // a write the data source refused
    Read = 30,          // a read the data source could not answer
    NotFound = 35,      // get or put of a key that is not stored
    Duplicate = 40,     // add of a key that is stored
    BadOperation = 80,  // an operation the file does not have
    Sql = 90,           // a refused selection
};

struct HostError {
    ErrorCode code = ErrorCode::None;
    std::string text;
    File file = File::EMP;
    std::string message;  // the data source's message; may be empty
};

HostError notFound(File file, std::string message = {});
HostError duplicateKey(File file);
HostError writeError(File file, std::string message);
HostError readError(File file, std::string message);
HostError sqlError(File file, std::string message);
HostError badOperation(File file);

// Data source messages shared by the hosts.
inline constexpr const char* kOnlyQueries = "solo se permite una consulta de lectura";
// The selection of a file whose rows are written back lacks the key column.
std::string missingKeyColumn(const char* column);

}  // namespace kolt3::host
