#include "host/files/trace_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/encoding.h"
#include "base/text.h"

namespace kolt3::files {

std::string TraceFile::open(const std::string& path, std::unique_ptr<TraceFile>& file) {
    file.reset();
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    file.reset(new TraceFile(fd, path));
    if (struct stat st{}; ::fstat(fd, &st) == 0) file->identity_.emplace(st.st_dev, st.st_ino);
    return {};
}

std::optional<std::string> TraceFile::digestOfSpan(const std::string& path,
                                                   std::int64_t spanBytes) const {
    struct stat st {};
    if (!identity_ || spanBytes != reached_ || ::stat(path.c_str(), &st) != 0 ||
        std::pair(st.st_dev, st.st_ino) != *identity_)
        return std::nullopt;
    return digest_ ? digest_->text() : TraceDigest().text();
}

namespace {

// Lines are written once this much is pending.
constexpr std::size_t kBlock = 64 * 1024;
// A block and its last line, of 1,500 characters of up to three bytes.
constexpr std::size_t kRoom = kBlock + 4608;

// Nearly every line: ASCII without a line feed, copied as it is. Eight
// bytes are checked at a time for both.
bool plainAscii(std::string_view line) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kFeeds = 0x0A0A0A0A0A0A0A0Aull;
    std::uint64_t seen = 0;
    std::size_t at = 0;
    for (; at + 8 <= line.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, line.data() + at, 8);
        const std::uint64_t feeds = word ^ kFeeds;  // a line feed makes a zero byte
        seen |= word | ((feeds - kOnes) & ~feeds);
    }
    for (; at < line.size(); ++at) {
        const auto c = static_cast<unsigned char>(line[at]);
        seen |= c == '\n' ? 0x80u : c;
    }
    return (seen & kHigh) == 0;
}

// Any other line, its Windows-1252 characters as UTF-8: runs of ASCII are
// copied as they are. Returns the line feeds it holds (a filter typed on
// two lines), each of which makes one more line.
long appendTranscoded(std::string& pending, std::string_view line) {
    for (std::size_t at = 0; at < line.size();) {
        std::size_t ascii = at;
        while (ascii + 8 <= line.size()) {
            std::uint64_t word;
            std::memcpy(&word, line.data() + ascii, 8);
            if ((word & 0x8080808080808080ull) != 0) break;
            ascii += 8;
        }
        while (ascii < line.size() && static_cast<unsigned char>(line[ascii]) < 0x80) ++ascii;
        pending.append(line.data() + at, ascii - at);
        if (ascii == line.size()) break;
        appendCp1252AsUtf8(pending, line.substr(ascii, 1));
        at = ascii + 1;
    }
    return static_cast<long>(std::count(line.begin(), line.end(), '\n'));
}

}  // namespace

TraceFile::~TraceFile() {
    // A block that cannot be written here is counted as lost.
    static_cast<void>(flush());
    if (fd_ >= 0) ::close(fd_);
}

std::string TraceFile::appendLine(std::string_view cp1252Line) {
    if (fd_ < 0) {
        ++lost_;
        return std::strerror(EBADF);
    }
    const std::size_t before = pending_.size();
    const std::string_view line = host::traceText(cp1252Line);
    long made = 1;
    if (plainAscii(line)) {
        pending_.append(line);
    } else {
        made += appendTranscoded(pending_, line);
    }
    pending_ += '\n';
    pendingLines_ += made;
    lines_ += made;
    bytes_ += static_cast<std::int64_t>(pending_.size() - before);
    // The first line goes out at once, so a file that takes no line at all
    // is reported by that line.
    if (pending_.size() < kBlock && tried_) return {};
    tried_ = true;
    return flush();
}

// A block that cannot be written is reported by the line whose append
// wrote it, its lines counted as lost, and leaves nothing pending.
std::string TraceFile::flush() {
    if (pending_.empty()) return {};
    const auto lose = [&] {
        lost_ += pendingLines_;
        lines_ -= pendingLines_;
        bytes_ -= static_cast<std::int64_t>(pending_.size());
        pendingLines_ = 0;
        pending_.clear();
    };
    if (fd_ < 0) {
        lose();
        return std::strerror(EBADF);
    }
    std::size_t written = 0;
    while (written < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.data() + written, pending_.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string error = std::strerror(n < 0 ? errno : EIO);
            // What reached the file stays counted.
            const std::size_t reached = written;
            if (reached > 0) static_cast<void>(digest().add(pending_.substr(0, reached)));
            pending_.erase(0, reached);
            const long whole =
                static_cast<long>(std::count(pending_.begin(), pending_.end(), '\n'));
            pendingLines_ = std::min(pendingLines_, whole);
            lose();
            return error;
        }
        reached_ += n;
        written += static_cast<std::size_t>(n);
    }
    // The block goes to the digest's thread; the next is built in another.
    pending_ = digest().add(std::move(pending_));
    if (pending_.capacity() < kRoom) pending_.reserve(kRoom);
    pendingLines_ = 0;
    return {};
}

DigestThread& TraceFile::digest() {
    if (!digest_) digest_ = std::make_unique<DigestThread>();
    return *digest_;
}

std::string TraceFile::close() {
    if (fd_ < 0) return {};
    std::string error = flush();
    const int rc = ::close(fd_);
    fd_ = -1;
    if (error.empty() && rc != 0) error = std::strerror(errno);
    return error;
}

}  // namespace kolt3::files
