/*
 * Checks two health calculations on a memory host. calculaDeducSL totals a grouping over the
 * period, divides by Denom_2 and, given a cut-off date, does the same for the days up to it and
 * after it. DED_SAL settles a date window from parameters and the seniority date, totals the
 * grouping over it, revises Denom_3, divides by it and can store the monthly amount as an employee
 * variable. Tables cover dates and amounts. The scenario functions are run by the shared trace
 * checks, which call setUpRun first, so a scenario sets only what it needs beyond that.
 */
#include "calc/deductions/health_deductions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/text.h"
#include "tests/calc/deductions/deductions_fixture.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;

// Health contributions on the 15th of each month, each month a power of two
// so that a window total tells which months it covered: December 2025 128,
// January 1 ... June 32, July 64.
void monthlyHealth(host::memory::MemoryHost& mem) {
    mem.addGrouping("SAL", "S01");
    mem.addHistory(kEmployee, "S01", day(2025, 12, 15), 128);
    // The entries run one month past the period, so a window whose end was moved to July can be
    // told apart: 10 June to 31 July totals 32 + 64 = 96.
    for (int m = 1; m <= 7; ++m) mem.addHistory(kEmployee, "S01", day(2026, m, 15), 1 << (m - 1));
}

// The period review: 1200 in the period, 600 in each sub-period.
void reviewHistory(host::memory::MemoryHost& mem) {
    mem.addGrouping("SAL", "S01");
    mem.addGrouping("NEG", "S02");
    // Both entries fall on the first day of a range, the period's and the second sub-period's, so
    // a total that left out its start day would miss 600.
    mem.addHistory(kEmployee, "S01", day(2026, 1, 1), 600);
    mem.addHistory(kEmployee, "S01", day(2026, 4, 1), 600);
    mem.addHistory(kEmployee, "S02", day(2026, 4, 1), -10);
}

// ---- calculaDeducSL -------------------------------------------------------

// The review of that history; unless a test says otherwise the period is
// split at 31 March with 3 months on each side.
struct Review {
    const char* grouping = "SAL";  // "PrfAgr_Ded_Sl"
    // Last day of the first sub-period; the second starts the day after. 0 means that the period
    // is not split.
    std::int32_t cutOff = day(2026, 3, 31);
    // denom2 divides all three totals. denom21 and denom22 do not divide; a 0 leaves out their
    // sub-period. With 3 and 3 each half still gives 600 / 6 = 100, not 200.
    double denom2 = 6, denom21 = 3, denom22 = 3;
};

// setUpRun must have run before, since the concept and the period dates come from there. The
// calculation is the last step, so later changes to the context have no effect on it.
void review(host::memory::MemoryHost& mem, CalcContext& c, const Review& r) {
    reviewHistory(mem);
    mem.setParam(kConcept, "PrfAgr_Ded_Sl", r.grouping);
    c.PrfFechaCorte = r.cutOff;
    c.Denom_2 = r.denom2;
    c.Denom21 = r.denom21;
    c.Denom22 = r.denom22;
    calculaDeducSL(c, mem.host());
}

// Gives the default review the signature of a Scenario, so the traced, untraced and wording checks
// share one set-up.
void reviewPass(host::memory::MemoryHost& mem, CalcContext& c) { review(mem, c, {}); }

// The period gives 1200 / 6 = 200 and each half 600 / 6 = 100, so the halves add up to the whole.
// The sub-period lines show a total before division, and the last line shows both amounts after
// it.
TEST(HealthReview, FullTracedPass) {
    expectTrace(reviewPass,
                {{},
                 {"calculaDeducSL",
                  {{"PrfAgr_Ded_SL", "SAL"}, {"entre el", "01.01.2026"}, {"y el", "30.06.2026"}}},
                 {"calculaDeduc",
                  {{"Salud", 1200},
                   {"Agrupacion", "SAL"},
                   {"entre el", "01.01.2026"},
                   {"y el", "30.06.2026"}}},
                 {"Antes", {{"Salud", 1200}, {"divisor", 6}, {"RteBaseMes", "MES"}}},
                 {"Despues", {{"Salud", 200}, {"divisor", 6}, {"RteBaseMes", "MES"}}},
                 {"wDed11$",
                  {{"wDed11$", 600},
                   {"Agrupacion", "SAL"},
                   {"entre el", "01.01.2026"},
                   {"y el", "31.03.2026"},
                   {"Denom21$", 3},
                   {"divisor", 6}}},
                 {"wDed12$",
                  {{"wDed12$", 600},
                   {"Agrupacion", "SAL"},
                   {"entre el", "01.04.2026"},
                   {"y el", "30.06.2026"},
                   {"Denom22$", 3},
                   {"divisor", 6}}},
                 {"wDed11$", {{"wDed11$", 100}, {"wDed12$", 100}}}});
    expectUntracedLines(reviewPass, {});
}

