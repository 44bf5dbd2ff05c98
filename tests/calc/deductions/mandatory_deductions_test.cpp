/*
 * Tests the three steps that settle the mandatory deduction, calculaDeducObl, calculaTopDeducObl
 * and TopeLegDeducciones, which pass wDedObl along through the shared context. The first sums the
 * history of grouping RetSemPen over the period and, given a cut-off date, over the parts up to it
 * and after it. The second caps by a percentage of the base, part by part when the period is
 * split. The third turns TopDed from UVT into money and caps what is left, so the steps have to
 * run in this order.
 */
#include "calc/deductions/mandatory_deductions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/calc/deductions/deductions_fixture.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;

// Pension history of the employee: 1000 in the period, 300 up to the
// cut-off of 31 March and 700 after it, with amounts just outside the
// period that must never count. "NEG" holds a negative total.
void pensionHistory(host::memory::MemoryHost& mem) {
    mem.addGrouping("PEN", "P01");
    mem.addGrouping("NEG", "P02");
    // Both ends of the period are inclusive: 1 January and 30 June count, the days next to them do
    // not. A leak shows in the total, as 6000 or 8000 in place of 1000.
    mem.addHistory(kEmployee, "P01", day(2025, 12, 31), 5000);
    mem.addHistory(kEmployee, "P01", day(2026, 1, 1), 100);
    mem.addHistory(kEmployee, "P01", day(2026, 3, 31), 200);
    mem.addHistory(kEmployee, "P01", day(2026, 4, 1), 300);
    mem.addHistory(kEmployee, "P01", day(2026, 6, 30), 400);
    mem.addHistory(kEmployee, "P01", day(2026, 7, 1), 7000);
    mem.addHistory(kEmployee, "P02", day(2026, 2, 1), -50);
    // Another employee's amount inside the period; a total of 1900 would mean the employee was
    // ignored.
    mem.addHistory("2002", "P01", day(2026, 2, 1), 900);
}

class MandatoryTest : public DeductionTest {
protected:
    MandatoryTest() { pensionHistory(mem); }
    void runAll() {
        calculaDeducObl(c, h);
        calculaTopDeducObl(c, h);
        TopeLegDeducciones(c, h);
    }
};

struct MandatoryCase {
    const char* name;
    const char* grouping;  // RetSemPen
    bool split;            // cut-off at 31 March
    // A sub-period is accumulated when its value here is above 0; both 0 and -1 leave its amount
    // at 0.
    double denom21, denom22;
    const char* capSwitch;  // "RetTopeDedObl" as defined
    double prcObl;
    double base, vlr11, vlr12;  // LOC:BASEVLR, W_VLR11, W_VLR12
    // The legal maximum as input, in UVT, and the value of one UVT. TopeLegDeducciones overwrites
    // TopDed with the product in money, expected in topDedMoney: 100 x 10 = 1000.
    double topDed, uvt;
    double wDedObl, wDedObl11, wDedObl12, topDedMoney;
};

