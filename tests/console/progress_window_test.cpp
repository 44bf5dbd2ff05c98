// The policy's progress window on the terminal's line: the count of those
// done before the employee shown, a question that goes below the line, and
// the line the window leaves when it closes.
#include "host/console/progress_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/console/terminal_capture.h"

namespace kolt3::console {
namespace {

TEST(ProgressWindow, CountsTheEmployeesDoneAndLeavesItsLineForAQuestion) {
    struct Case {
        const char* what;
        std::function<void(ProgressWindow&)> use;
        std::string bytes;
    };
    const Case cases[] = {
        {"opened, then an employee",
         [](ProgressWindow& w) {
             w.open("Generando");
             w.text("P\xC9REZ");
         },
         "\rGenerando [0 procesados] \x1b[K\rGenerando [0 procesados] PÉREZ\x1b[K\r\x1b[K"},
        // A question about the employee shown stays under his line.
        {"a question after an employee",
         [](ProgressWindow& w) {
             w.open("G");
             w.text("E1");
             w.suspend();
             w.suspend();
         },
         "\rG [0 procesados] \x1b[K\rG [0 procesados] E1\x1b[K\n"},
        // Before any employee the line names nobody: it goes.
        {"a question before any employee",
         [](ProgressWindow& w) {
             w.open("G");
             w.suspend();
         },
         "\rG [0 procesados] \x1b[K\r\x1b[K"},
        {"an empty text counts nobody",
         [](ProgressWindow& w) {
             w.open("G");
             w.text("E1");
             w.text("");
             w.text("E2");
         },
         "\rG [0 procesados] \x1b[K\rG [0 procesados] E1\x1b[K\rG [0 procesados] \x1b[K\rG [1 "
         "procesado] E2\x1b[K"
         "\r\x1b[K"},
        {"closed",
         [](ProgressWindow& w) {
             w.open("G");
             w.text("E1");
             w.suspend();
             w.close();
             w.close();
         },
         "\rG [0 procesados] \x1b[K\rG [0 procesados] E1\x1b[K\n\r\x1b[KG: 1 empleado procesado\n"},
        {"never opened",
         [](ProgressWindow& w) {
             w.text("E1");
             w.suspend();
             w.close();
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::StandardErrorOnTerminal err;
        {
            ProgressWindow window(true);
            c.use(window);
        }
        EXPECT_EQ(err.bytes(), c.bytes);
    }
}

TEST(ProgressWindow, WithoutATerminalNothingIsDrawn) {
    test_support::StandardErrorOnTerminal err;
    {
        ProgressWindow window(false);
        window.open("G");
        window.text("E1");
        window.suspend();
        window.close();
    }
    EXPECT_EQ(err.bytes(), "");
}

}  // namespace
}  // namespace kolt3::console