// split chooses between a cut-off of 31 March and none; the last three members are the expected
// monthly amounts.
struct ReviewCase {
    const char* name;
    const char* grouping;  // "PrfAgr_Ded_Sl"
    bool split;
    double denom2, denom21, denom22;
    double wDed, wDed11, wDed12;
};

TEST(HealthReview, FullTracedPassWording) {
    expectGoldenTrace(reviewPass, "tests/calc/deductions/golden/HealthReviewFullPass.trace");
}

// A negative total gives 0 in all three amounts, as the NEG row with -10 shows. A negative divisor
// does not: 1200 / -4 = -300 is kept.
TEST(HealthReview, MonthlyAmountsUseTheWholePeriodDenominator) {
    const ReviewCase cases[] = {
        {"no split", "SAL", false, 6, 3, 3, 200, 0, 0},
        {"split", "SAL", true, 6, 3, 3, 200, 100, 100},
        {"split, no first sub-period", "SAL", true, 6, 0, 3, 200, 0, 100},
        {"split, no second sub-period", "SAL", true, 6, 3, 0, 200, 100, 0},
        {"negative total", "NEG", true, 6, 3, 3, 0, 0, 0},
        {"blank grouping", "", true, 6, 3, 3, 0, 0, 0},
        {"a negative Denom_2 is divided as written", "SAL", false, -4, 0, 0, -300, 0, 0},
    };
    for (const ReviewCase& k : cases) {
        host::memory::MemoryHost mem;
        CalcContext c;
        setUpRun(mem, c);
        // Left-over values that no row expects, so a result of 0 proves that the sub-period
        // amounts are cleared even without a split or a grouping.
        c.wDed11 = c.wDed12 = 99;
        const std::int32_t cutOff = k.split ? day(2026, 3, 31) : 0;
        review(mem, c, {k.grouping, cutOff, k.denom2, k.denom21, k.denom22});
        EXPECT_DOUBLE_EQ(c.wDed, k.wDed) << k.name;
        EXPECT_DOUBLE_EQ(c.wDed11, k.wDed11) << k.name;
        EXPECT_DOUBLE_EQ(c.wDed12, k.wDed12) << k.name;
        EXPECT_EQ(c.ERR, 0) << k.name;
    }
}

// A cut-off on the last day number has no day after it: the second
// sub-period is an empty range (its first day, beyond any date, shows as
// blanks), not one wrapped round to the earliest day.
void reviewLastDayCutOff(host::memory::MemoryHost& mem, CalcContext& c) {
    // denom21 0 leaves out the first sub-period, while denom22 stays 3 so that the second is still
    // totalled. Had its start wrapped to the lowest day number, the range would take in both
    // entries and give 1200 / 6 = 200.
    review(mem, c, {.cutOff = std::numeric_limits<std::int32_t>::max(), .denom21 = 0});
    EXPECT_DOUBLE_EQ(c.wDed12, 0);
}