// In the split case with both parts, 10 % of 50000 is 5000 and would leave the total of 1000
// alone. The parts are capped on their own bases, 300 to 200 (10 % of 2000) and 700 to 300 (10 %
// of 3000), and their sum of 500 becomes the total.
TEST_F(MandatoryTest, AccumulationAndCaps) {
    const MandatoryCase cases[] = {
        {"blank grouping, split, cap on", "", true, 3, 3, "S", 10, 50000, 20000, 30000, 100, 10, 0,
         0, 0, 1000},
        {"negative total, split, cap on", "NEG", true, 3, 3, "S", 10, 50000, 20000, 30000, 100, 10,
         0, 0, 0, 1000},
        {"no split: percentage cap", "PEN", false, 3, 3, "S", 10, 5000, 0, 0, 100, 10, 500, 0, 0,
         1000},
        {"no split: legal maximum", "PEN", false, 3, 3, "S", 10, 50000, 0, 0, 50, 10, 500, 0, 0,
         500},
        {"split: capped sub-periods replace the total", "PEN", true, 3, 3, "S", 10, 50000, 2000,
         3000, 100, 10, 500, 200, 300, 1000},
        {"split, no first sub-period", "PEN", true, 0, 3, "S", 10, 50000, 2000, 3000, 100, 10, 300,
         0, 300, 1000},
        {"split, no second sub-period", "PEN", true, 3, -1, "S", 10, 50000, 2000, 3000, 100, 10,
         200, 200, 0, 1000},
        {"split, cap switched off", "PEN", true, 3, 3, "N", 10, 50000, 2000, 3000, 100, 10, 1000,
         300, 700, 1000},
        {"split, no percentage", "PEN", true, 3, 3, "S", 0, 50000, 2000, 3000, 100, 10, 1000, 300,
         700, 1000},
        {"blank switch acts as S", "PEN", true, 3, 3, "", 10, 50000, 2000, 3000, 100, 10, 500, 200,
         300, 1000},
        {"lower-case s is not S", "PEN", true, 3, 3, "s", 10, 50000, 2000, 3000, 100, 10, 1000, 300,
         700, 1000},
        {"only the first character counts", "PEN", false, 3, 3, "SI", 10, 5000, 0, 0, 100, 10, 500,
         0, 0, 1000},
        {"TopDed 0 uses 3800 UVT", "PEN", false, 3, 3, "N", 10, 5000, 0, 0, 0, 0.25, 950, 0, 0,
         950},
        {"negative TopDed uses 3800 UVT", "PEN", false, 3, 3, "N", 10, 5000, 0, 0, -5, 1, 1000, 0,
         0, 3800},
        {"positive TopDed is UVT", "PEN", false, 3, 3, "N", 10, 5000, 0, 0, 90, 10, 900, 0, 0, 900},
        {"UVT 0: legal maximum 0", "PEN", false, 3, 3, "N", 10, 5000, 0, 0, 100, 0, 0, 0, 0, 0},
    };
    // The cases share one context and host, so each input is set again on every pass. TopDed above
    // all: the money left by one case would be read as UVT by the next.
    for (const MandatoryCase& k : cases) {
        c.RetSemPen = k.grouping;
        c.PrfFechaCorte = k.split ? day(2026, 3, 31) : 0;
        c.Denom21 = k.denom21;
        c.Denom22 = k.denom22;
        // The switch is set as a parameter of the concept, not in the context; calculaTopDeducObl
        // fetches it into RetTopeDedObl.
        mem.setParam(kConcept, "RetTopeDedObl", k.capSwitch);
        mem.prf().Prc_Obl = k.prcObl;
        c.LOC_BASEVLR = k.base;
        c.W_VLR11 = k.vlr11;
        c.W_VLR12 = k.vlr12;
        c.TopDed = k.topDed;
        c.RetVlrUVT = k.uvt;
        // The cases that expect 0 here prove that the run clears both amounts even when no
        // sub-period is accumulated.
        c.wDedObl11 = c.wDedObl12 = 99;  // the previous employee's values
        runAll();
        EXPECT_DOUBLE_EQ(c.wDedObl, k.wDedObl) << k.name;
        EXPECT_DOUBLE_EQ(c.wDedObl11, k.wDedObl11) << k.name;
        EXPECT_DOUBLE_EQ(c.wDedObl12, k.wDedObl12) << k.name;
        EXPECT_DOUBLE_EQ(c.TopDed, k.topDedMoney) << k.name;
    }
}

TEST_F(MandatoryTest, BlankOrNegativeTotalAccumulatesNoSubPeriod) {
    c.PrfFechaCorte = day(2026, 3, 31);
    c.Denom21 = c.Denom22 = 3;
    // Tracing is on, so the empty traceLines below shows that a blank grouping returns before
    // writing a line.
    c.RetDebug = 1;
    c.RetSemPen = "";
    calculaDeducObl(c, h);
    EXPECT_TRUE(mem.traceLines.empty());
    EXPECT_EQ(callsOf(mem, "O_SALPRO"), 0);
    c.RetSemPen = "NEG";
    calculaDeducObl(c, h);
    // One call for the total and none for the two parts, although a cut-off and both divisors are
    // set.
    EXPECT_EQ(callsOf(mem, "O_SALPRO"), 1);
}

