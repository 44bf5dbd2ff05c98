/*
 * Checks PROPDENO_, which turns a date range and a denominator into a day count and a prorated
 * denominator. Inputs and outputs both pass through the calculation context: calendar, mode, dates
 * and denominator go in, the day count comes back in DIAS, and DENOMG is overwritten with the
 * result. A table covers the combinations of calendar and mode, and further tests check which
 * trace lines are written and that extreme dates do not stop the operation.
 */
#include "calc/periods/proportional_denominator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/calc/periods/periods_fixture.h"
#include "tests/support/trace_values.h"

namespace kolt3 {
namespace {

// The operation reads its dates as doubles, a time of day included.
double day(int y, int m, int d) { return static_cast<double>(dayNumber(y, m, d)); }

class PropDenoTest : public testing::CalcTest {
protected:
    void run(const char* calendar, const char* mode, double denominator, double first,
             double last) {
        c.Prf_TipCld = calendar;
        c.PrfDen1Prop = mode;
        // DENOMG carries the denominator in and the result out, so it has to be set again before a
        // further call: after 13 has become 6.5, a repeat would prorate the 6.5.
        c.DENOMG = denominator;
        c.F_I = first;
        c.FechaFinal = last;
        PROPDENO_(c, h);
    }
};

struct PropCase {
    const char* name;
    const char* calendar;  // Prf:TipCld
    const char* mode;      // RetDen1Prop as stored
    double denominator;
    double first, last;
    double days;    // DIAS
    double result;  // DENOMG
};

// With 360 days, 1 July to 31 December is 5*30 + 30 - 1 + 1 = 180; months are 180/30 = 6, and
// scaling gives 180*13/360 = 6.5. The PM and PC rows sit on both sides of their limits: with 13,
// PM scales at 331 days but not at 330, PC at 360 but not at 359. Real days count both ends, 184
// for the same range, and scale over 365.
const PropCase kCases[] = {
    // 360-day calendar: the end day is capped at 30, the start day is not.
    {"default mode, second half", "N", "", 13, day(2026, 7, 1), day(2026, 12, 31), 180, 6},
    {"default mode from the 16th", "N", "", 13, day(2026, 3, 16), day(2026, 12, 31), 285, 9.5},
    {"start on the 31st", "N", "", 6, day(2026, 1, 31), day(2026, 6, 30), 150, 5},
    {"blank calendar is 360", " ", "", 13, day(2026, 7, 1), day(2026, 12, 31), 180, 6},
    {"unknown mode gives months", "N", "X", 13, day(2026, 7, 1), day(2026, 12, 31), 180, 6},
    {"P scales", "N", "P", 13, day(2026, 7, 1), day(2026, 12, 31), 180, 6.5},
    {"p is upper-cased", "N", "p", 13, day(2026, 7, 1), day(2026, 12, 31), 180, 6.5},
    {"leading blank is no P", "N", " P", 13, day(2026, 7, 1), day(2026, 12, 31), 180, 6},
    {"PM 13 over 330 days scales", "N", "PM", 13, day(2026, 1, 30), day(2026, 12, 31), 331,
     331.0 * 13 / 360},
    {"PM 13 at 330 days gives months", "N", "PM", 13, day(2026, 1, 31), day(2026, 12, 31), 330, 11},
    {"PM with 6 gives months", "N", "PM", 6, day(2026, 1, 30), day(2026, 12, 31), 331, 331.0 / 30},
    {"pm lower case", "N", "pm", 13, day(2026, 1, 30), day(2026, 12, 31), 331, 331.0 * 13 / 360},
    {"PC 13 full year", "N", "PC", 13, day(2026, 1, 1), day(2026, 12, 31), 360, 13},
    {"PC 13 at 359 days gives months", "N", "PC", 13, day(2026, 1, 2), day(2026, 12, 31), 359,
     359.0 / 30},
    {"PC with 6 gives months", "N", "PC", 6, day(2026, 1, 1), day(2026, 12, 31), 360, 12},
    {"end before start", "N", "", 13, day(2026, 8, 1), day(2026, 6, 30), -30, -1},
    // Real calendar days: "P" as stored gives months, every other mode scales.
    {"real days, default mode", "J", "", 13, day(2026, 7, 1), day(2026, 12, 31), 184,
     184.0 * 13 / 365},
    {"real days, j lower case", "j", "", 13, day(2026, 7, 1), day(2026, 12, 31), 184,
     184.0 * 13 / 365},
    {"real days, P gives months", "J", "P", 13, day(2026, 7, 1), day(2026, 12, 31), 184,
     184.0 / 30},
    {"real days, p is not P", "J", "p", 13, day(2026, 7, 1), day(2026, 12, 31), 184,
     184.0 * 13 / 365},
    {"real days, PM scales", "J", "PM", 13, day(2026, 7, 1), day(2026, 12, 31), 184,
     184.0 * 13 / 365},
    {"real days, PC scales", "J", "PC", 13, day(2026, 1, 1), day(2026, 12, 31), 365, 13},
    {"real days, end before start", "J", "", 13, day(2026, 7, 1), day(2026, 6, 30), 0, 0},
};

TEST_F(PropDenoTest, DayCountAndDenominatorOfEachModeAndCalendar) {
    for (const PropCase& k : kCases) {
        run(k.calendar, k.mode, k.denominator, k.first, k.last);
        EXPECT_DOUBLE_EQ(c.DIAS, k.days) << k.name;
        EXPECT_DOUBLE_EQ(c.DENOMG, k.result) << k.name;
    }
}

// The first line is written before the mode is applied, so it still shows the 13 that went in; the
// closing line shows the result, 6.5.
TEST_F(PropDenoTest, TracesTheCountBeforeTheModeUnderThe360DayCalendar) {
    c.RetDebug = 1;
    run("N", "P", 13, day(2026, 7, 1), day(2026, 12, 31));
    testing::expectTraceValues(mem.traceLines,
                               {{"EPrfDen1Prop",
                                 {{"DIAS$", 180}, {"DENOMG$", 13}, {"PrfDen1Prop", "P"}}},
                                {"EN",
                                 {{"FINAL", "31.12.2026"},
                                  {"INICIAL", "01.07.2026"},
                                  {"DIAS$", 180},
                                  {"DENOMG$", 6.5},
                                  {"PrfDen1Prop", "P"}}}});
}

TEST_F(PropDenoTest, TracesOnlyTheResultUnderTheRealDayCalendar) {
    c.RetDebug = 1;
    // Both dates carry three quarters of a day. The trace must still print plain dates and the
    // count must stay 184, which gives 184/30 = 6.13.
    run("J", "P", 13, day(2026, 7, 1) + 0.75, day(2026, 12, 31) + 0.75);
    testing::expectTraceValues(mem.traceLines, {{"EN",
                                                 {{"FINAL", "31.12.2026"},
                                                  {"INICIAL", "01.07.2026"},
                                                  {"DIAS$", 184},
                                                  {"DENOMG$", 6.133333333333334},
                                                  {"PrfDen1Prop", "P"}}}});
}

TEST_F(PropDenoTest, WritesNothingWhileTracingIsOff) {
    run("N", "P", 13, day(2026, 7, 1), day(2026, 12, 31));
    run("J", "P", 13, day(2026, 7, 1), day(2026, 12, 31));
    EXPECT_TRUE(mem.traceLines.empty());
}

TEST_F(PropDenoTest, DatesFarOutOfRangeOrEmptyDoNotFail) {
    const double big = std::numeric_limits<double>::max();
    // The fourth pair holds the limits of a 32-bit integer, whose difference does not fit in one;
    // NaN compares false with everything.
    const double extremes[][2] = {{0, 0},
                                  {-1e12, 1e12},
                                  {big, -big},
                                  {2147483647.0, -2147483648.0},
                                  {std::nan(""), 82185}};
    c.RetDebug = 1;
    for (const char* calendar : {"N", "J"}) {
        for (const auto& range : extremes) {
            run(calendar, "P", 13, range[0], range[1]);
        }
    }
    // Five ranges write two lines each under N and one each under J: 5*2 + 5*1 = 15.
    EXPECT_EQ(mem.traceLines.size(), 15u);
}

}  // namespace
}  // namespace kolt3