TEST(HealthReview, CutOffOnTheLastDayNumberLeavesTheSecondSubPeriodEmpty) {
    expectTrace(reviewLastDayCutOff,
                {{},
                 {"calculaDeducSL",
                  {{"PrfAgr_Ded_SL", "SAL"}, {"entre el", "01.01.2026"}, {"y el", "30.06.2026"}}},
                 {"calculaDeduc",
                  {{"Salud", 1200},
                   {"Agrupacion", "SAL"},
                   {"entre el", "01.01.2026"},
                   {"y el", "30.06.2026"}}},
                 {"Antes", {{"Salud", 1200}, {"divisor", 6}, {"RteBaseMes", "MES"}}},
                 {"Despues", {{"Salud", 200}, {"divisor", 6}, {"RteBaseMes", "MES"}}},
                 {"wDed12$",
                  {{"wDed12$", 0},
                   {"Agrupacion", "SAL"},
                   {"entre el", ""},
                   {"y el", "30.06.2026"},
                   {"Denom22$", 3},
                   {"divisor", 6}}},
                 {"wDed11$", {{"wDed11$", 0}, {"wDed12$", 0}}}});
}

// Without a grouping the review ends before any total is asked for, so O_SALPRO is not called and
// the calculaDeduc line does not appear.
TEST(HealthReview, BlankGroupingWritesOnlyTheFirstTwoLines) {
    expectTrace(
        [](host::memory::MemoryHost& mem, CalcContext& c) {
            mem.setParam(kConcept, "PrfAgr_Ded_Sl", "");
            calculaDeducSL(c, mem.host());
            EXPECT_EQ(callsOf(mem, "O_SALPRO"), 0);
        },
        {{},
         {"calculaDeducSL",
          {{"PrfAgr_Ded_SL", ""}, {"entre el", "01.01.2026"}, {"y el", "30.06.2026"}}}});
}

// No cut-off, so the division of the period total by Denom_2 is the one that fails.
void reviewZeroDenominator(host::memory::MemoryHost& mem, CalcContext& c) {
    review(mem, c, {.cutOff = 0, .denom2 = 0});
    EXPECT_EQ(c.ERR, 2);
}

// The run stops between the Antes and Despues lines: the 1200 has been read but is not divided.
// The line naming Denom_2 is written with tracing off too.
TEST(HealthReview, ZeroDenominatorStopsTheEmployee) {
    expectTrace(reviewZeroDenominator,
                {{},
                 {"calculaDeducSL",
                  {{"PrfAgr_Ded_SL", "SAL"}, {"entre el", "01.01.2026"}, {"y el", "30.06.2026"}}},
                 {"calculaDeduc",
                  {{"Salud", 1200},
                   {"Agrupacion", "SAL"},
                   {"entre el", "01.01.2026"},
                   {"y el", "30.06.2026"}}},
                 {"Antes", {{"Salud", 1200}, {"divisor", 0}, {"RteBaseMes", "MES"}}},
                 {zeroDivisorLine("Denom_2")}});
    expectUntracedLines(reviewZeroDenominator, {zeroDivisorLine("Denom_2")});
}

// ---- DED_SAL: the health window -------------------------------------------

// Configured health and base denominators of 6 under the 360-day
// calendar; Denom_3 as the previous employee left it.
void healthDenominators(CalcContext& c) {
    c.PrfDenomina_3 = 6;
    c.PrfDenomina_1 = 6;
    c.Denom_1 = 6;
    c.Prf_TipCld = "N";
    // Unlike the configured 6, so a value other than 99 afterwards shows that the denominator was
    // revised.
    c.Denom_3 = 99;
}

class HealthWindowTest : public DeductionTest {
protected:
    // The base class has already run setUpRun here, so the period and the concept are in place
    // before history and parameters are added.
    HealthWindowTest() {
        monthlyHealth(mem);
        healthDenominators(c);
        param("PrfAgrup_Cpt_Sl", "SAL");
        param("Prf:VaribSldObl", "");
    }
    void param(const char* name, const std::string& value) { mem.setParam(kConcept, name, value); }
    void dayParam(const char* name, std::int32_t d) { param(name, std::to_string(d)); }
    // The employee record holds packed dates, while the tests work in day numbers.
    void seniority(std::int32_t d) { mem.emp().F_ANTIGUEDAD = dayToPacked(d); }
};

