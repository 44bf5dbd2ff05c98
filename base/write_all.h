// Writing a whole buffer to a file descriptor: write() may take less than
// it is given, or be interrupted by a signal before it takes anything.
#pragma once

#include <cstddef>

namespace kolt3 {

// Writes size bytes of data to fd, again after a short write or a signal;
// false (errno set, or 0 for a write that took nothing) when it fails.
[[nodiscard]] bool writeAll(int fd, const char* data, std::size_t size);

}  // namespace kolt3
