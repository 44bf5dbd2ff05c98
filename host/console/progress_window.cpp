/*
 * Keeps a title, the current text and a count of non-empty texts, and redraws them on one
 * ProgressLine. Opening resets the count, and the other calls leave the terminal alone unless the
 * line was shown at opening.
 */
#include "host/console/progress_window.h"

#include <unistd.h>

#include "base/counted.h"
#include "host/console/terminal_prompt.h"

namespace kolt3::console {

ProgressWindow::ProgressWindow(bool onTerminal) : line_(STDERR_FILENO, onTerminal) {}

void ProgressWindow::open(std::string_view title) {
    open_ = line_.shown();
    title_ = toTerminal(title);
    text_.clear();
    count_ = 0;
    draw();
}

void ProgressWindow::text(std::string_view text) {
    text_ = toTerminal(text);
    if (!text_.empty()) ++count_;
    draw();
}

void ProgressWindow::close() {
    if (open_)
        line_.replaceWith(title_ + ": " +
                          counted(count_, "empleado procesado", "empleados procesados"));
    open_ = false;
}

void ProgressWindow::draw() {
    if (!open_) return;
    // The employee named is still being processed: at the third text the line says 2, while close
    // reports 3.
    const long done = count_ > 0 ? count_ - 1 : 0;
    line_.draw(title_ + " [" + std::to_string(done) + ' ' +
               std::string(nounFor(done, "procesado", "procesados")) + "] " + text_);
}

void ProgressWindow::suspend() {
    if (!open_ || !line_.drawn()) return;
    if (count_ > 0) {
        line_.keep();
    } else {
        line_.clear();
    }
}

}  // namespace kolt3::console