// Inputs come first, then the window DED_SAL must settle on. fechaini is the start after the
// seniority date was applied and fechainiO the start before it; movdensal is 1 when the two
// differ.
struct WindowCase {
    const char* name;
    std::int32_t start, end;  // "Prf:Fechaini", "Prf:Fechafin"; 0: not defined
    const char* noVerAnt;
    const char* verPerAct;
    std::int32_t newEnd;  // "Prf:FechafinN"; 0: not defined
    std::int32_t seniority;
    std::int32_t fechaini, fechainiO, fechafin;
    std::uint8_t movdensal;
    double total;  // accumulated over the window
};

// The start moves to the seniority date when that is later. With Prf:NoVerAnt S the date must also
// lie before the window end, so seniority on 31 May against an end of 31 May moves nothing.
// Without S the start moves even past the end, which leaves an empty range: 10 June to 31 May
// totals 0. A small s does not count as S for either flag.
TEST_F(HealthWindowTest, WindowBySeniority) {
    const std::int32_t feb1 = day(2026, 2, 1), may31 = day(2026, 5, 31);
    const std::int32_t jan1 = day(2026, 1, 1), jun30 = day(2026, 6, 30);
    const std::int32_t mar10 = day(2026, 3, 10), jun10 = day(2026, 6, 10);
    const std::int32_t jul31 = day(2026, 7, 31), old = day(2015, 3, 1);
    // The totals name the months covered: February to May is 2 + 4 + 8 + 16 = 30, and from 10
    // March it is 4 + 8 + 16 = 28. Prf:VerPerAct S takes the end from Prf:FechafinN when seniority
    // falls after the end, as 10 June does, but not when it falls inside the window, as 10 March
    // does.
    const WindowCase cases[] = {
        {"not set: the reference period", 0, 0, "N", "N", 0, old, jan1, jan1, jun30, 0, 63},
        {"set window", feb1, may31, "N", "N", 0, old, feb1, feb1, may31, 0, 30},
        {"S: seniority inside the window", feb1, may31, "S", "N", 0, mar10, mar10, feb1, may31, 1,
         28},
        {"S: seniority on the window end", feb1, may31, "S", "N", 0, may31, feb1, feb1, may31, 0,
         30},
        {"S: seniority after the window", feb1, may31, "S", "N", 0, jun10, feb1, feb1, may31, 0,
         30},
        {"s is not S: seniority after the window moves the start", feb1, may31, "s", "N", 0, jun10,
         jun10, feb1, may31, 1, 0},
        {"N: seniority after the window moves the start", feb1, may31, "N", "N", 0, jun10, jun10,
         feb1, may31, 1, 0},
        {"VerPerAct S: the end from Prf:FechafinN", feb1, may31, "N", "S", jul31, jun10, jun10,
         feb1, jul31, 1, 96},
        {"VerPerAct s is not S", feb1, may31, "N", "s", jul31, jun10, jun10, feb1, may31, 1, 0},
        {"VerPerAct S, seniority inside the window", feb1, may31, "N", "S", jul31, mar10, mar10,
         feb1, may31, 1, 28},
        {"Prf:FechafinN used as read", feb1, may31, "N", "S", 0, jun10, jun10, feb1, 0, 1, 0},
        {"seniority equal to the start moves nothing", feb1, may31, "N", "N", 0, feb1, feb1, feb1,
         may31, 0, 30},
    };
    // The fixture's host and context carry over between rows, so each pass must set every
    // parameter again, with No for a date that is not defined.
    for (const WindowCase& k : cases) {
        mem.calls.clear();
        c.LOC_MOVDENSAL = 0;  // the driver clears it for every employee
        param("Prf:Fechaini", k.start > 0 ? std::to_string(k.start) : "No");
        param("Prf:Fechafin", k.end > 0 ? std::to_string(k.end) : "No");
        param("Prf:FechafinN", k.newEnd > 0 ? std::to_string(k.newEnd) : "No");
        param("Prf:NoVerAnt", k.noVerAnt);
        param("Prf:VerPerAct", k.verPerAct);
        seniority(k.seniority);
        DED_SAL(c, h);
        EXPECT_EQ(c.Prf_Fechaini, k.fechaini) << k.name;
        EXPECT_EQ(c.Prf_FechainiO, k.fechainiO) << k.name;
        // FechainiReal keeps the start from before the seniority date moved it.
        EXPECT_DOUBLE_EQ(c.FechainiReal, k.fechainiO) << k.name;
        EXPECT_EQ(c.Prf_Fechafin, k.fechafin) << k.name;
        EXPECT_EQ(c.LOC_MOVDENSAL, k.movdensal) << k.name;
        // This field carries over as well. A row that expects 0 follows one that left 30, so an
        // empty window must store its zero.
        EXPECT_DOUBLE_EQ(c.RPT_BASESAL.value(), k.total) << k.name;
    }
}

