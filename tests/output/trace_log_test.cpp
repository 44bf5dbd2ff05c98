/*
 * Checks how trace and log lines are put together, when they are written, and what happens if the
 * write fails. Pieces of different types are joined into one text, by joinLine or in a reused
 * buffer, and the result ends up in mem.traceLines. RetDebug decides whether trace and traceDirect
 * write, while logLine and logDirect ignore it. On a failed append, writeTrace takes one of two
 * ways depending on SYF_PROCESO_WEB, and the tests steer that with the append numbers at which the
 * host fails.
 */
#include "output/trace_log.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/dates.h"
#include "host/memory/memory_host.h"

namespace kolt3 {

// A piece that counts how often it is formatted.
struct Counted {
    // A pointer, so that copies of the piece passed by value all raise the same counter.
    int* count;
};
// Kept in the same namespace as Counted, where argument-dependent lookup finds it from the
// templates in the header, which were declared before this overload.
void put(std::string& line, Counted c) {
    ++*c.count;
    line += "x";
}

namespace {

class TraceLogTest : public ::testing::Test {
protected:
    host::memory::MemoryHost mem;
    host::Host& h = mem.host();
    CalcContext c;
    // The trailing blanks are deliberate input: web mode has to be recognised in a padded value
    // too.
    void web() { mem.globals().SYF_PROCESO_WEB = "PRAX.EXE  "; }
};

TEST_F(TraceLogTest, JoinsPiecesWithTheirOwnForms) {
    Text<4> code = "AG";
    PictureText amount("@N12");
    amount.store(1234.5);
    // A Text<4> keeps its padding, so AG takes four characters unless wrapped in Trim. The
    // fraction of a day is ignored in a date, and @N12 rounds 1234.5 to 1,235, right-aligned in
    // twelve characters.
    const std::string line =
        joinLine(" a ", code, " b ", Trim{code}, " n ", 283.55, " i ", std::int32_t{-7}, " d ",
                 D6{82185.9}, " p ", Pic{1234.5, "@N12"}, " t ", amount);
    EXPECT_EQ(line, " a AG   b AG n 283.55 i -7 d 01.01.2026 p        1,235 t        1,235");
}

// A traced step writes its pieces into the thread's line buffer: each
// line, of every form of piece and past the buffer's first room, is the
// text joinLine makes of the same pieces, and a line does not keep
// anything of the longer one before it.
TEST_F(TraceLogTest, ABufferedLineIsTheJoinedLine) {
    Text<4> code = "AG";
    VText<10> name = "ANA  ";
    PictureText amount("@N-14.2");
    amount.store(-1234567.891);
    int formatted = 0;
    const std::string longText(3000, 'z');
    c.RetDebug = 1;
    // Checks one set of pieces in two steps: the buffered text must equal the joined text in full,
    // and the written record must equal its first 1500 characters without trailing blanks. The
    // full comparison matters for long lines, whose tail never reaches the record.
    const auto same = [&](const auto&... pieces) {
        const std::string joined = joinLine(pieces...);
        EXPECT_EQ(trace_detail::bufferedLine(pieces...), joined);
        mem.traceLines.clear();
        trace(c, h, pieces...);
        ASSERT_EQ(mem.traceLines.size(), 1u);
        const std::string record = joined.substr(0, 1500);
        EXPECT_EQ(mem.traceLines[0], rtrim(record));
    };
    same(" a ", code, " b ", Trim{code}, " n ", 283.55, " i ", std::int32_t{-7}, " d ", D6{82185.9},
         " p ", Pic{1234.5, "@N12"}, " t ", amount, " v ", name);
    // Joins 3000 letters with numbers that are hard to print: a repeating fraction, a negative
    // zero, a huge value and the smallest positive double. The single x that follows would show
    // any remains of this line.
    same(longText, " ", 1.0 / 3.0, " ", -0.0, " ", 1e300, " ", 5e-324);
    same("x");
    same(std::string_view("vista"), std::string("texto"), " ", std::int64_t{-9223372036854775807},
         " ", 'c' == 'c', " ", std::uint16_t{65535}, " ", D6{0.0}, " ", D6{-5.0}, " ", D6{1e12},
         Counted{&formatted});
    // The largest double below 1e15, 999999999999999.875, needs many digits; repeating it makes a
    // long line out of numbers alone.
    const double near = std::nextafter(1e15, 0.0);
    same(near, " ", near, " ", near, " ", near, " ", near, " ", near, " ", near, " ", near, " ",
         near, " ", near, " ", near, " ", near, " ", near, " ", near, " ", near);
    EXPECT_EQ(formatted, 3);  // the custom piece, once by each way
}

TEST_F(TraceLogTest, NothingIsBuiltWhileTracingIsOff) {
    int formatted = 0;
    c.RetDebug = 0;
    trace(c, h, "never ", Counted{&formatted});
    traceDirect(c, h, "never ", Counted{&formatted});
    // A count of zero proves more than an empty log: the pieces were not even formatted.
    EXPECT_EQ(formatted, 0);
    EXPECT_TRUE(mem.traceLines.empty());
    c.RetDebug = 1;
    trace(c, h, "once ", Counted{&formatted});
    EXPECT_EQ(formatted, 1);
    EXPECT_EQ(mem.traceLines, (std::vector<std::string>{"once x"}));
}

TEST_F(TraceLogTest, LogLinesAreWrittenWhateverTheFlag) {
    c.RetDebug = 0;
    logLine(h, "Calculos no realizados - Revise filtrado ", "SELECT");
    logDirect(h, "directo");
    EXPECT_EQ(mem.traceLines,
              (std::vector<std::string>{"Calculos no realizados - Revise filtrado SELECT",
                                        "directo"}));
}

TEST_F(TraceLogTest, ALineIsCutAt1500Characters) {
    c.RetDebug = 1;
    trace(c, h, std::string(1600, 'a'));
    ASSERT_EQ(mem.traceLines.size(), 1u);
    EXPECT_EQ(mem.traceLines[0], std::string(1500, 'a'));
}

TEST_F(TraceLogTest, WebModeReplacesAFailedLineByTheErrorLine) {
    web();
    // Appends count from 0 and the upper bound is excluded. Line primera is append 0, perdida is
    // append 1 and fails, and the error line that replaces it is append 2, which succeeds.
    mem.failTraceAppendsFrom = 1;
    mem.failTraceAppendsUntil = 2;  // only the second append fails
    writeTrace(h, "primera");
    writeTrace(h, "perdida");
    writeTrace(h, "tercera");
    EXPECT_EQ(mem.traceLines,
              (std::vector<std::string>{"primera", "Error de escritura RRU disco lleno",
                                        "tercera"}));
    EXPECT_TRUE(mem.stopPrompts.empty());
}

TEST_F(TraceLogTest, WebModeIgnoresAFailedErrorLine) {
    web();
    // With every append failing, the error line fails as well; it is dropped without another try
    // and without a prompt.
    mem.failTraceAppendsFrom = 0;
    writeTrace(h, "perdida");
    EXPECT_TRUE(mem.traceLines.empty());
    EXPECT_TRUE(mem.stopPrompts.empty());
}

TEST_F(TraceLogTest, InteractiveRunShowsAStopPromptAndGoesOn) {
    mem.globals().SYF_PROCESO_WEB = "nomina.exe";
    // No upper bound is set here, so both later lines fail. Two prompts show that the run went on
    // after the first one.
    mem.failTraceAppendsFrom = 1;
    writeTrace(h, "primera");
    writeTrace(h, "perdida");
    writeTrace(h, "tercera");
    EXPECT_EQ(mem.traceLines, (std::vector<std::string>{"primera"}));
    ASSERT_EQ(mem.stopPrompts.size(), 2u);
    EXPECT_EQ(mem.stopPrompts[0], "Error de escritura RRU disco lleno");
}

TEST_F(TraceLogTest, DirectAppendsHaveNoFailureHandling) {
    mem.globals().SYF_PROCESO_WEB = "nomina.exe";
    // The same failure in the same interactive mode as above, but through the direct call, raises
    // no prompt.
    mem.failTraceAppendsFrom = 0;
    appendTraceDirect(h, "perdida");
    EXPECT_TRUE(mem.stopPrompts.empty());
}

TEST_F(TraceLogTest, RunHeaderLines) {
    mem.globals().SYF_CNFOPCION = "kolt3 0.1.0";
    c.RetDebug = 1;
    writeRunHeader(c, h);
    EXPECT_EQ(mem.traceLines,
              (std::vector<std::string>{" ------------------INICIA CALCULO SEMESTRAL DE LA "
                                        "RETENCION EN LA FUENTE "
                                        "VERSION 2012 -----------------------------------",
                                        " Version kolt3 0.1.0"}));
}

TEST_F(TraceLogTest, EmployeeHeaderLines) {
    host::EmpRecord& e = mem.emp();
    e.EMPLEADO = "1001";
    e.APELLIDOS = "PEREZ GOMEZ";
    e.NOMBRES = "ANA";
    e.F_ANTIGUEDAD = dayToPacked(82185 + 73);  // 15 March 2026
    // GLO_F_F holds a packed date and LOC_F_FIN a plain day number; both stand for day 82365 and
    // must print as 30.06.2026.
    mem.globals().GLO_F_F = dayToPacked(82365);
    c.LOC_F_FIN = 82365;
    c.RetDebug = 1;
    c.RetDebugEmp = "1001";
    writeEmployeeHeader(c, h);
    writeEmployeeStartLine(c, h);
    EXPECT_EQ(mem.traceLines,
              (std::vector<std::string>{
                  " ------------------------------------INICIA CALCULO EMPLEADO 1001"
                  "---------------------------------------------",
                  " RetDebugEmp 1001 LOC:F_FIN 30.06.2026 GLO:F_F 30.06.2026",
                  " ****************Para la Politica KOLT2  Inicia Debug para PEREZ GOMEZ ANA "
                  "EMP:F_ANTIGUEDAD 15.03.2026 LOC:F_FIN 30.06.2026"}));
}

TEST_F(TraceLogTest, TracedEmployeeSwitching) {
    struct Case {
        const char* tracedEmployee;
        const char* code;
        std::uint8_t before;
        std::uint8_t after;
    } cases[] = {
        {"", "1001", 1, 1},                                // no traced employee: the flag stays
        {"", "1001", 0, 0},       {"1001", "1001", 0, 1},  // the traced one: on
        {"1001  ", "1001", 0, 1},                          // trailing blanks ignored
        {"1001", "1002", 1, 0},                            // any other: off
    };
    for (const Case& k : cases) {
        c.RetDebugEmp = k.tracedEmployee;
        c.RetDebug = k.before;
        mem.emp().EMPLEADO = k.code;
        // The order matters. The first call clears the flag whenever a traced employee is set,
        // without looking at the current code, and the second sets it again if the codes match.
        // Reversed, the traced employee would end with the flag off. With 1001 traced and 1002
        // current, a flag of 1 is cleared and stays 0.
        switchOffForEmployee(c);
        switchOnForEmployee(c, h);
        EXPECT_EQ(c.RetDebug, k.after) << k.tracedEmployee << " / " << k.code;
    }
}

}  // namespace
}  // namespace kolt3
