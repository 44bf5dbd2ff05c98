// A data source that fails while the host reads or writes it: a query that
// does not run, a refused write, a lost connection. Each host's own error
// derives from it; the host core turns it into the error state of the
// operation that met it.
#pragma once

#include <stdexcept>
#include <string>

namespace kolt3::host {

class DataSourceError : public std::runtime_error {
public:
    explicit DataSourceError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kolt3::host