// Prf:Fechaini is not set here, so the start comes from F_I, and its half day must be dropped from
// both fields.
TEST_F(HealthWindowTest, WindowStartDefaultsToTheWholeDayOfF_I) {
    c.F_I = day(2026, 1, 1) + 0.5;
    DED_SAL(c, h);
    EXPECT_EQ(c.Prf_Fechaini, day(2026, 1, 1));
    EXPECT_DOUBLE_EQ(c.FechainiReal, day(2026, 1, 1));
}

// ---- DED_SAL: the window total and the monthly amount ----------------------

struct AmountCase {
    const char* name;
    const char* grouping;   // "PrfAgrup_Cpt_Sl"
    double total;           // one contribution in the period
    const char* zeroValue;  // "Prf:SldVlrCero"
    // The total divided by the revised denominator of 6, or 0 when the total is not positive.
    double wDedsld;
    // A zero total is listed as blanks. A negative one is listed as it is, although the deduction
    // is 0.
    const char* listed;  // RPT:BASESAL
    bool revised;        // REV_DENOM ran
    const char* stored;  // EMV:VALOR; nullptr: nothing stored
};

// 1200 / 6 = 200, and 1000 / 6 is stored as text with 17 digits. A total that is not positive ends
// the work with nothing revised or stored, unless Prf:SldVlrCero is S or s; then the denominator
// is revised and a 0 is stored. A blank grouping ends it even with S.
TEST_F(HealthWindowTest, TotalMonthlyAmountAndVariable) {
    const AmountCase cases[] = {
        {"positive total", "SAL2", 1200, "N", 200, "      1,200.00", true, "200"},
        {"a third", "SAL2", 1000, "N", 1000.0 / 6, "      1,000.00", true, "166.66666666666666"},
        {"blank grouping", "", 1200, "S", 0, "              ", false, nullptr},
        {"zero total", "SAL2", 0, "N", 0, "              ", false, nullptr},
        {"zero total with S", "SAL2", 0, "S", 0, "              ", true, "0"},
        {"zero total with s", "SAL2", 0, "s", 0, "              ", true, "0"},
        {"negative total", "SAL2", -300, "N", 0, "       -300.00", false, nullptr},
        {"negative total with S", "SAL2", -300, "S", 0, "       -300.00", true, "0"},
    };
    for (const AmountCase& k : cases) {
        // Each row gets its own host and context instead of the fixture's, so a variable stored by
        // one row cannot affect the next.
        host::memory::MemoryHost m;
        CalcContext x;
        setUpRun(m, x);
        healthDenominators(x);
        m.addGrouping("SAL2", "S09");
        if (k.total != 0) m.addHistory(kEmployee, "S09", day(2026, 2, 1), k.total);
        m.setParam(kConcept, "PrfAgrup_Cpt_Sl", k.grouping);
        m.setParam(kConcept, "Prf:VaribSldObl", "SALUD");
        m.setParam(kConcept, "Prf:SldVlrCero", k.zeroValue);
        x.RetSinActEMP = "N";
        // A left-over amount: rows that expect 0 show that DED_SAL clears the field even when it
        // ends early.
        x.wDedsld = 55;
        x.RPT_BASESAL.store(0);  // as the driver leaves it
        DED_SAL(x, m.host());
        EXPECT_DOUBLE_EQ(x.wDedsld, k.wDedsld) << k.name;
        EXPECT_EQ(x.RPT_BASESAL.text(), k.listed) << k.name;
        EXPECT_EQ(x.Denom_3 != 99, k.revised) << k.name;
        EXPECT_EQ(callsOf(m, "O_SALPRO"), k.grouping[0] != '\0' ? 1 : 0) << k.name;
        if (k.stored == nullptr) {
            EXPECT_TRUE(m.emvTable.empty()) << k.name;
        } else {
            // This has to be an ASSERT, because at() below would throw if the entry were missing.
            ASSERT_EQ(m.emvTable.count({kEmployee, "SALUD"}), 1u) << k.name;
            EXPECT_EQ(m.emvTable.at({kEmployee, "SALUD"}).VALOR.str(), k.stored) << k.name;
        }
        EXPECT_EQ(x.ERR, 0) << k.name;
    }
}

