/*
 * Exercises RevisaAusencias, which asks the host for the days an employee was absent and cuts
 * Denom_1, Denom_2 and Denom_4 by the share those days have in DIASDEN1, DIASDEN2 and DIASDEN4. A
 * test changes the prepared context c or the buffers in h.data, registers absences in the
 * in-memory host mem, runs the review and then reads the context, the recorded host calls and the
 * trace lines. The review rewrites the denominators in place, so a second run in the same context
 * starts from reduced values unless denominators() sets them again.
 */
#include "calc/periods/absences.h"

#include <gtest/gtest.h>

#include "tests/calc/periods/periods_fixture.h"
#include "tests/support/golden_lines.h"
#include "tests/support/trace_values.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;

void denominators(CalcContext& c, std::int32_t days1, double d1, std::int32_t days2, double d2,
                  std::int32_t days4, double d4) {
    c.DIASDEN1 = days1;
    c.Denom_1 = d1;
    c.DIASDEN2 = days2;
    c.Denom_2 = d2;
    c.DIASDEN4 = days4;
    c.Denom_4 = d4;
}

// Employee 1001 of payroll type Q1 over the first half of 2026, with the
// review on and absences of grouping AU (concepts INC and VAC).
void reviewedEmployee(CalcFixture& b) {
    selectEmployee(b.mem);
    reviewAbsences(b.mem, b.c);
    b.c.F_I = day(2026, 1, 1);
    b.c.LOC_F_FIN = day(2026, 6, 30);
    // With 360 days in each count, 30 days of absence take a twelfth: 13 becomes 11.9167, 12
    // becomes 11 and 9 becomes 8.25.
    denominators(b.c, 360, 13, 360, 12, 360, 9);
}

class AbsencesTest : public CalcTest {
protected:
    void SetUp() override { reviewedEmployee(*this); }
    int revapeCalls() const { return callsOf(mem, "O_REVAPE"); }
};

// One row fills all three pairs alike. The expected result is denominator * (days - absent) /
// days, with 360 in place of a count of 0 or less and no reduction for negative absence.
struct RatioCase {
    const char* name;
    std::int32_t days;   // DIASDEN1, 2 and 4 before the review
    double denominator;  // Denom_1, 2 and 4 before the review
    double absent;       // days the host returns
    std::int32_t daysAfter;
    double expected;
};

TEST_F(AbsencesTest, DenominatorsShrinkByTheShareOfDaysAbsent) {
    // A late joiner's 3 over 90 days loses 9 days: 3 * 81 / 90 = 2.7. The result has no floor: 400
    // days out of 360 give 13 * -40 / 360, about -1.44.
    const RatioCase cases[] = {
        {"30 days of a 360-day year", 360, 13, 30, 360, 13.0 * 330 / 360},
        {"no absence", 360, 13, 0, 360, 13},
        {"negative days are none", 360, 13, -5, 360, 13},
        {"absent the whole count", 360, 13, 360, 360, 0},
        {"absent beyond the count", 360, 13, 400, 360, 13.0 * -40 / 360},
        {"own day count of a late joiner", 90, 3, 9, 90, 2.7},
        {"zero day count stands for 360", 0, 13, 30, 360, 13.0 * 330 / 360},
        {"negative day count stands for 360", -4, 13, 30, 360, 13.0 * 330 / 360},
        {"365-day year", 365, 13, 73, 365, 10.4},
    };
    for (const RatioCase& k : cases) {
        CalcFixture run;  // each case its own absence
        reviewedEmployee(run);
        absent(run.mem, k.absent);
        denominators(run.c, k.days, k.denominator, k.days, k.denominator, k.days, k.denominator);
        RevisaAusencias(run.c, run.h);
        SCOPED_TRACE(k.name);
        EXPECT_DOUBLE_EQ(run.c.wDiaAus, k.absent);
        // A count of 0 or -4 is written back as 360, so the context holds the count that was
        // really used.
        EXPECT_EQ(run.c.DIASDEN1, k.daysAfter);
        EXPECT_EQ(run.c.DIASDEN2, k.daysAfter);
        EXPECT_EQ(run.c.DIASDEN4, k.daysAfter);
        EXPECT_DOUBLE_EQ(run.c.Denom_1, k.expected);
        EXPECT_DOUBLE_EQ(run.c.Denom_2, k.expected);
        EXPECT_DOUBLE_EQ(run.c.Denom_4, k.expected);
    }
}

