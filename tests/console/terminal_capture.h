// Standard error on a terminal of its own (a pseudo-terminal of a given
// width) while the capture lives, and the bytes written on it read back as
// they were written.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

namespace kolt3::test_support {

class StandardErrorOnTerminal {
public:
    explicit StandardErrorOnTerminal(unsigned short columns = 80) {
        winsize size{};
        size.ws_col = columns;
        size.ws_row = 24;
        if (::openpty(&master_, &terminal_, nullptr, nullptr, &size) != 0)
            throw std::runtime_error("openpty failed");
        termios mode{};
        ::tcgetattr(terminal_, &mode);
        mode.c_oflag &=
            ~static_cast<tcflag_t>(OPOST);  // the bytes as written, no "\r" added to "\n"
        ::tcsetattr(terminal_, TCSANOW, &mode);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        std::cerr.flush();
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(terminal_, STDERR_FILENO);
    }
    ~StandardErrorOnTerminal() {
        restore();
        ::close(terminal_);
        ::close(master_);
    }
    StandardErrorOnTerminal(const StandardErrorOnTerminal&) = delete;
    StandardErrorOnTerminal& operator=(const StandardErrorOnTerminal&) = delete;

    // Standard error back where it was, and what reached the terminal.
    std::string bytes() {
        restore();
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::cerr.flush();
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    int master_ = -1;
    int terminal_ = -1;
    int saved_ = -1;
};

}  // namespace kolt3::test_support
