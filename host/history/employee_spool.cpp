/*
 * Turns employee records into length-prefixed bytes, gathers them in a buffer and moves the buffer
 * to a temporary file each time it reaches the block size. Reading goes through the file first and
 * the buffer last, which is the order of adding. Both hold whole records only, and the same
 * visitRecords() walks the two. When the file fails, its records are brought back in front of the
 * buffer and the spool goes on in memory.
 */
#include "host/history/employee_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/temp_file.h"
#include "host/history/run_recorder.h"

namespace kolt3::host {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

// ---- the records as bytes ---------------------------------------------------------

void putWhole(std::string& out, std::int64_t n) {
    // The bytes keep the machine's own order and width, which serves because the same process
    // reads them back.
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
}
void putReal(std::string& out, double x) {
    out.append(reinterpret_cast<const char*>(&x), sizeof x);
}
void putText(std::string& out, const std::string& text) {
    putWhole(out, static_cast<std::int64_t>(text.size()));
    out += text;
}
template <typename T, typename Put>
void putOptional(std::string& out, const std::optional<T>& value, Put put) {
    // One byte tells whether a value follows: an absent number takes 1 byte, a present one 9.
    out += value ? '\1' : '\0';
    if (value) put(out, *value);
}

// Reads fields back from a record's bytes. Nothing in the bytes marks a field's type, so the calls
// must follow the order and types of encode()'s writes.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool done() const { return at_ >= bytes_.size(); }
    std::int64_t whole() {
        std::int64_t n = 0;
        std::memcpy(&n, take(sizeof n), sizeof n);
        return n;
    }
    double real() {
        double x = 0;
        std::memcpy(&x, take(sizeof x), sizeof x);
        return x;
    }
    std::string text() {
        const auto n = static_cast<std::size_t>(whole());
        return std::string(take(n), n);
    }
    bool flag() { return *take(1) != '\0'; }
    std::optional<std::string> optionalText() {
        return flag() ? std::optional(text()) : std::nullopt;
    }
    std::optional<double> optionalReal() { return flag() ? std::optional(real()) : std::nullopt; }
    std::optional<std::int64_t> optionalWhole() {
        return flag() ? std::optional(whole()) : std::nullopt;
    }

private:
    const char* take(std::size_t n) {
        const char* p = bytes_.data() + at_;
        at_ += n;
        return p;
    }
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// The record is built apart because its size goes in front of it: a record of 200 bytes takes 208
// in out.
void encode(std::string& out, const EmployeeRecord& e) {
    std::string record;
    putText(record, e.code);
    putText(record, e.surnames);
    putText(record, e.names);
    putText(record, e.procedureBefore);
    putReal(record, e.percentageBefore);
    putText(record, e.procedureAfter);
    putReal(record, e.percentageAfter);
    putWhole(record, static_cast<std::int64_t>(e.outcome));
    putOptional(record, e.listingLine, putText);
    putOptional(record, e.procedureListed, putText);
    putOptional(record, e.percentageListed, putReal);
    putOptional(record, e.monthlyBase, putReal);
    putOptional(record, e.baseUvt, putReal);
    putText(record, e.reason);
    putWhole(record, e.traceLine);
    putOptional(record, e.traceFrom, putWhole);
    putOptional(record, e.traceTo, putWhole);
    putWhole(out, static_cast<std::int64_t>(record.size()));
    out += record;
}

// Mirrors encode() field by field; a field added, dropped or moved in one must be changed the same
// way in the other.
EmployeeRecord decode(std::string_view bytes) {
    Reader in(bytes);
    EmployeeRecord e;
    e.code = in.text();
    e.surnames = in.text();
    e.names = in.text();
    e.procedureBefore = in.text();
    e.percentageBefore = in.real();
    e.procedureAfter = in.text();
    e.percentageAfter = in.real();
    e.outcome = static_cast<EmployeeOutcome>(in.whole());
    e.listingLine = in.optionalText();
    e.procedureListed = in.optionalText();
    e.percentageListed = in.optionalReal();
    e.monthlyBase = in.optionalReal();
    e.baseUvt = in.optionalReal();
    e.reason = in.text();
    e.traceLine = static_cast<long>(in.whole());
    e.traceFrom = in.optionalWhole();
    e.traceTo = in.optionalWhole();
    return e;
}

// An unnamed file in TMPDIR (else /tmp), gone when it is closed.
std::FILE* unnamedFile() {
    const int fd = openUnnamedTempFile("kolt3-history");
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "w+b");
    // Once fdopen succeeds the stream owns the descriptor and fclose closes it; only on failure is
    // it closed here.
    if (file == nullptr) ::close(fd);
    return file;
}

