// Shared set-up of the deduction tests: one employee on a memory host, a
// period of 1 January to 30 June 2026, and a check of the values of a
// pass's trace lines, telling the lines written through the trace writer
// from those appended directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "context/parameter_reading.h"
#include "tests/calc/calc_fixture.h"
#include "tests/support/golden_lines.h"
#include "tests/support/trace_values.h"

namespace kolt3::testing {

inline constexpr const char* kConcept = "R001";

// The employee, the concept (also in GLO:TAB_C) and the period.
inline void setUpRun(host::memory::MemoryHost& mem, CalcContext& c) {
    mem.emp().EMPLEADO = kEmployee;
    mem.emp().ID_ALTERNO = "CC1001";
    mem.emp().TIPO_NOMINA = "QUIN";
    mem.emp().F_ANTIGUEDAD = dayToPacked(day(2015, 3, 1));
    mem.cpt().Concepto = kConcept;
    setTabCConcept(mem.globals(), kConcept);
    c.F_I = day(2026, 1, 1);
    c.LOC_F_FIN = day(2026, 6, 30);
    c.RteBaseMes = "MES";
}

// The same as a test fixture.
class DeductionTest : public CalcTest {
protected:
    DeductionTest() { setUpRun(mem, c); }
};

// One expected trace line, by its values. `others` stands for one or more
// lines of an operation called in between (written through the trace
// writer).
struct Line {
    LineValues values;
    bool direct = false;
    bool others = false;
    Line(LineValues v = {}) : values(std::move(v)) {}
    Line(std::string head, std::vector<TraceValue> v) : values{std::move(head), std::move(v)} {}
    explicit Line(const char* head) : values{head, {}} {}
};
inline Line direct(LineValues values) {
    Line l(std::move(values));
    l.direct = true;
    return l;
}
inline Line others() {
    Line l;
    l.others = true;
    return l;
}

// Runs a scenario on a fresh host with tracing on and checks the values of
// its lines (the golden cases check their wording); then runs it again in
// an interactive run where every append fails: only the lines through the
// trace writer show a stop prompt.
using Scenario = std::function<void(host::memory::MemoryHost&, CalcContext&)>;

inline void expectTrace(const Scenario& scenario, const std::vector<Line>& expected) {
    std::size_t writerLines = 0;
    {
        host::memory::MemoryHost mem;
        CalcContext c;
        setUpRun(mem, c);
        c.RetDebug = 1;
        scenario(mem, c);
        const std::vector<std::string>& got = mem.traceLines;
        std::size_t g = 0;
        for (std::size_t e = 0; e < expected.size(); ++e) {
            if (expected[e].others) {
                const std::size_t from = g;
                const bool last = e + 1 == expected.size();
                while (g < got.size() &&
                       (last || !traceMismatch(got[g], expected[e + 1].values).empty()))
                    ++g;
                EXPECT_GT(g, from)
                    << "no lines of the operation called before expected line " << e + 1;
                writerLines += g - from;
                continue;
            }
            ASSERT_LT(g, got.size())
                << "missing line " << e << " starting \"" << expected[e].values.head << "\"";
            const std::string why = traceMismatch(got[g], expected[e].values);
            EXPECT_TRUE(why.empty()) << "line " << e << " \"" << got[g] << "\": " << why;
            if (!expected[e].direct) ++writerLines;
            ++g;
        }
        EXPECT_EQ(g, got.size()) << "more lines than expected, next: \""
                                 << (g < got.size() ? got[g] : "") << "\"";
    }
    {
        host::memory::MemoryHost mem;
        CalcContext c;
        setUpRun(mem, c);
        c.RetDebug = 1;
        mem.failTraceAppendsFrom = 0;
        scenario(mem, c);
        EXPECT_EQ(mem.stopPrompts.size(), writerLines) << "lines through the trace writer";
    }
}

// The whole trace of a scenario with tracing on, line for line, as a file
// of golden/ holds it: the wording and spacing the value checks leave out.
inline void expectGoldenTrace(const Scenario& scenario, const std::string& pathFromRoot) {
    host::memory::MemoryHost mem;
    CalcContext c;
    setUpRun(mem, c);
    c.RetDebug = 1;
    scenario(mem, c);
    EXPECT_EQ(mem.traceLines, goldenLines(pathFromRoot));
}

// The same scenario with tracing off writes only these log lines.
inline void expectUntracedLines(const Scenario& scenario, const std::vector<LineValues>& lines) {
    host::memory::MemoryHost mem;
    CalcContext c;
    setUpRun(mem, c);
    c.RetDebug = 0;
    scenario(mem, c);
    expectTraceValues(mem.traceLines, lines);
}

// The log line of an employee a zero divisor stops.
inline LineValues zeroDivisorLine(const char* divisor) {
    return {"Empleado", {{"Empleado", kEmployee}, {"divisor", divisor}}};
}

}  // namespace kolt3::testing
