#include "calc/periods/denominator_revision.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/calc/periods/periods_fixture.h"
#include "tests/support/golden_lines.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;

// A health window of 1 January to 30 June 2026, configured denominators
// 6 (health) and 13 (income base); the employee's period starts at 1
// January, with a fraction so that its restoring shows.
class RevDenomTest : public CalcTest {
protected:
    const double periodStart = day(2026, 1, 1) + 0.25;

    RevDenomTest() {
        c.PrfDenomina_3 = 6;
        c.PrfDenomina_1 = 13;
        c.Denom_1 = 13;
        c.Denom_2 = 12;
        c.Prf_TipCld = "N";
        window(day(2026, 1, 1), day(2026, 1, 1), day(2026, 6, 30));
        c.Prf_NoVerAnt = "N";
        c.F_I = periodStart;
        c.LOC_F_FIN = day(2026, 6, 30);
    }
    void window(std::int32_t start, std::int32_t unmoved, std::int32_t end) {
        c.Prf_Fechaini = start;
        c.Prf_FechainiO = unmoved;
        c.FechainiReal = unmoved;
        c.Prf_Fechafin = end;
    }
    void seniority(std::int32_t d) { h.data.emp().F_ANTIGUEDAD = dayToPacked(d); }
};

struct RevCase {
    const char* name;
    const char* noVerAnt;
    std::int32_t seniority;
    std::uint8_t movden, movdensal;
    std::int32_t configured3;  // PrfDenomina_3
    const char* calendar;
    std::int32_t moved;  // moverden3
    double denom3;
    std::int32_t days3;  // DIASDEN3
};

TEST_F(RevDenomTest, HealthDenominatorByWindowAndSeniority) {
    const RevCase cases[] = {
        {"long-standing", "N", day(2015, 5, 1), 0, 0, 6, "N", 0, 6, 360},
        {"long-standing, J calendar", "N", day(2015, 5, 1), 0, 0, 6, "J", 0, 6, 365},
        {"no health denominator takes the base one", "N", day(2015, 5, 1), 0, 0, 0, "N", 0, 13,
         360},
        {"S, joined on the window start", "S", day(2026, 1, 1), 0, 0, 6, "N", 0, 6, 360},
        {"S, joined on the window end", "S", day(2026, 6, 30), 0, 0, 6, "N", 0, 6, 360},
        // 1 April to 30 June: 90 days, 3 months.
        {"S, joined inside the window", "S", day(2026, 4, 1), 0, 0, 6, "N", 1, 3, 90},
        {"S ignores a moved period", "S", day(2015, 5, 1), 1, 1, 6, "N", 0, 6, 360},
        // Lower case is another value: joined after the window start.
        {"s, joined on the window end", "s", day(2026, 6, 30), 0, 0, 6, "N", 1, 1.0 / 30, 1},
        {"other, joined inside the window", "N", day(2026, 4, 1), 0, 0, 6, "N", 1, 3, 90},
        {"other, period moved", "N", day(2015, 5, 1), 1, 0, 6, "N", 1, 6, 180},
        {"other, window moved", "N", day(2015, 5, 1), 0, 1, 6, "N", 1, 6, 180},
        // 1 August is past the window end: the count is -30 days and the
        // proportional value -1 falls back to Denom_1.
        {"proportional below zero", "N", day(2026, 8, 1), 0, 0, 6, "N", 1, 13, -30},
    };
    for (const RevCase& k : cases) {
        c.Prf_NoVerAnt = k.noVerAnt;
        seniority(k.seniority);
        c.LOC_MOVDEN = k.movden;
        c.LOC_MOVDENSAL = k.movdensal;
        c.PrfDenomina_3 = k.configured3;
        c.Prf_TipCld = k.calendar;
        c.moverden3 = 7;
        REV_DENOM(c, h);
        SCOPED_TRACE(k.name);
        EXPECT_EQ(c.moverden3, k.moved);
        EXPECT_DOUBLE_EQ(c.Denom_3, k.denom3);
        EXPECT_EQ(c.DIASDEN3, k.days3);
        EXPECT_EQ(c.F_I, periodStart);
    }
}

// An employee who joined after the period start but before a later health
// window: the window start is later than the seniority date, so the whole
// window counts.
TEST_F(RevDenomTest, AJoinBeforeTheWindowCountsTheWholeWindow) {
    window(day(2026, 3, 1), day(2026, 3, 1), day(2026, 6, 30));
    seniority(day(2026, 2, 1));
    c.LOC_MOVDEN = 1;
    c.F_I = day(2026, 2, 1);
    REV_DENOM(c, h);
    EXPECT_EQ(c.moverden3, 1);
    EXPECT_EQ(c.DIASDEN3, 120);
    EXPECT_DOUBLE_EQ(c.Denom_3, 4);
    EXPECT_EQ(c.F_I, day(2026, 2, 1));
}

TEST_F(RevDenomTest, ADenominatorOfZeroOrLessFallsBackToDenom1) {
    c.PrfDenomina_3 = 0;
    c.PrfDenomina_1 = -2;
    c.Denom_1 = 5;
    seniority(day(2015, 5, 1));
    REV_DENOM(c, h);
    EXPECT_DOUBLE_EQ(c.Denom_3, 5);
}

TEST_F(RevDenomTest, TracesAPassWithTheProportionalStep) {
    c.RetDebug = 1;
    c.Prf_NoVerAnt = "S";
    c.PrfDen1Prop = "PM";
    seniority(day(2026, 4, 1));
    REV_DENOM(c, h);
    EXPECT_EQ(mem.traceLines,
              goldenLines("tests/calc/periods/golden/TracesAPassWithTheProportionalStep.trace"));
}

TEST_F(RevDenomTest, WritesNothingWhileTracingIsOff) {
    seniority(day(2026, 4, 1));
    REV_DENOM(c, h);
    EXPECT_EQ(c.moverden3, 1);
    EXPECT_TRUE(mem.traceLines.empty());
}

TEST_F(RevDenomTest, DatesFarOutOfRangeDoNotFail) {
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    const std::int32_t bottom = std::numeric_limits<std::int32_t>::min();
    c.RetDebug = 1;
    seniority(day(2026, 4, 1));
    for (std::int32_t edge : {top, bottom, 0}) {
        window(edge, bottom, top);
        c.FechainiReal = -1e300;
        c.F_I = 1e300;
        REV_DENOM(c, h);
        EXPECT_EQ(c.F_I, 1e300);
        EXPECT_GT(c.Denom_3, 0);
    }
}

}  // namespace
}  // namespace kolt3
