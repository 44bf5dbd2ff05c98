// The progress of a long run on the terminal's progress line: the
// employees done of those selected, the current employee, the time elapsed
// and an estimate of what is left.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "host/console/progress_line.h"

namespace kolt3::cli {

class RunProgress {
public:
    using Clock = std::chrono::steady_clock;

    // Drawn on the file descriptor fd when `on` and fd is a terminal.
    RunProgress(int fd, bool on);

    bool shown() const { return line_.shown(); }

    // The walk reached employee number `done + 1` of `selected`. Redrawn
    // at most ten times a second, and always for the first.
    void employee(long done, long selected, std::string_view employee);
    // The line is erased, so what follows starts on a clean one (so it is
    // when the progress goes).
    void clear() { line_.clear(); }

    // The text of the line, cut to width characters (0: no limit).
    static std::string text(long done, long selected, std::string_view employee,
                            std::chrono::milliseconds elapsed, std::size_t width);

private:
    console::ProgressLine line_;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
};

}  // namespace kolt3::cli
