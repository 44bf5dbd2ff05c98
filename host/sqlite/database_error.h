// The error of a database that cannot be used: a file that does not exist
// or is not SQLite, a missing table or column, a failed query.
#pragma once

#include <stdexcept>
#include <string>

namespace kolt3::sqlite {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kolt3::sqlite
