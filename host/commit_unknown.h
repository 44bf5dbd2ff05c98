// A commit whose reply was lost and whose outcome could not be learnt
// afterwards: the data source may or may not hold the work. The command
// says so, and how to find out, instead of claiming either.
#pragma once

#include <stdexcept>
#include <string>

namespace kolt3::host {

class CommitUnknown : public std::runtime_error {
public:
    explicit CommitUnknown(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kolt3::host
