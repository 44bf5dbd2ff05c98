/*
 * Opens scratch files that live only as long as their descriptor, which the caller must close.
 */
#include "base/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>

namespace kolt3 {

std::string tempFolder() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? std::string(dir) : std::string("/tmp");
}

int openUnnamedTempFile(std::string_view prefix) {
    std::string name = tempFolder();
    // tempFolder() never gives an empty text, so back() is valid.
    if (name.back() != '/') name += '/';
    name.append(prefix).append("-XXXXXX");
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

}  // namespace kolt3
