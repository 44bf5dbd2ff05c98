#include "host/sqlite/trace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/encoding.h"
#include "base/text.h"

namespace kolt3::sqlite {

std::unique_ptr<TraceFile> TraceFile::open(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<TraceFile>(new TraceFile(fd, path));
}

TraceFile::~TraceFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Unbuffered: a write that fails is reported with its own record and
// leaves nothing pending, and a run that stops keeps its trace up to the
// last line.
bool TraceFile::appendLine(std::string_view cp1252Line, std::string& error) {
    if (fd_ < 0) {
        error = std::strerror(EBADF);
        return false;
    }
    std::string line = cp1252ToUtf8(rtrim(cp1252Line));
    line += '\n';
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool TraceFile::close(std::string& error) {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace kolt3::sqlite