// Calls visit for each whole record in bytes; returns how many bytes it used.
std::size_t visitRecords(std::string_view bytes,
                         const std::function<void(const EmployeeRecord&)>& visit) {
    std::size_t at = 0;
    // With fewer than 8 bytes left, not even the size can be read.
    while (bytes.size() - at >= sizeof(std::int64_t)) {
        std::int64_t size = 0;
        std::memcpy(&size, bytes.data() + at, sizeof size);
        const std::size_t end = at + sizeof size + static_cast<std::size_t>(size);
        // A record cut short is left for the caller to complete. With records of 108 bytes, size
        // included, 250 bytes give two visits and a return of 216.
        if (end > bytes.size()) break;
        visit(decode(bytes.substr(at + sizeof size, static_cast<std::size_t>(size))));
        at = end;
    }
    return at;
}

}  // namespace

EmployeeSpool::~EmployeeSpool() {
    if (file_ != nullptr) std::fclose(file_);
}

void EmployeeSpool::add(const EmployeeRecord& record) {
    encode(buffer_, record);
    ++count_;
    // After a failed spill the buffer just grows, since a new attempt would fail the same test on
    // every add.
    if (buffer_.size() >= kBlock && !fileFailed_) spill();
}

void EmployeeSpool::spill() {
    if (file_ == nullptr) file_ = unnamedFile();
    // The seek is needed because forEach() moves the file position, and a stream open for both
    // must be repositioned between reading and writing.
    if (file_ == nullptr || std::fseek(file_, fileBytes_, SEEK_SET) != 0 ||
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size() ||
        std::fflush(file_) != 0) {
        // The records already in the file come back here, before the rest.
        if (file_ != nullptr) {
            // Only fileBytes_ bytes are read back: what a failed write left beyond them is still
            // whole in buffer_.
            std::string earlier(static_cast<std::size_t>(fileBytes_), '\0');
            if (std::fseek(file_, 0, SEEK_SET) == 0 &&
                std::fread(earlier.data(), 1, earlier.size(), file_) == earlier.size())
                buffer_.insert(0, earlier);
            std::fclose(file_);
            file_ = nullptr;
        }
        fileBytes_ = 0;
        fileFailed_ = true;
        return;
    }
    // Counted only after the flush succeeded, so fileBytes_ ends at a record's end.
    fileBytes_ += static_cast<long>(buffer_.size());
    buffer_.clear();
}

void EmployeeSpool::forEach(const std::function<void(const EmployeeRecord&)>& visit) const {
    if (file_ != nullptr && std::fseek(file_, 0, SEEK_SET) == 0) {
        std::string block;
        char chunk[kBlock];
        std::size_t n = 0;
        long left = fileBytes_;
        while (left > 0 &&
               (n = std::fread(chunk, 1, std::min<std::size_t>(sizeof chunk, left), file_)) > 0) {
            left -= static_cast<long>(n);
            block.append(chunk, n);
            // Drops the records visited and keeps the start of one cut by the chunk's end, which
            // the next chunk completes. Memory use thus stays near one chunk plus one record.
            block.erase(0, visitRecords(block, visit));
        }
    }
    // The buffer holds the newest records, or all of them when there is no file.
    visitRecords(buffer_, visit);
}

}  // namespace kolt3::host
