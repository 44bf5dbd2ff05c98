/*
 * Exercises calculaDenominadores, which turns the configured PrfDenomina values into Denom_1,
 * Denom_2 and Denom_4 for one employee. The pass fills gaps from the other values, puts
 * proportional values in their place when the employee joined after the period start, applies the
 * absence review, and last divides Denom_1 and Denom_2 around PrfFechaCorte. Each step works on
 * what the one before left in the context c, so a late joiner's shorter day count also governs the
 * absences. F_I and LOC_MOVDEN change during a pass and have to be set back before the context
 * serves another employee.
 */
#include "calc/periods/denominators.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/calc/periods/periods_fixture.h"
#include "tests/support/golden_lines.h"
#include "tests/support/trace_values.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;

// A semi-annual period, 1 January to 30 June 2026, with the review of
// absences off unless a test turns it on, and the employee 1001 current.
class DenominatorsTest : public CalcTest {
protected:
    DenominatorsTest() {
        c.LOC_F_INI = day(2026, 1, 1);
        c.LOC_F_FIN = day(2026, 6, 30);
        c.F_I = c.LOC_F_INI;
        c.Prf_TipCld = "N";
        c.RetSemPm1Ps3 = "N";
        c.RetSinDivDen = "N";
        // A PrfDenomina_4 of 0 takes the 12 of PrfDenomina_2, so by default Denom_4 follows
        // Denom_2.
        configure(13, 12, 0, 0);
    }
    void configure(std::int32_t d1, std::int32_t d2, std::int32_t d3, std::int32_t d4) {
        c.PrfDenomina_1 = d1;
        c.PrfDenomina_2 = d2;
        c.PrfDenomina_3 = d3;
        c.PrfDenomina_4 = d4;
    }
    void SetUp() override { selectEmployee(mem); }
    void employee(std::int32_t seniority) { h.data.emp().F_ANTIGUEDAD = dayToPacked(seniority); }
    // A new pass for an employee of this seniority: the start of the
    // period and the moved flag as the driver resets them.
    void recalculate(std::int32_t seniority) {
        c.LOC_MOVDEN = 0;
        // A late joiner moves F_I to the seniority date. Without this reset the next employee
        // would be measured from that date and not from the period start.
        c.F_I = c.LOC_F_INI;
        employee(seniority);
        calculaDenominadores(c, h);
    }
};

struct ConfiguredCase {
    std::int32_t d1, d2, d4;
    double denom1, denom2, denom4;
};

TEST_F(DenominatorsTest, ConfiguredValuesAndTheirFallbacks) {
    // Denom_2 takes Denom_1 when PrfDenomina_2 is 0 or less. Denom_4 first takes PrfDenomina_2 and
    // then, if that is not above 0 either, Denom_1: with 13, -3, 0 it passes through -3 and ends
    // at 13.
    const ConfiguredCase cases[] = {
        {13, 0, 0, 13, 13, 13},
        {13, 7, 0, 13, 7, 7},  // Denom_4 falls to PrfDenomina_2, not Denom_1
        {13, 7, 5, 13, 7, 5},
        {13, -3, 0, 13, 13, 13},  // a negative PrfDenomina_2 reaches the fallbacks
        {13, 0, -2, 13, 13, 13},
        {0, 0, 0, 0, 0, 0},  // a zero Denom_1 stays zero
    };
    // Seniority before the period start keeps the proportional step out, so F_I does not move and
    // the loop needs no reset.
    employee(day(2020, 5, 1));
    for (const ConfiguredCase& k : cases) {
        configure(k.d1, k.d2, 0, k.d4);
        calculaDenominadores(c, h);
        SCOPED_TRACE(::testing::Message() << "PrfDenomina " << k.d1 << " " << k.d2 << " " << k.d4);
        EXPECT_DOUBLE_EQ(c.Denom_1, k.denom1);
        EXPECT_DOUBLE_EQ(c.Denom_2, k.denom2);
        EXPECT_DOUBLE_EQ(c.Denom_4, k.denom4);
    }
}

struct SeniorityCase {
    const char* name;
    std::int32_t seniority;  // 0: empty
    const char* calendar;
    std::uint8_t moved;  // LOC:MOVDEN
    std::int32_t start;  // F_I after the operation
    std::int32_t days;   // DIASDEN1, 2 and 4
    double denom1, denom2;
    const char* formatted;  // FmtDenom_1
};