// An undefined switch differs from one defined as blank, which acts as S. With the cap on, 10 % of
// 5000 would cut the 1000 to 500.
TEST_F(MandatoryTest, UndefinedSwitchArrivesAsNoAndLeavesTheCapOff) {
    mem.prf().Prc_Obl = 10;
    c.LOC_BASEVLR = 5000;
    c.wDedObl = 1000;
    calculaTopDeducObl(c, h);
    EXPECT_EQ(c.RetTopeDedObl.str(), "N");
    EXPECT_DOUBLE_EQ(c.wDedObl, 1000);
}

TEST_F(MandatoryTest, AccumulatesWithTheStandardFormOfO_SALPRO) {
    c.RetSemPen = "PEN";
    // The time of day has to be dropped: the host is asked from the whole day number of 1 January.
    // The grouping goes out padded to four characters.
    c.F_I = day(2026, 1, 1) + 0.75;
    calculaDeducObl(c, h);
    ASSERT_EQ(mem.calls.size(), 1u);
    EXPECT_EQ(mem.calls[0].args, (std::vector<std::string>{"CC1001", "QUIN", "1001", "PEN ",
                                                           std::to_string(day(2026, 1, 1)),
                                                           std::to_string(day(2026, 6, 30)), "0"}));
}

// A cut-off on the last day number has no day after it: the second
// sub-period asks the host for an empty range, not one wrapped round to the
// earliest day (which would take in the whole history).
TEST_F(MandatoryTest, CutOffOnTheLastDayNumberLeavesTheSecondSubPeriodEmpty) {
    c.RetSemPen = "PEN";
    c.PrfFechaCorte = std::numeric_limits<std::int32_t>::max();
    // Without a first sub-period the calls are the total and then the second part, which makes
    // calls[1] the one to check.
    c.Denom21 = 0;
    c.Denom22 = 3;
    calculaDeducObl(c, h);
    EXPECT_DOUBLE_EQ(c.wDedObl, 1000);
    EXPECT_DOUBLE_EQ(c.wDedObl12, 0);
    ASSERT_EQ(mem.calls.size(), 2u);
    // The start stays at the largest day number, since adding 1 would overflow. It lies after the
    // period's end of 30 June, so the range is empty.
    EXPECT_EQ(mem.calls[1].args[4], std::to_string(std::numeric_limits<std::int32_t>::max()));
}

// Split period, percentage cap on, the default legal maximum below the
// capped amount.
void tracedPass(host::memory::MemoryHost& mem, CalcContext& c) {
    pensionHistory(mem);
    c.RetSemPen = "PEN";
    c.PrfFechaCorte = day(2026, 3, 31);
    c.Denom_2 = 6;
    c.Denom21 = 3;
    c.Denom22 = 3;
    mem.setParam(kConcept, "RetTopeDedObl", "S");
    // 12.5 % of 20000 is 2500, above the total of 1000, so the cap acts through the parts: 250 of
    // 2000 and 375 of 3000, together 625.
    mem.prf().Prc_Obl = 12.5;
    c.LOC_BASEVLR = 20000;
    c.W_VLR11 = 2000;
    c.W_VLR12 = 3000;
    // 0 selects the default of 3800 UVT; at 0.15 each that is 570, which cuts the 625 once more.
    c.TopDed = 0;
    c.RetVlrUVT = 0.15;
    host::Host& h = mem.host();
    calculaDeducObl(c, h);
    calculaTopDeducObl(c, h);
    TopeLegDeducciones(c, h);
    EXPECT_DOUBLE_EQ(c.wDedObl, 570);
}

