/*
 * Builds a one-line status with counts and a time estimate, and redraws it in place on a
 * descriptor. A redraw passes two gates, on_ and then a 100 ms interval. drawn_ records that a
 * line is showing, so clear() writes nothing when there is none and can be called repeatedly.
 */
#include "cli/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <fmt/core.h>

#include "base/counted.h"
#include "base/encoding.h"

namespace kolt3::cli {

namespace {

// Drops the milliseconds; hours appear only from 3600 s: 65000 ms gives 1:05, 3725000 ms gives
// 1:02:05.
std::string clockText(std::chrono::milliseconds time) {
    const long long seconds = time.count() / 1000;
    if (seconds >= 3600) return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

std::size_t terminalWidth(int fd) {
    winsize size{};
    // Zero columns must not get out: the caller subtracts one, which would wrap around in size_t.
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

}  // namespace

ProgressLine::ProgressLine(int fd, bool on) : fd_(fd), on_(on && ::isatty(fd) != 0), start_(Clock::now()) {}

ProgressLine::~ProgressLine() { clear(); }

std::string ProgressLine::text(long done, long selected, std::string_view employee,
                               std::chrono::milliseconds elapsed, std::size_t width) {
    std::string left = "--:--";
    // Average pace so far times those left: 30 s for 10 of 40 gives 1:30. With none done there is
    // no average, and the division would be by zero.
    if (done > 0 && selected >= done) left = clockText(elapsed * (selected - done) / done);
    std::string line = fmt::format("{} de {} {} · {} · {} transcurrido · faltan {}", done, selected,
                                   nounFor(selected, "empleado", "empleados"), employee, clockText(elapsed), left);
    return width == 0 ? line : std::string(utf8Prefix(line, width));
}

void ProgressLine::employee(long done, long selected, std::string_view employee) {
    if (!on_) return;
    const Clock::time_point now = Clock::now();
    // After clear(), drawn_ is false, so the next call draws without waiting.
    if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
    // One column short of the width, so the cursor never wraps the line.
    write("\r" + text(done, selected, employee, elapsed, terminalWidth(fd_) - 1) + "\x1b[K");
    drawn_ = true;
    lastDraw_ = now;
}

void ProgressLine::clear() {
    if (!drawn_) return;
    write("\r\x1b[K");
    drawn_ = false;
}

void ProgressLine::write(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + at, bytes.size() - at);
        if (n <= 0) return;  // a terminal that went away: the run goes on
        // A write may take only part of the bytes; the loop resumes after them.
        at += static_cast<std::size_t>(n);
    }
}

}  // namespace kolt3::cli