TEST_F(AbsencesTest, EachDenominatorUsesItsOwnDayCount) {
    // The same 30 days weigh differently: 30 of 90 leave 3 * 60 / 90 = 2, and 30 of 180 leave 6 *
    // 150 / 180 = 5.
    denominators(c, 360, 13, 90, 3, 180, 6);
    absent(mem, 30);
    RevisaAusencias(c, h);
    EXPECT_DOUBLE_EQ(c.Denom_1, 13.0 * 330 / 360);
    EXPECT_DOUBLE_EQ(c.Denom_2, 2.0);
    EXPECT_DOUBLE_EQ(c.Denom_4, 5.0);
}

TEST_F(AbsencesTest, TheSwitchDecidesWhetherTheHostIsAsked) {
    struct {
        const char* value;
        bool reviewed;
    } const cases[] = {{"A", true}, {"a", true}, {"N", false}, {" ", false}};
    absent(mem, 30);
    for (const auto& k : cases) {
        // The call log is emptied and the denominators set anew on each round; otherwise calls
        // would add up and 12 would already be 11 from the round before.
        mem.calls.clear();
        c.RetSemPm1Ps3 = k.value;
        // DiaAus is a separate field from wDiaAus and is cleared even when the switch keeps the
        // host from being asked.
        c.DiaAus = 5;
        denominators(c, 360, 12, 360, 12, 360, 12);
        RevisaAusencias(c, h);
        SCOPED_TRACE(k.value);
        EXPECT_EQ(revapeCalls(), k.reviewed ? 1 : 0);
        EXPECT_DOUBLE_EQ(c.Denom_1, k.reviewed ? 11 : 12);
        EXPECT_EQ(c.DiaAus, 0);
    }
}

TEST_F(AbsencesTest, TheHostGetsTheGroupingTheTruncatedStartTheEndTheTypeAndTheFlag) {
    c.F_I = day(2026, 2, 1) + 0.75;
    c.RetTipAu = "";
    absent(mem, 10, "M", day(2026, 1, 15));  // before F_I: not counted
    absent(mem, 4, "M", day(2026, 2, 1));
    absent(mem, 7, "V", day(2026, 3, 1));  // another type
    RevisaAusencias(c, h);
    ASSERT_EQ(revapeCalls(), 1);
    const host::memory::Call& call = mem.calls.back();
    // Texts go out padded to four characters and the start without its fraction of a day. The
    // blank type was replaced by M before the call, and the last argument is 0 while RetDebug is
    // off.
    EXPECT_EQ(call.args, (std::vector<std::string>{"AU  ", std::to_string(day(2026, 2, 1)),
                                                   std::to_string(day(2026, 6, 30)), "M   ", "0"}));
    EXPECT_EQ(c.RetTipAu.str(), "M   ");
    EXPECT_DOUBLE_EQ(c.wDiaAus, 4);
}

TEST_F(AbsencesTest, AGivenAbsenceTypeIsKept) {
    c.RetTipAu = "V";
    absent(mem, 4, "M");
    absent(mem, 7, "V");
    RevisaAusencias(c, h);
    EXPECT_EQ(c.RetTipAu.str(), "V   ");
    EXPECT_DOUBLE_EQ(c.wDiaAus, 7);
}

TEST_F(AbsencesTest, ABlankGroupingIsPassedOnAndCountsNothing) {
    c.RteAgrup_Cpt_Au = "";
    absent(mem, 30);
    RevisaAusencias(c, h);
    ASSERT_EQ(revapeCalls(), 1);
    EXPECT_EQ(mem.calls.back().args[0], "    ");
    EXPECT_DOUBLE_EQ(c.Denom_1, 13);
}

TEST_F(AbsencesTest, APayrollTypeWithoutRecordLeavesTheDenominatorsWithALogLine) {
    // No payroll type ZZ is registered. The lines logged here do not depend on RetDebug, and the
    // second run logs again because a failed lookup is not remembered.
    h.data.emp().TIPO_NOMINA = "ZZ";
    absent(mem, 30);
    for (int employee = 0; employee < 2; ++employee) RevisaAusencias(c, h);
    expectTraceValues(mem.traceLines,
                      {{"Empleado", {{"Definida", 1001}}}, {"Empleado", {{"Definida", 1001}}}});
    EXPECT_EQ(revapeCalls(), 0);
    EXPECT_FALSE(c.tnmLoaded);
    EXPECT_DOUBLE_EQ(c.Denom_1, 13);
    EXPECT_DOUBLE_EQ(c.Denom_2, 12);
    EXPECT_DOUBLE_EQ(c.Denom_4, 9);
    EXPECT_EQ(mem.traceLines,
              goldenLines("tests/calc/periods/golden/PayrollTypeWithoutRecord.trace"));
}