TEST_F(DenominatorsTest, OnlyAnEmployeeWhoJoinedAfterThePeriodStartIsProportional) {
    // 2 January to 30 June counts 29 days for January and five months of 30, which is 179; divided
    // by 30 it gives 5.97 for both denominators, whatever their configured values. The J calendar
    // counts 180 real days and takes that share of each: 180 * 13 / 365 = 6.41 and 180 * 12 / 365
    // = 5.92.
    const SeniorityCase cases[] = {
        {"joined on the period start", day(2026, 1, 1), "N", 0, day(2026, 1, 1), 360, 13, 12,
         "  13.00"},
        {"joined earlier", day(2019, 3, 4), "N", 0, day(2026, 1, 1), 360, 13, 12, "  13.00"},
        {"no seniority date", 0, "N", 0, day(2026, 1, 1), 360, 13, 12, "  13.00"},
        {"earlier, J calendar", day(2019, 3, 4), "J", 0, day(2026, 1, 1), 365, 13, 12, "  13.00"},
        {"earlier, j calendar", day(2019, 3, 4), "j", 0, day(2026, 1, 1), 365, 13, 12, "  13.00"},
        // 2 January to 30 June: 179 days, in months under the default mode.
        {"one day after the start", day(2026, 1, 2), "N", 1, day(2026, 1, 2), 179, 179.0 / 30,
         179.0 / 30, "   5.97"},
        {"one day after, J calendar", day(2026, 1, 2), "J", 1, day(2026, 1, 2), 180,
         180.0 * 13 / 365, 180.0 * 12 / 365, "   6.41"},
    };
    for (const SeniorityCase& k : cases) {
        c.Prf_TipCld = k.calendar;
        recalculate(k.seniority);
        SCOPED_TRACE(k.name);
        EXPECT_EQ(c.LOC_MOVDEN, k.moved);
        EXPECT_EQ(c.F_I, k.start);
        EXPECT_EQ(c.DIASDEN1, k.days);
        EXPECT_EQ(c.DIASDEN2, k.days);
        EXPECT_EQ(c.DIASDEN4, k.days);
        EXPECT_DOUBLE_EQ(c.Denom_1, k.denom1);
        EXPECT_DOUBLE_EQ(c.Denom_2, k.denom2);
        EXPECT_DOUBLE_EQ(c.Denom_4, k.denom2);  // PrfDenomina_4 = 0 takes PrfDenomina_2
        EXPECT_EQ(c.FmtDenom_1.text(), k.formatted);
    }
}

// Denombase11 and Denombase21 are the months before and after the cut-off, days / 30. Denom11 is
// Denombase11 * Denom_1 / 12 and Denom12 the rest of Denom_1; Denom21 is Denombase21 * Denom_1 /
// 12 and Denom22 the rest of Denom_2.
struct CutOffCase {
    const char* name;
    std::int32_t seniority;
    std::int32_t periodEnd;
    const char* keepWhole;  // RetSinDivDen
    double denom11, denom12, denom21, denom22, base11, base21;
};

