// Where the reference host writes the trace records (file RRU).
#pragma once

#include <string>
#include <string_view>

namespace kolt3::sqlite {

class TraceSink {
public:
    virtual ~TraceSink() = default;
    // Writes one trace record (Windows-1252) as a line. False, with the
    // system's message in error, when it could not be written.
    virtual bool appendLine(std::string_view cp1252Line, std::string& error) = 0;
};

}  // namespace kolt3::sqlite