// A long-standing employee, the window start not configured: no
// proportional step, Denom_3 is the configured 6.
void healthPass(host::memory::MemoryHost& mem, CalcContext& c) {
    mem.addGrouping("SAL", "S01");
    mem.addHistory(kEmployee, "S01", day(2026, 3, 1), 1200);
    mem.setParam(kConcept, "PrfAgrup_Cpt_Sl", "SAL");
    mem.setParam(kConcept, "Prf:VaribSldObl", "SALUD_OBLIGATORIA");
    // The same day as the period end, so the window does not change; the trace shows this date,
    // while the start that was not set shows as blank.
    mem.setParam(kConcept, "Prf:Fechafin", std::to_string(day(2026, 6, 30)));
    mem.setParam(kConcept, "Prf:NoVerAnt", "N");
    mem.setParam(kConcept, "Prf:SldVlrCero", "N");
    mem.setParam(kConcept, "Prf:VerPerAct", "S");
    // Leaves 99 in Denom_3, which the Antes line must still show before the revision brings in 6.
    healthDenominators(c);
    c.RetSinActEMP = "N";
    DED_SAL(c, mem.host());
}

// others() stands for the lines written while the denominator is revised. expectTrace passes over
// them until one matches Despues, and fails if there were none. ADD and FIN are appended directly,
// so they raise no stop prompt when appends fail.
TEST(HealthTrace, FullPassWithTheVariableAdded) {
    expectTrace(healthPass,
                {{"Para",
                  {{"Empleado", 1001},
                   {"Prf:Fechaini", ""},
                   {"Prf:Fechafin", "30.06.2026"},
                   {"F_I$", "01.01.2026"},
                   {"LOC:F_FIN", "30.06.2026"},
                   {"Prf:VaribSldObl", "SALUD_OBLIGATORIA"},
                   {"Prf:NoVerAnt", "N"},
                   {"Prf:VerPerAct", "S"}}},
                 {"NUEVA",
                  {{"Prf:Fechaini", "01.01.2026"},
                   {"Prf:FechainiO", "01.01.2026"},
                   {"Prf:Fechafin", "30.06.2026"},
                   {"EMP:F_ANTIGUEDAD", "01.03.2015"},
                   {"LOC:MOVDENSAL", 0},
                   {"Prf:VerPerAct", "S"}}},
                 {"PrfAgrup_Cpt_SL",
                  {{"PrfAgrup_Cpt_SL", "SAL"}, {"Prf:VaribSldObl", "SALUD_OBLIGATORIA"}}},
                 {"DED_SAL",
                  {{"wDedsld$", 1200},
                   {"Agrupacion", "SAL"},
                   {"entre el", "01.01.2026"},
                   {"y el", "30.06.2026"}}},
                 {"Antes", {{"wDedsld$", 1200}, {"Denom_3$", 99}, {"RteBaseMes", "MES"}}},
                 others(),
                 {"Despues", {{"wDedsld$", 200}, {"divisor", 6}, {"RteBaseMes", "MES"}}},
                 {"INICIA",
                  {{"Salud", 200},
                   {"Prf:VaribSldObl", "SALUD_OBLIGATORIA"},
                   {"RetSinActEMP", "N"}}},
                 direct(
                     {"ADD",
                      {{"EMPV", kEmployee}, {"SALUD", 200}, {"ERROR", ""}, {"RetSinActEMP", "N"}}}),
                 direct({"FIN",
                         {{"EMPLEADO", kEmployee},
                          {"SALUD", 200},
                          {"Prf:VaribSldObl", "SALUD_OBLIGATORIA"},
                          {"RetSinActEMP", "N"}}})});
    expectUntracedLines(healthPass, {});
}

