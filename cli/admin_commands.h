// `kolt3 init`, `kolt3 demo` and `kolt3 params`.
#pragma once

#include <string>

namespace kolt3::cli {

int initCommand(const std::string& file);
// The demo company of that many employees (1 to 1,000,000).
int demoCommand(const std::string& file, int employees);
int paramsList(const std::string& db, const std::string& conceptCode);
int paramsGet(const std::string& db, const std::string& conceptCode, const std::string& name);
int paramsSet(const std::string& db, const std::string& conceptCode, const std::string& name,
              const std::string& value);

// The text stored for a parameter: an ISO date of a date parameter becomes
// its day number; any other text is stored as given. Throws CommandError
// for a date parameter whose value is neither an ISO date nor a number.
std::string storedParameterValue(const std::string& name, const std::string& value);

}  // namespace kolt3::cli