// The year 2026 with 13 and 12 as denominators, cut off on 30 June.
TEST_F(DenominatorsTest, SubPeriodsAroundTheCutOff) {
    // For the halves, 6 * 13 / 12 = 6.5 leaves 13 - 6.5 = 6.5 and 12 - 6.5 = 5.5. For the hire on
    // 1 August the first part is held at 0 instead of -1 * 5 / 12, so Denom12 keeps all 5, while
    // the second part still counts six months from the cut-off and not from the hire: 6 * 5 / 12 =
    // 2.5.
    const CutOffCase cases[] = {
        // 180 days before the cut-off and 180 after it (to 30 December).
        {"halves", day(2020, 1, 1), day(2026, 12, 30), "N", 6.5, 6.5, 6.5, 5.5, 6, 6},
        // To 31 December the second part counts 181 days: no day is capped.
        {"second part uncapped", day(2020, 1, 1), day(2026, 12, 31), "N", 6.5, 6.5,
         181.0 / 30 * 13 / 12, 12 - 181.0 / 30 * 13 / 12, 6, 181.0 / 30},
        {"s keeps the whole denominators", day(2020, 1, 1), day(2026, 12, 30), "s", 13, 13, 12, 12,
         6, 6},
        // Hired 1 August: Denom_1 and Denom_2 become 5 months (150 days);
        // the first part counts -30 days, so it carries nothing.
        {"hired after the cut-off", day(2026, 8, 1), day(2026, 12, 30), "N", 0, 5, 2.5, 2.5, -1, 6},
    };
    for (const CutOffCase& k : cases) {
        c.LOC_F_FIN = k.periodEnd;
        c.PrfFechaCorte = day(2026, 6, 30);
        c.RetSinDivDen = k.keepWhole;
        recalculate(k.seniority);
        SCOPED_TRACE(k.name);
        EXPECT_DOUBLE_EQ(c.Denom11, k.denom11);
        EXPECT_DOUBLE_EQ(c.Denom12, k.denom12);
        EXPECT_DOUBLE_EQ(c.Denom21, k.denom21);
        EXPECT_DOUBLE_EQ(c.Denom22, k.denom22);
        EXPECT_DOUBLE_EQ(c.Denombase11, k.base11);
        EXPECT_DOUBLE_EQ(c.Denombase21, k.base21);
    }
}

TEST_F(DenominatorsTest, WithoutACutOffTheSubPeriodFieldsKeepTheirValues) {
    employee(day(2020, 1, 1));
    // A cut-off of 0 or below means there is none. The marker values 99, 98 and 97 show that the
    // split does not even clear its fields, so after such a pass they still hold whatever was
    // there before.
    for (std::int32_t cutOff : {0, -5}) {
        c.PrfFechaCorte = cutOff;
        c.Denom11 = c.Denom12 = c.Denom21 = c.Denom22 = 99;
        c.Meses = c.Denombase11 = c.Denombase21 = 98;
        c.DIAS = 97;
        calculaDenominadores(c, h);
        EXPECT_EQ(c.Denom11, 99);
        EXPECT_EQ(c.Denom12, 99);
        EXPECT_EQ(c.Denom21, 99);
        EXPECT_EQ(c.Denom22, 99);
        EXPECT_EQ(c.Meses, 98);
        EXPECT_EQ(c.Denombase11, 98);
        EXPECT_EQ(c.Denombase21, 98);
        EXPECT_EQ(c.DIAS, 97);
    }
}

// Absences are reviewed after the proportional step, against the
// employee's own day count, and the cut-off parts come from the reduced
// denominators.
TEST_F(DenominatorsTest, AbsencesReduceTheProportionalDenominatorsBeforeTheSplit) {
    c.LOC_F_FIN = day(2026, 12, 31);
    c.PrfFechaCorte = day(2026, 11, 30);
    reviewAbsences(mem, c);
    // The absence lies after the hire on 1 October, because days before F_I, which moves to that
    // date, are not counted.
    absent(mem, 9, "M", day(2026, 11, 10));
    employee(day(2026, 10, 1));  // 90 days to 31 December: 3 months
    calculaDenominadores(c, h);
    EXPECT_EQ(c.DIASDEN1, 90);
    // 9 of the 90 days remove a tenth. Measured against a full 360 days the result would be 3 *
    // 351 / 360 = 2.925.
    EXPECT_DOUBLE_EQ(c.Denom_1, 2.7);  // 90 % of 3
    EXPECT_DOUBLE_EQ(c.Denom_2, 2.7);
    EXPECT_DOUBLE_EQ(c.Denom_4, 2.7);
    EXPECT_EQ(c.FmtDenom_1.text(), "   2.70");
    // 1 October to 30 November: 60 days, 2 months of the reduced 2.7.
    EXPECT_DOUBLE_EQ(c.Denom11, 2 * 2.7 / 12);
    // 2 * 2.7 / 12 = 0.45 goes to the first part and the other 2.25 to the second; the unreduced 3
    // would give 0.5 and 2.5.
    EXPECT_DOUBLE_EQ(c.Denom12, 2.7 - 2 * 2.7 / 12);
}

