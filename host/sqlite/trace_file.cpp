#include "host/sqlite/trace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

// Lines are written once this much is pending.
constexpr std::size_t kBlock = 64 * 1024;

}  // namespace

TraceFile::~TraceFile() {
    std::string error;
    flush(error);
    if (fd_ >= 0) ::close(fd_);
}

bool TraceFile::appendLine(std::string_view cp1252Line, std::string& error) {
    if (fd_ < 0) {
        ++lost_;
        error = std::strerror(EBADF);
        return false;
    }
    const std::size_t before = pending_.size();
    const std::string_view line = rtrim(cp1252Line);
    appendCp1252AsUtf8(pending_, line);
    pending_ += '\n';
    const long made = 1 + static_cast<long>(std::count(line.begin(), line.end(), '\n'));
    pendingLines_ += made;
    lines_ += made;
    bytes_ += static_cast<std::int64_t>(pending_.size() - before);
    // The first line goes out at once, so a file that takes no line at all
    // is reported by that line.
    if (pending_.size() < kBlock && tried_) return true;
    tried_ = true;
    return flush(error);
}

// A block that cannot be written is reported by the line whose append
// wrote it, its lines counted as lost, and leaves nothing pending.
bool TraceFile::flush(std::string& error) {
    if (pending_.empty()) return true;
    const auto lose = [&] {
        lost_ += pendingLines_;
        lines_ -= pendingLines_;
        bytes_ -= static_cast<std::int64_t>(pending_.size());
        pendingLines_ = 0;
        pending_.clear();
    };
    if (fd_ < 0) {
        lose();
        error = std::strerror(EBADF);
        return false;
    }
    std::size_t written = 0;
    while (written < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.data() + written, pending_.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::strerror(n < 0 ? errno : EIO);
            // What reached the file stays counted.
            const std::size_t reached = written;
            pending_.erase(0, reached);
            const long whole = static_cast<long>(std::count(pending_.begin(), pending_.end(), '\n'));
            pendingLines_ = std::min(pendingLines_, whole);
            lose();
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    pending_.clear();
    pendingLines_ = 0;
    return true;
}

bool TraceFile::close(std::string& error) {
    if (fd_ < 0) return true;
    const bool flushed = flush(error);
    const int rc = ::close(fd_);
    fd_ = -1;
    if (!flushed) return false;
    if (rc != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace kolt3::sqlite
