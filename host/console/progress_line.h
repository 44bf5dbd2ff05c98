// The progress line on a terminal: one line redrawn in place on standard
// error (carriage return, the text, erase to the end of the line), cut to
// the terminal's width so it never wraps. Off when the file descriptor is
// not a terminal, so nothing of it reaches a file or a pipe. The run's
// count of employees and the policy's progress window both draw on it.
#pragma once

#include <string>
#include <string_view>

namespace kolt3::console {

class ProgressLine {
public:
    // Draws on the file descriptor fd when `on` and fd is a terminal.
    ProgressLine(int fd, bool on);
    // Clears the line, so what follows starts on a clean one.
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool shown() const { return on_; }
    // The line is the one the cursor is on.
    bool drawn() const { return drawn_; }

    // The line now says text (UTF-8), cut one column short of the width.
    void draw(std::string_view text);
    // The line is erased; what follows starts on it.
    void clear();
    // The line stays as it stands; what follows starts below it.
    void keep();
    // The line is erased and this line of text (UTF-8) written in its
    // place, to stay.
    void replaceWith(std::string_view text);

private:
    void write(const std::string& bytes);

    int fd_;
    bool on_;
    bool drawn_ = false;
};

}  // namespace kolt3::console
