#include "host/console/progress_line.h"

#include <unistd.h>
#include <sys/ioctl.h>

#include "base/encoding.h"

namespace kolt3::console {

namespace {

std::size_t terminalWidth(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

}  // namespace

ProgressLine::ProgressLine(int fd, bool on) : fd_(fd), on_(on && ::isatty(fd) != 0) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::draw(std::string_view text) {
    if (!on_) return;
    // One column short of the width, so the cursor never wraps the line.
    write("\r" + std::string(utf8Prefix(text, terminalWidth(fd_) - 1)) + "\x1b[K");
    drawn_ = true;
}

void ProgressLine::clear() {
    if (!drawn_) return;
    write("\r\x1b[K");
    drawn_ = false;
}

void ProgressLine::keep() {
    if (!drawn_) return;
    write("\n");
    drawn_ = false;
}

void ProgressLine::replaceWith(std::string_view text) {
    if (!on_) return;
    write("\r\x1b[K" + std::string(text) + "\n");
    drawn_ = false;
}

void ProgressLine::write(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + at, bytes.size() - at);
        if (n <= 0) return;  // a terminal that went away: the run goes on
        at += static_cast<std::size_t>(n);
    }
}

}  // namespace kolt3::console