// The grouping is named but not created and has no history, so the total is 0, and the s in
// Prf:SldVlrCero carries the run past it. A start and end of 0 count as not set, so the window
// falls back to the period dates.
void zeroTotalWithSldVlrCero(host::memory::MemoryHost& mem, CalcContext& c) {
    mem.setParam(kConcept, "PrfAgrup_Cpt_Sl", "SAL");
    mem.setParam(kConcept, "Prf:VaribSldObl", "");
    mem.setParam(kConcept, "Prf:Fechaini", "0");
    mem.setParam(kConcept, "Prf:Fechafin", "0");
    mem.setParam(kConcept, "Prf:NoVerAnt", "");
    mem.setParam(kConcept, "Prf:SldVlrCero", "s");
    mem.setParam(kConcept, "Prf:VerPerAct", "");
    c.PrfDenomina_3 = 6;
    c.Denom_1 = 6;
    DED_SAL(c, mem.host());
}

// Pins the spacing and wording of the zero-total trace, which the value check of the same scenario
// lets pass.
TEST(HealthTrace, ZeroTotalWithSldVlrCeroWording) {
    expectGoldenTrace(zeroTotalWithSldVlrCero,
                      "tests/calc/deductions/golden/HealthZeroTotal.trace");
}

TEST(HealthTrace, FullPassWithTheVariableAddedWording) {
    expectGoldenTrace(healthPass, "tests/calc/deductions/golden/HealthFullPass.trace");
}

// The second DED_SAL line, without values, marks a zero total that is carried on. The trace ends
// at INICIA, without the ADD and FIN lines of the full pass.
TEST(HealthTrace, ZeroTotalWithSldVlrCero) {
    expectTrace(zeroTotalWithSldVlrCero,
                {{"Para",
                  {{"Empleado", 1001},
                   {"Prf:Fechaini", ""},
                   {"Prf:Fechafin", ""},
                   {"F_I$", "01.01.2026"},
                   {"LOC:F_FIN", "30.06.2026"},
                   {"Prf:VaribSldObl", ""},
                   {"Prf:NoVerAnt", ""},
                   {"Prf:VerPerAct", ""}}},
                 {"NUEVA",
                  {{"Prf:Fechaini", "01.01.2026"},
                   {"Prf:FechainiO", "01.01.2026"},
                   {"Prf:Fechafin", "30.06.2026"},
                   {"EMP:F_ANTIGUEDAD", "01.03.2015"},
                   {"LOC:MOVDENSAL", 0},
                   {"Prf:VerPerAct", ""}}},
                 {"PrfAgrup_Cpt_SL", {{"PrfAgrup_Cpt_SL", "SAL"}, {"Prf:VaribSldObl", ""}}},
                 {"DED_SAL",
                  {{"wDedsld$", 0},
                   {"Agrupacion", "SAL"},
                   {"entre el", "01.01.2026"},
                   {"y el", "30.06.2026"}}},
                 {"DED_SAL", {}},
                 {"Antes", {{"wDedsld$", 0}, {"Denom_3$", 0}, {"RteBaseMes", "MES"}}},
                 others(),
                 {"Despues", {{"wDedsld$", 0}, {"divisor", 6}, {"RteBaseMes", "MES"}}},
                 {"INICIA", {{"Salud", 0}, {"Prf:VaribSldObl", ""}, {"RetSinActEMP", ""}}}});
}

