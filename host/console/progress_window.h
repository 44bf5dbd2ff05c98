// The policy's progress window, on the terminal's progress line: its
// title, the count of employees done and the one being processed; closed,
// the title and the count stay on a line of their own.
#pragma once

#include <string>
#include <string_view>

#include "host/console/progress_line.h"

namespace kolt3::console {

class ProgressWindow {
public:
    // Shown when standard error is a terminal and onTerminal.
    explicit ProgressWindow(bool onTerminal);

    // The texts are the policy's (Windows-1252).
    void open(std::string_view title);
    // The employee being processed; those before it are done.
    void text(std::string_view text);
    void close();
    // A question or a message goes below the line, which stays as it stands
    // when it names an employee (the one the question is about); the next
    // employee draws it again.
    void suspend();

private:
    void draw();

    ProgressLine line_;
    bool open_ = false;
    std::string title_;
    std::string text_;
    long count_ = 0;
};

}  // namespace kolt3::console