TEST_F(AbsencesTest, ThePayrollTypeIsLookedUpOnlyWhenItChanges) {
    absent(mem, 30);
    RevisaAusencias(c, h);
    EXPECT_TRUE(c.tnmLoaded);
    EXPECT_EQ(c.tnmLoadedType, "Q1");
    EXPECT_EQ(h.data.tnm().TIPO_NOMINA, "Q1");

    // The buffer is trusted for the type it holds, record or not.
    c.tnmLoadedType = "ZZ";
    // No ZZ record exists, so a real lookup would log a line; the empty trace shows that a
    // matching tnmLoadedType was enough to skip it.
    h.data.emp().TIPO_NOMINA = "ZZ";
    RevisaAusencias(c, h);
    EXPECT_TRUE(mem.traceLines.empty());
    EXPECT_EQ(revapeCalls(), 2);

    // A failed lookup empties the buffer, so the next employee looks again.
    h.data.emp().TIPO_NOMINA = "XX";
    RevisaAusencias(c, h);
    EXPECT_FALSE(c.tnmLoaded);
    h.data.emp().TIPO_NOMINA = "XX";
    RevisaAusencias(c, h);
    // Both XX runs log a line and stop before the host is asked, so the count of O_REVAPE calls
    // stays at 2.
    EXPECT_EQ(mem.traceLines.size(), 2u);
    EXPECT_EQ(revapeCalls(), 2);
}

TEST_F(AbsencesTest, ThePayrollTypeKeyIsCutToFourCharacters) {
    mem.addPayrollType("Q1LO", "Larga");
    h.data.emp().TIPO_NOMINA = "Q1LONG";
    RevisaAusencias(c, h);
    EXPECT_TRUE(mem.traceLines.empty());
    EXPECT_EQ(c.tnmLoadedType, "Q1LO");
    EXPECT_EQ(revapeCalls(), 1);
}

TEST_F(AbsencesTest, TracesAFullReview) {
    c.RetDebug = 1;
    absent(mem, 30);
    RevisaAusencias(c, h);
    // The first line is written before the blank type becomes M, the second after it. Each
    // denominator then has a line with its old value and one with the new.
    expectTraceValues(mem.traceLines,
                      {{"RevisaAusencias",
                        {{"RetSemPm1Ps3", "A"}, {"RetTipAu", ""}, {"RteAgrup_Cpt_Au", "AU"}}},
                       {"wDiaAus$",
                        {{"wDiaAus$", 30},
                         {"RetTipAu", "M"},
                         {"RteAgrup_Cpt_Au", "AU"},
                         {"F_I$", "01.01.2026"},
                         {"LOC:F_FIN", "30.06.2026"}}},
                       {"wDiaAus$", {{"wDiaAus$", 30}, {"Denom_1$", 13}, {"DIASDEN1", 360}}},
                       {"Nuevo", {{"Denom_1$", 11.916666666666666}}},
                       {"wDiaAus$", {{"wDiaAus$", 30}, {"Denom_2$", 12}, {"DIASDEN2", 360}}},
                       {"Nuevo", {{"Denom_2$", 11}}},
                       {"wDiaAus$", {{"wDiaAus$", 30}, {"Denom_4$", 9}, {"DIASDEN4", 360}}},
                       {"Nuevo", {{"Denom_4$", 8.25}}}});
    EXPECT_EQ(mem.calls.back().args.back(), "1");
    EXPECT_EQ(mem.traceLines, goldenLines("tests/calc/periods/golden/TracesAFullReview.trace"));
}

TEST_F(AbsencesTest, TracesNoReductionWithoutAbsences) {
    c.RetDebug = 1;
    RevisaAusencias(c, h);
    expectTraceValues(mem.traceLines,
                      {{"RevisaAusencias",
                        {{"RetSemPm1Ps3", "A"}, {"RetTipAu", ""}, {"RteAgrup_Cpt_Au", "AU"}}},
                       {"wDiaAus$",
                        {{"wDiaAus$", 0},
                         {"RetTipAu", "M"},
                         {"RteAgrup_Cpt_Au", "AU"},
                         {"F_I$", "01.01.2026"},
                         {"LOC:F_FIN", "30.06.2026"}}}});
}

TEST_F(AbsencesTest, WritesNothingWhileTracingIsOff) {
    absent(mem, 30);
    RevisaAusencias(c, h);
    // Proves that the reduction took place, so the empty trace is not due to a skipped review.
    EXPECT_DOUBLE_EQ(c.Denom_1, 13.0 * 330 / 360);
    EXPECT_TRUE(mem.traceLines.empty());
}

}  // namespace
}  // namespace kolt3