// Each of the three steps opens with an empty entry. In the first Inicia line the label DeducObl
// occurs twice, first for the cap of 2500 and then for the rate of 0.125, so a label alone does
// not identify a value.
TEST(MandatoryTrace, FullPass) {
    expectTrace(tracedPass,
                {
                    {},
                    {"calculaDeducObl",
                     {{"Obligatorias", 1000},
                      {"Agrupacion", "PEN"},
                      {"entre el", "01.01.2026"},
                      {"y el", "30.06.2026"}}},
                    {"Deduciones", {{"Obligatorias", 1000}}},
                    {"wDedObl11$",
                     {{"wDedObl11$", 300},
                      {"Agrupacion", "PEN"},
                      {"entre el", "01.01.2026"},
                      {"y el", "31.03.2026"},
                      {"Denom21$", 3},
                      {"divisor", 6}}},
                    {"wDedObl12$",
                     {{"wDedObl12$", 700},
                      {"Agrupacion", "PEN"},
                      {"entre el", "01.04.2026"},
                      {"y el", "30.06.2026"},
                      {"Denom22$", 3},
                      {"divisor", 6}}},
                    {"wDedObl11$", {{"wDedObl11$", 300}, {"wDedObl12$", 700}}},
                    {},
                    {"calculaTopDeducObl", {{"LOC:BASEVLR", 20000}, {"W_VLRAGDEV$", 0}}},
                    {"W_VLRAGDEV$",
                     {{"W_VLRAGDEV$", 0},
                      {"PRF:Prc_Obl", 12.5},
                      {"RetTopeDedObl", "S"},
                      {"LOC:BASEVLR", 20000}}},
                    {"Inicia",
                     {{"DeducObl", 2500},
                      {"Base", 20000},
                      {"BASEVLR$", 20000},
                      {"DeducObl", 0.125},
                      {"Obligatoria", 1000}}},
                    {"Tope", {{"DeducObl", 2500}, {"Obligatoria", 1000}}},
                    {"Calcula",
                     {{"MxmObl11$", 250},
                      {"W_VLR11$", 2000},
                      {"wDedObl11$", 300},
                      {"MxmObl12$", 375},
                      {"W_VLR12$", 3000},
                      {"wDedObl12$", 700},
                      {"DeducObl", 0.125}}},
                    {"Tope",
                     {{"MxmObl11$", 250},
                      {"wDedObl11$", 250},
                      {"MxmObl12$", 375},
                      {"wDedObl12$", 375}}},
                    {},
                    {"Inicia", {{"TopeLegDeducciones", 0}, {"TopDed", 0}, {"valor uvt", 0.15}}},
                    {"TopDed", {{"TopDed", 3800}, {"RteBaseMes", "MES"}}},
                    {"Deduciones", {{"Deduciones", 625}, {"TopDed", 570}}},
                    {"Deducciones", {{"wDedTop$", 570}, {"Legaol", 570}}},
                    {"Deducciones", {{"final", 570}}},
                });
    // With tracing off this pass writes nothing at all.
    expectUntracedLines(tracedPass, {});
}

// A legal maximum equal to the deduction leaves it, and its line, out.
TEST(MandatoryTrace, FullPassWording) {
    expectGoldenTrace(tracedPass, "tests/calc/deductions/golden/MandatoryFullPass.trace");
}

// 100 UVT at 10 give 1000, the same as the deduction. The comparison is strict, so the wDedTop$
// line seen in the full pass is missing and the final amount stays 1000.
TEST(MandatoryTrace, LegalMaximumEqualToTheDeductionIsNotApplied) {
    expectTrace(
        [](host::memory::MemoryHost& mem, CalcContext& c) {
            c.wDedObl = 1000;
            c.TopDed = 100;
            c.RetVlrUVT = 10;
            TopeLegDeducciones(c, mem.host());
        },
        {{},
         {"Inicia", {{"TopeLegDeducciones", 0}, {"TopDed", 100}, {"valor uvt", 10}}},
         {"Deduciones", {{"Deduciones", 1000}, {"TopDed", 1000}}},
         {"Deducciones", {{"final", 1000}}}});
}

}  // namespace
}  // namespace kolt3