// The window is settled before the grouping is looked at: seniority on 1 February lies inside the
// period, so the start moves and LOC:MOVDENSAL becomes 1, although nothing is then totalled or
// stored.
TEST(HealthTrace, BlankGroupingStopsAfterTheWindow) {
    expectTrace(
        [](host::memory::MemoryHost& mem, CalcContext& c) {
            mem.setParam(kConcept, "PrfAgrup_Cpt_Sl", "");
            mem.setParam(kConcept, "Prf:VaribSldObl", "SALUD");
            mem.setParam(kConcept, "Prf:NoVerAnt", "S");
            mem.setParam(kConcept, "Prf:VerPerAct", "N");
            // Replaces the 2015 date from setUpRun, which has already run when the scenario
            // starts.
            mem.emp().F_ANTIGUEDAD = dayToPacked(day(2026, 2, 1));
            DED_SAL(c, mem.host());
            EXPECT_EQ(callsOf(mem, "O_SALPRO"), 0);
            EXPECT_TRUE(mem.emvTable.empty());
        },
        {{"Para",
          {{"Empleado", 1001},
           {"Prf:Fechaini", ""},
           {"Prf:Fechafin", ""},
           {"F_I$", "01.01.2026"},
           {"LOC:F_FIN", "30.06.2026"},
           {"Prf:VaribSldObl", "SALUD"},
           {"Prf:NoVerAnt", "S"},
           {"Prf:VerPerAct", "N"}}},
         {"NUEVA",
          {{"Prf:Fechaini", "01.02.2026"},
           {"Prf:FechainiO", "01.01.2026"},
           {"Prf:Fechafin", "30.06.2026"},
           {"EMP:F_ANTIGUEDAD", "01.02.2026"},
           {"LOC:MOVDENSAL", 1},
           {"Prf:VerPerAct", "N"}}},
         {"PrfAgrup_Cpt_SL", {{"PrfAgrup_Cpt_SL", ""}, {"Prf:VaribSldObl", "SALUD"}}}});
}

void healthZeroDenominator(host::memory::MemoryHost& mem, CalcContext& c) {
    mem.addGrouping("SAL", "S01");
    mem.addHistory(kEmployee, "S01", day(2026, 3, 1), 1200);
    mem.setParam(kConcept, "PrfAgrup_Cpt_Sl", "SAL");
    mem.setParam(kConcept, "Prf:VaribSldObl", "SALUD");
    mem.setParam(kConcept, "Prf:NoVerAnt", "N");
    mem.setParam(kConcept, "Prf:VerPerAct", "N");
    // With these three at 0 the revision leaves Denom_3 at 0 as well, and that is the divisor the
    // log line names.
    c.PrfDenomina_3 = 0;
    c.PrfDenomina_1 = 0;
    c.Denom_1 = 0;
    c.RetSinActEMP = "N";
    DED_SAL(c, mem.host());
    EXPECT_EQ(c.ERR, 2);
    // A variable name is set and the total is positive, so it is the stop that keeps the amount
    // from being stored.
    EXPECT_TRUE(mem.emvTable.empty());
}

// The lines of the revision still appear; the line naming Denom_3 then ends the trace where
// Despues would have followed.
TEST(HealthTrace, ZeroHealthDenominatorStopsBeforeTheVariable) {
    expectTrace(healthZeroDenominator,
                {{"Para",
                  {{"Empleado", 1001},
                   {"Prf:Fechaini", ""},
                   {"Prf:Fechafin", ""},
                   {"F_I$", "01.01.2026"},
                   {"LOC:F_FIN", "30.06.2026"},
                   {"Prf:VaribSldObl", "SALUD"},
                   {"Prf:NoVerAnt", "N"},
                   {"Prf:VerPerAct", "N"}}},
                 {"NUEVA",
                  {{"Prf:Fechaini", "01.01.2026"},
                   {"Prf:FechainiO", "01.01.2026"},
                   {"Prf:Fechafin", "30.06.2026"},
                   {"EMP:F_ANTIGUEDAD", "01.03.2015"},
                   {"LOC:MOVDENSAL", 0},
                   {"Prf:VerPerAct", "N"}}},
                 {"PrfAgrup_Cpt_SL", {{"PrfAgrup_Cpt_SL", "SAL"}, {"Prf:VaribSldObl", "SALUD"}}},
                 {"DED_SAL",
                  {{"wDedsld$", 1200},
                   {"Agrupacion", "SAL"},
                   {"entre el", "01.01.2026"},
                   {"y el", "30.06.2026"}}},
                 {"Antes", {{"wDedsld$", 1200}, {"Denom_3$", 0}, {"RteBaseMes", "MES"}}},
                 others(),
                 {zeroDivisorLine("Denom_3")}});
    expectUntracedLines(healthZeroDenominator, {zeroDivisorLine("Denom_3")});
}

}  // namespace
}  // namespace kolt3
