// The data source cannot go on with a run: the connection to its server
// was lost, or a write waited too long for another writer's lock, or
// another run changed the same rows meanwhile. Unlike a DataSourceError,
// no operation turns it into an error state the run would carry on with:
// it ends the run at once, and the command rolls the run back.
#pragma once

#include <stdexcept>
#include <string>

namespace kolt3::host {

class RunAbort : public std::runtime_error {
public:
    explicit RunAbort(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kolt3::host
