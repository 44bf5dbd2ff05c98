// The progress line on a terminal: the bytes that draw, keep and erase it,
// the cut to the terminal's width, and nothing at all off a terminal.
#include "host/console/progress_line.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>

#include "tests/console/terminal_capture.h"

namespace kolt3::console {
namespace {

// Drives a ProgressLine over a captured pseudo-terminal and compares the exact bytes it wrote.
// Each table row gives a terminal width, the calls to make and the bytes expected, and those bytes
// include whatever the line writes as it is destroyed. The second test covers a line switched off
// and one given a pipe, where the calls must leave no byte behind.
TEST(ProgressLine, DrawsKeepsAndErasesInPlaceCutToTheTerminalsWidth) {
    struct Case {
        const char* what;
        unsigned short columns;
        std::function<void(ProgressLine&)> use;
        std::string bytes;
    };
    const Case cases[] = {
        {"redrawn in place", 80,
         [](ProgressLine& l) {
             l.draw("uno");
             l.draw("dos");
         },
         "\runo\x1b[K\rdos\x1b[K\r\x1b[K"},  // the end of the line erases it
        {"cut one column short, never inside a character", 6,
         [](ProgressLine& l) { l.draw("MUÑOZ PEREZ"); }, "\rMUÑOZ\x1b[K\r\x1b[K"},
        {"cut before a character that does not fit", 4, [](ProgressLine& l) { l.draw("MUÑOZ"); },
         "\rMUÑ\x1b[K\r\x1b[K"},
        {"kept: what follows goes below", 80,
         [](ProgressLine& l) {
             l.draw("E1");
             // The first keep() ends the line with "\n"; after it nothing counts as drawn, so
             // neither the second call nor the destructor adds a byte.
             l.keep();
             l.keep();
         },
         "\rE1\x1b[K\n"},
        {"erased once", 80,
         [](ProgressLine& l) {
             l.draw("E1");
             l.clear();
             l.clear();
         },
         "\rE1\x1b[K\r\x1b[K"},
        {"replaced by a line that stays", 80,
         [](ProgressLine& l) {
             l.draw("E1");
             l.replaceWith("fin");
         },
         "\rE1\x1b[K\r\x1b[Kfin\n"},
        {"nothing drawn, nothing erased", 80,
         [](ProgressLine& l) {
             l.clear();
             l.keep();
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text gets one column less than the width: at 6 "MUÑOZ PEREZ" keeps five, "MUÑOZ"; at
        // 4 it keeps three, "MUÑ", where Ñ is two bytes but one column.
        test_support::StandardErrorOnTerminal err(c.columns);
        {
            // The inner scope ends the line before bytes() puts standard error back; a later erase
            // would miss the capture.
            ProgressLine line(STDERR_FILENO, true);
            EXPECT_TRUE(line.shown());
            c.use(line);
        }
        EXPECT_EQ(err.bytes(), c.bytes);
    }
}

TEST(ProgressLine, DrawsNothingWhenOffOrOffATerminal) {
    {
        test_support::StandardErrorOnTerminal err;
        {
            ProgressLine line(STDERR_FILENO, false);
            EXPECT_FALSE(line.shown());
            line.draw("E1");
            line.replaceWith("fin");
            EXPECT_FALSE(line.drawn());
        }
        EXPECT_EQ(err.bytes(), "");
    }
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    {
        ProgressLine line(pipeEnds[1], true);
        EXPECT_FALSE(line.shown());
        line.draw("E1");
        line.replaceWith("fin");
    }
    ::close(pipeEnds[1]);
    char byte;
    // A read of 0 means end of file with nothing written. The write end has to be closed first, or
    // an empty pipe would block here.
    EXPECT_EQ(::read(pipeEnds[0], &byte, 1), 0);
    ::close(pipeEnds[0]);
}

}  // namespace
}  // namespace kolt3::console
