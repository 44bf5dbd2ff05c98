// Where a database host writes the trace records (file RRU).
#pragma once

#include <string>
#include <string_view>

namespace kolt3::host {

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
