// The text of the progress line and where it is drawn.
#include "cli/run_progress.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace kolt3::cli {
namespace {

using std::chrono::milliseconds;

// Checks RunProgress in two halves. The table calls the static text() with a fixed count, elapsed
// time and width, so the wording and the estimate are compared without a clock or a terminal. The
// second test builds the object on two descriptors that are not terminals, calls its drawing
// methods, and then looks for stray bytes in both.
TEST(RunProgress, ShowsDoneOfSelectedTheEmployeeTheTimeAndAnEstimate) {
    struct Case {
        long done, selected;
        const char* employee;
        long long elapsedMs;
        std::size_t width;
        std::string text;
    };
    // A width of 0 leaves the line whole. Width counts characters, not UTF-8 bytes: 21 ends after
    // MU, and 22 takes in the two-byte Ñ.
    const Case cases[] = {
        {0, 216, "10010101 PEREZ ANA", 0, 0,
         "0 de 216 empleados · 10010101 PEREZ ANA · 0:00 transcurrido · faltan --:--"},
        // Four done in 10 s: 212 left take 530 s.
        {4, 216, "E5", 10'000, 0, "4 de 216 empleados · E5 · 0:10 transcurrido · faltan 8:50"},
        {100, 200, "E", 3'600'000, 0,
         "100 de 200 empleados · E · 1:00:00 transcurrido · faltan 1:00:00"},
        {3, 3, "E", 1'500, 0, "3 de 3 empleados · E · 0:01 transcurrido · faltan 0:00"},
        // A selection of one: the noun agrees with it.
        {0, 1, "E", 0, 0, "0 de 1 empleado · E · 0:00 transcurrido · faltan --:--"},
        {1, 1, "E", 2'000, 0, "1 de 1 empleado · E · 0:02 transcurrido · faltan 0:00"},
        // Cut to the terminal's width without splitting a character.
        {0, 9, "MUÑOZ", 0, 24, "0 de 9 empleados · MUÑOZ"},
        {0, 9, "MUÑOZ", 0, 21, "0 de 9 empleados · MU"},
        {0, 9, "MUÑOZ", 0, 22, "0 de 9 empleados · MUÑ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunProgress::text(c.done, c.selected, c.employee, milliseconds(c.elapsedMs),
                                    c.width),
                  c.text)
            << c.done << " of " << c.selected << " after " << c.elapsedMs << " ms, width "
            << c.width;
    }
}

TEST(RunProgress, DrawsNothingOnAFileOrAPipe) {
    char name[] = "/tmp/kolt3-progress-XXXXXX";
    const int file = ::mkstemp(name);
    ASSERT_GE(file, 0);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    for (const int fd : {file, pipeEnds[1]}) {
        RunProgress line(fd, true);
        EXPECT_FALSE(line.shown());
        line.employee(0, 2, "E1");
        line.employee(1, 2, "E2");
        line.clear();
    }
    ::close(pipeEnds[1]);
    char byte;
    // The write end must be closed by now: read() then returns 0 for end of file, where an empty
    // pipe with an open writer would block the test.
    EXPECT_EQ(::read(pipeEnds[0], &byte, 1), 0);
    EXPECT_EQ(::lseek(file, 0, SEEK_END), 0);
    ::close(pipeEnds[0]);
    ::close(file);
    ::unlink(name);
}

}  // namespace
}  // namespace kolt3::cli
