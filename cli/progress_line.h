// The progress line of a long run on a terminal: redrawn in place on
// standard error (carriage return, erase to the end of the line), it shows
// the employees done of those selected, the current employee, the time
// elapsed and an estimate of what is left. Off when standard error is not
// a terminal, so nothing of it reaches a file or a pipe.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace kolt3::cli {

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    // Draws on the file descriptor fd when `on` and fd is a terminal.
    ProgressLine(int fd, bool on);
    // Clears the line, so what follows starts on a clean one.
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool shown() const { return on_; }

    // The walk reached employee number `done + 1` of `selected`. Redrawn
    // at most ten times a second, and always for the first.
    void employee(long done, long selected, std::string_view employee);
    void clear();

    // The text of the line, without the redrawing controls, cut to width
    // characters (0: no limit).
    static std::string text(long done, long selected, std::string_view employee,
                            std::chrono::milliseconds elapsed, std::size_t width);

private:
    void write(const std::string& bytes);

    int fd_;
    bool on_;
    bool drawn_ = false;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
};

}  // namespace kolt3::cli
