// Where a database host writes the trace records (file RRU).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kolt3::host {

// A trace record without its trailing blanks. The record is a 1,500-byte
// field that holds a line of about a hundred: the blanks are skipped 64 and
// then eight at a time, as the record passes twice a line.
inline std::string_view traceText(std::string_view record) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    std::size_t end = record.size();
    while (end >= 64) {
        std::uint64_t words[8];
        std::memcpy(words, record.data() + end - 64, 64);
        std::uint64_t other = 0;
        for (const std::uint64_t word : words) other |= word ^ kBlanks;
        if (other != 0) break;
        end -= 64;
    }
    while (end >= 8) {
        std::uint64_t word;
        std::memcpy(&word, record.data() + end - 8, 8);
        if (word != kBlanks) break;
        end -= 8;
    }
    while (end > 0 && record[end - 1] == ' ') --end;
    return record.substr(0, end);
}

class TraceSink {
public:
    virtual ~TraceSink() = default;
    // Writes one trace record (Windows-1252) as a line. False, with the
    // system's message in error, when it could not be written.
    virtual bool appendLine(std::string_view cp1252Line, std::string& error) = 0;
    // Writes what a buffering sink holds; false, with the system's message,
    // when it could not.
    virtual bool flush(std::string& /*error*/) { return true; }
    // The lines that could not be written so far, for a sink that counts
    // them (a buffering sink loses a whole block at once); 0 otherwise.
    virtual long linesLost() const { return 0; }
};

}  // namespace kolt3::host