TEST_F(DenominatorsTest, TracesAFullPassOfAnEmployeeWhoJoinedDuringThePeriod) {
    c.RetDebug = 1;
    c.LOC_F_FIN = day(2026, 12, 30);
    c.PrfFechaCorte = day(2026, 6, 30);
    c.Prf_TipCld = " ";
    c.PrfDen1Prop = "P";
    c.RteAgrup_Cpt_Au = "AU";
    employee(day(2026, 4, 1));
    calculaDenominadores(c, h);
    EXPECT_EQ(mem.traceLines,
              goldenLines("tests/calc/periods/golden/"
                          "TracesAFullPassOfAnEmployeeWhoJoinedDuringThePeriod.trace"));
}

TEST_F(DenominatorsTest, TracesTheWholeDenominatorsKeptForBothSubPeriods) {
    c.RetDebug = 1;
    c.LOC_F_FIN = day(2026, 12, 30);
    c.PrfFechaCorte = day(2026, 6, 30);
    c.RetSinDivDen = "S";
    employee(day(2020, 1, 1));
    calculaDenominadores(c, h);
    // The last six lines belong to the split and the closing summary. They show the divided parts
    // first, 6.5 and 6.5, then 6.5 and 5.5, and the whole 13 and 12 that S puts in their place.
    const std::vector<std::string> tail(mem.traceLines.end() - 6, mem.traceLines.end());
    testing::expectTraceValues(tail, {{"Meses$",
                                       {{"Meses$", 6},
                                        {"DIAS$", 180},
                                        {"PrfFechaCorte", "30.06.2026"},
                                        {"f_I$", "01.01.2026"},
                                        {"Denom_1$", 13},
                                        {"Denom11$", 6.5},
                                        {"Denom12$", 6.5}}},
                                      {"RetSinDivDen",
                                       {{"RetSinDivDen", "S"}, {"Denom11$", 13}, {"Denom12$", 13}}},
                                      {"Meses$",
                                       {{"Meses$", 6},
                                        {"DIAS$", 180},
                                        {"PrfFechaCorte", "30.06.2026"},
                                        {"f_I$", "01.01.2026"},
                                        {"Denom_1$", 13},
                                        {"Denom21$", 6.5},
                                        {"Denom_2$", 12},
                                        {"Denom22$", 5.5}}},
                                      {"RetSinDivDen",
                                       {{"RetSinDivDen", "S"}, {"Denom21$", 12}, {"Denom22$", 12}}},
                                      {"RetSinDivDen",
                                       {{"RetSinDivDen", "S"}, {"Denom11$", 13}, {"Denom12$", 13}}},
                                      {"DENOM_1$",
                                       {{"DENOM_1$", 13},
                                        {"DENOM_2$", 12},
                                        {"Denom11$", 13},
                                        {"Denom12$", 13},
                                        {"Denom21$", 12},
                                        {"Denom22$", 12},
                                        {"RetSinDivDen", "S"},
                                        {"Denombase11$", 6},
                                        {"Denombase21$", 6}}}});
}

TEST_F(DenominatorsTest, WritesNothingWhileTracingIsOff) {
    c.PrfFechaCorte = day(2026, 3, 31);
    reviewAbsences(mem, c);
    // Joined after the start, with the review on and a cut-off set, the employee goes through the
    // proportional step, the review and the split, and none of them may write a line.
    employee(day(2026, 2, 1));
    calculaDenominadores(c, h);
    EXPECT_TRUE(mem.traceLines.empty());
}

TEST_F(DenominatorsTest, DatesFarOutOfRangeDoNotFail) {
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    const std::int32_t bottom = std::numeric_limits<std::int32_t>::min();
    c.RetDebug = 1;
    employee(day(2026, 2, 1));
    for (std::int32_t edge : {top, bottom, 0, -1}) {
        c.LOC_F_INI = edge;
        c.LOC_F_FIN = bottom;
        c.PrfFechaCorte = top;
        // 1e300 fits no 32-bit day number, and converting such a double straight to an integer is
        // undefined in C++. The two passes pair a start far in the future with the earliest end,
        // and the reverse.
        c.F_I = 1e300;
        calculaDenominadores(c, h);
        c.LOC_F_FIN = top;
        c.F_I = -1e300;
        calculaDenominadores(c, h);
    }
    EXPECT_FALSE(mem.traceLines.empty());
}

}  // namespace
}  // namespace kolt3
