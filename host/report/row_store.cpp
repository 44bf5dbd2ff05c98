/*
 * Stores rows as one run of encoded bytes, its first part in an unnamed file and the rest in
 * buffer_. append() encodes a row into the buffer and flush() moves the buffer to the file once it
 * is large enough; if that fails, keepInMemory() brings everything back into the buffer. Offsets
 * in rowAt_ count from the start of the whole run, so they stay valid wherever the bytes are.
 * read() joins both parts and decodes them, and needs the same fields count as append().
 */
#include "host/report/row_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/temp_file.h"
#include "base/write_all.h"

namespace kolt3::report {

namespace {

constexpr std::size_t kBuffer = 1 << 20;

// Reading at a given offset leaves the file position alone, so later writes still go on at the
// end. Reaching the end of the file early counts as failure.
bool readAll(int fd, char* data, std::size_t size, std::uint64_t at) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        at += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

RowStore::~RowStore() { clear(); }

RowStore::RowStore(RowStore&& other) noexcept
    : fd_(other.fd_), tried_(other.tried_), flushed_(other.flushed_),
      buffer_(std::move(other.buffer_)), rowAt_(std::move(other.rowAt_)) {
    // Given up before clear(), which would otherwise close the descriptor this object has just
    // taken over.
    other.fd_ = -1;
    other.clear();
}

RowStore& RowStore::operator=(RowStore&& other) noexcept {
    if (this != &other) {
        clear();
        fd_ = other.fd_;
        tried_ = other.tried_;
        flushed_ = other.flushed_;
        buffer_ = std::move(other.buffer_);
        rowAt_ = std::move(other.rowAt_);
        other.fd_ = -1;
        other.clear();
    }
    return *this;
}

void RowStore::clear() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Lets the next append() ask for a file again, even if the last attempt failed.
    tried_ = false;
    flushed_ = 0;
    buffer_.clear();
    buffer_.shrink_to_fit();
    rowAt_.clear();
}

void RowStore::append(const std::vector<std::string>& values, std::size_t fields) {
    if (!tried_) {
        tried_ = true;
        fd_ = openUnnamedTempFile("kolt3-filas");
        if (fd_ >= 0) buffer_.reserve(kBuffer);
    }
    // Noted before encoding, while the end of the run is still this row's first byte.
    rowAt_.push_back(flushed_ + buffer_.size());
    for (std::size_t f = 0; f < fields; ++f) {
        const std::string_view v =
            f < values.size() ? std::string_view(values[f]).substr(0, 0xFFFF) : std::string_view();
        // A length of 254 takes one byte; 300 is stored as 255, 44, 1, the low byte first.
        if (v.size() < 255) {
            buffer_.push_back(static_cast<char>(v.size()));
        } else {
            buffer_.push_back(static_cast<char>(255));
            buffer_.push_back(static_cast<char>(v.size() & 0xFF));
            buffer_.push_back(static_cast<char>(v.size() >> 8));
        }
        buffer_.append(v);
    }
    if (fd_ >= 0 && buffer_.size() >= kBuffer) flush();
}

void RowStore::flush() {
    // flushed_ grows only after a complete write. Bytes of a failed one lie beyond it and are
    // ignored, as the buffer still has them all.
    if (!writeAll(fd_, buffer_.data(), buffer_.size())) {
        keepInMemory();
        return;
    }
    flushed_ += buffer_.size();
    buffer_.clear();
}

// The file cannot take more (a full disk): what it holds comes back, and
// the rows stay in memory from now on.
void RowStore::keepInMemory() {
    std::string all(static_cast<std::size_t>(flushed_), '\0');
    // Zeros of the same size keep the offsets in rowAt_ true, and a zero byte decodes as an empty
    // value.
    if (flushed_ > 0 && !readAll(fd_, all.data(), all.size(), 0)) all.assign(all.size(), '\0');
    ::close(fd_);
    fd_ = -1;
    // File bytes go before the buffered ones, so with flushed_ at 0 each offset is a position in
    // buffer_.
    all += buffer_;
    buffer_ = std::move(all);
    flushed_ = 0;
}

void RowStore::read(std::size_t first, std::size_t count, std::size_t fields,
                    std::vector<std::vector<std::string>>& out) const {
    out.resize(count);
    if (count == 0) return;
    // Throws std::out_of_range when first is not a stored row.
    const std::uint64_t from = rowAt_.at(first);
    const std::uint64_t to =
        first + count < rowAt_.size() ? rowAt_[first + count] : flushed_ + buffer_.size();
    // The rows' bytes: from the file up to what it holds, then the buffer.
    std::string bytes(static_cast<std::size_t>(to - from), '\0');
    std::size_t done = 0;
    if (from < flushed_) {
        // With 1200 bytes in the file, a range from 1000 to 1600 takes 200 from there and 400 from
        // the start of the buffer.
        done = static_cast<std::size_t>(std::min(to, flushed_) - from);
        if (!readAll(fd_, bytes.data(), done, from)) std::fill_n(bytes.data(), done, '\0');
    }
    if (done < bytes.size())
        buffer_.copy(bytes.data() + done, bytes.size() - done,
                     static_cast<std::size_t>(from + done - flushed_));
    std::size_t i = 0;
    for (std::vector<std::string>& row : out) {
        row.resize(fields);
        for (std::string& v : row) {
            std::size_t length = i < bytes.size() ? static_cast<unsigned char>(bytes[i++]) : 0;
            if (length == 255) {
                length = static_cast<unsigned char>(bytes[i]) |
                         static_cast<std::size_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
                i += 2;
            }
            // The bound keeps assign() from throwing when the bytes run out; the value is then
            // empty.
            v.assign(bytes, std::min(i, bytes.size()), length);
            i += length;
        }
    }
}

}  // namespace kolt3::report
