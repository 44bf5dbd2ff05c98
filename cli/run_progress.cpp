/*
 * Draws the progress line of a run and estimates the time left from the pace so far. employee()
 * holds back redraws that come too soon and passes the elapsed time to text(), which builds the
 * line from its arguments alone.
 */
#include "cli/run_progress.h"

#include <fmt/core.h>

#include "base/counted.h"
#include "base/encoding.h"

namespace kolt3::cli {

namespace {

// Fractions of a second are cut off: 75900 ms gives "1:15", and 3725000 ms gives "1:02:05".
std::string clockText(std::chrono::milliseconds time) {
    const long long seconds = time.count() / 1000;
    if (seconds >= 3600)
        return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

}  // namespace

RunProgress::RunProgress(int fd, bool on) : line_(fd, on), start_(Clock::now()) {}

std::string RunProgress::text(long done, long selected, std::string_view employee,
                              std::chrono::milliseconds elapsed, std::size_t width) {
    std::string left = "--:--";
    // With 10 of 40 done in 20 s, 20 * 30 / 10 leaves 60 s, shown as "1:00". With none done the
    // division would be by zero, so the dashes stay.
    if (done > 0 && selected >= done) left = clockText(elapsed * (selected - done) / done);
    std::string line =
        fmt::format("{} de {} {} · {} · {} transcurrido · faltan {}", done, selected,
                    nounFor(selected, "empleado", "empleados"), employee, clockText(elapsed), left);
    return width == 0 ? line : std::string(utf8Prefix(line, width));
}

void RunProgress::employee(long done, long selected, std::string_view employee) {
    if (!line_.shown()) return;
    const Clock::time_point now = Clock::now();
    // drawn() is asked first because lastDraw_ is not set until a line has been drawn.
    if (line_.drawn() && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
    line_.draw(text(done, selected, employee, elapsed, 0));
    lastDraw_ = now;
}

}  // namespace kolt3::cli
