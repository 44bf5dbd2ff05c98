// The part of its trace file that a run appended, as the run page reads it:
// checked against the run's digest and then handed out line by line, a
// piece of the file at a time, so that a page of a traced run never holds
// the trace whole.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kolt3::cli {

class PageTrace {
public:
    // The run's part [start, end) of the file at path; unavailable (with the
    // reason, in Spanish) when the run recorded none, the file is gone, or
    // its bytes are no longer the run's.
    static PageTrace open(const std::string& path, std::optional<std::int64_t> start,
                          std::optional<std::int64_t> end, const std::string& digest);
    // A trace that is not there, for that reason.
    static PageTrace missing(std::string why);

    bool available() const { return why_.empty(); }
    const std::string& why() const { return why_; }

    // Calls line with each line of the part (without its '\n'), in order.
    // False when the file could not be read again.
    bool forEachLine(const std::function<void(std::string_view)>& line) const;

private:
    std::string path_;
    std::int64_t start_ = 0;
    std::int64_t end_ = 0;
    std::string why_;
};

}  // namespace kolt3::cli
