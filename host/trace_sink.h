// Where a database host writes the trace records (file RRU).
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace kolt3::host {

// A trace record without its trailing blanks. The record is a 1,500-byte
// field that holds a line of about a hundred, and passes twice a line: the
// blanks are compared a halving block at a time with the library's memcmp.
inline std::string_view traceText(std::string_view record) {
    if (record.empty() || record.back() != ' ') return record;  // a line already without them
    static constexpr std::size_t kLargest = 1024;
    static const std::string blanks(kLargest, ' ');
    std::size_t end = record.size();
    for (std::size_t block = kLargest; block >= 16; block /= 2) {
        while (end >= block && std::memcmp(record.data() + end - block, blanks.data(), block) == 0)
            end -= block;
    }
    while (end > 0 && record[end - 1] == ' ') --end;
    return record.substr(0, end);
}

class TraceSink {
public:
    virtual ~TraceSink() = default;
    // Writes one trace record (Windows-1252) as a line. Returns the
    // system's message when it could not be written, empty on success.
    [[nodiscard]] virtual std::string appendLine(std::string_view cp1252Line) = 0;
    // Writes what a buffering sink holds. Returns the system's message when
    // it could not, empty on success.
    [[nodiscard]] virtual std::string flush() { return {}; }
    // The lines that could not be written so far, for a sink that counts
    // them (a buffering sink loses a whole block at once); 0 otherwise.
    virtual long linesLost() const { return 0; }
};

}  // namespace kolt3::host
