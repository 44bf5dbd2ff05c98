/*
 * Exercises calculaTIKE, which totals an employee's bonus history over a period, divides it into a
 * monthly deduction and limits it by salary-based ceilings. Each scenario starts from bonusRun,
 * which fills an in-memory host and a CalcContext, then overrides individual parameters before the
 * calculation runs. Results are read back from the context fields wDedTIK, DivisorTiket, wBaseTIK
 * and ERR, and from the host's recorded calls. Table-driven tests cover the arithmetic, while the
 * trace tests pass whole scenarios to helpers that compare the logged lines. Overrides must come
 * after bonusRun, because it writes defaults for several of the same parameters and fields.
 */
#include "calc/income/bonus_deduction.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/text.h"
#include "tests/calc/deductions/deductions_fixture.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;

// Bonus grouping TIK and salary-base grouping SAL; Denom_1 6, Denom_2 5,
// Denom_3 4 (the previous employee's), configured health denominators 3
// and 2; UVT 2; minimum salaries 30, 35 and 40.
void bonusRun(host::memory::MemoryHost& mem, CalcContext& c, double bonus, double salary) {
    mem.addGrouping("TIK", "B01");
    mem.addGrouping("SAL", "S01");
    // A zero amount adds no entry at all, so those cases run with an empty history in the period
    // rather than with a zero movement.
    if (bonus != 0) mem.addHistory(kEmployee, "B01", day(2026, 2, 1), bonus);
    // Dated on the last day of the period, so the salary cases also prove that the end date is
    // inclusive; the bonus entry below, one day later, must stay out of the total.
    if (salary != 0) mem.addHistory(kEmployee, "S01", day(2026, 6, 30), salary);
    mem.addHistory(kEmployee, "B01", day(2026, 7, 1), 1e6);  // after the period
    mem.vsy().SAL_MIN_CONV = 30;
    mem.vsy().SAL_MIN_LEGA = 35;
    mem.vsy().SAL_MIN_EMPR = 40;
    // Units defined blank take their defaults; no salary-base grouping.
    mem.setParam(kConcept, "RetSalTopeBas", "");
    mem.setParam(kConcept, "RetSalTopeTik", "");
    // With this blank the salary ceilings are skipped and the divided bonus stands uncapped. A
    // test that needs the ceilings has to set it to SAL after calling bonusRun.
    mem.setParam(kConcept, "RetAgBaseTik", "");
    c.RetAgTik = "TIK";
    // The denominators differ so that the quotient reveals which one was used: a bonus of 600
    // gives 100 with Denom_1, 120 with Denom_2 and 200 with the configured 3.
    c.Denom_1 = 6;
    c.Denom_2 = 5;
    c.Denom_3 = 4;
    c.PrfDenomina_3 = 3;
    c.PrfDenomina_1 = 2;
    // Puts the default ceilings at 310 * 2 = 620 for the monthly salary base and 41 * 2 = 82 for
    // the deduction.
    c.RetVlrUVT = 2;
}

// One row of the divisor and ceiling table. The params are written over the bonusRun defaults, and
// wDedTIK and divisor are the expected results.
struct BonusCase {
    const char* name;
    double bonus, salary;  // period totals
    std::map<std::string, std::string> params;
    double wDedTIK, divisor;
    // Last and defaulted, so only a row that needs another Denom_1 has to give it.
    double denom1 = 6;
};

TEST(BonusDeduction, DivisorAndCeilings) {
    const std::map<std::string, std::string> base{{"RetAgBaseTik", "SAL"}};
    // Adds the salary-base grouping to a row's own parameters, which switches the ceilings on. Map
    // insert keeps existing keys, so a row's own value would win over the base one.
    auto with = [&](std::map<std::string, std::string> more) {
        more.insert(base.begin(), base.end());
        return more;
    };
    // Salaries are period totals and are divided by the same divisor as the bonus. At the
    // boundary, 3720 / 6 = 620 equals the base ceiling, so 600 / 6 = 100 survives and is capped at
    // 82; 3720.06 / 6 = 620.01 exceeds it and the deduction drops to 0. With minimum salaries,
    // Legal times 2 is 2 * 35 = 70, so a monthly base of 71 loses the deduction. Rows without a
    // salary-base grouping show the plain quotient, even above 82.
    const BonusCase cases[] = {
        {"no bonus", 0, 0, {}, 0, 0},
        {"negative bonus", -60, 0, {}, 0, 0},
        {"option 2: Denom_2", 600, 0, {{"RetTipDivTik", "2"}}, 120, 5},
        {"option 3: configured health denominator", 600, 0, {{"RetTipDivTik", "3"}}, 200, 3},
        {"option 3 with trailing blanks", 600, 0, {{"RetTipDivTik", "3  "}}, 200, 3},
        {"any other option: Denom_1", 600, 0, {{"RetTipDivTik", "x"}}, 100, 6},
        {"a positive RetDivTik wins",
         1200,
         0,
         {{"RetTipDivTik", "3"}, {"RetDivTik", "12"}},
         100,
         12},
        {"no salary-base grouping: uncapped", 600000, 0, {{"RetAgBaseTik", ""}}, 100000, 6},
        {"base of exactly 310 UVT keeps the deduction, capped at 41 UVT", 600, 3720, with({}), 82,
         6},
        {"base above 310 UVT: no deduction", 600, 3720.06, with({}), 0, 6},
        {"no salary base: no deduction", 600, 0, with({}), 0, 6},
        {"unknown salary-base unit", 600, 60, with({{"RetSalTopeBas", "Dolares"}}), 0, 6},
        {"unknown deduction unit", 600, 60, with({{"RetSalTopeTik", "Dolares"}}), 0, 6},
        {"undefined unit arrives as No", 600, 60, with({{"RetSalTopeTik", "No"}}), 0, 6},
        {"Informado", 600, 60,
         with({{"RetSalTopeTik", "Informado"}, {"RetTopTik", "500"}, {"RetNSalTopeTik", "2"}}), 10,
         6},
        {"Informado without an amount: conventional minimum", 600, 60,
         with({{"RetSalTopeTik", "INFORMADO"}, {"RetNSalTopeTik", "2"}}), 60, 6},
        {"Convencional", 600, 60,
         with({{"RetSalTopeTik", "convencional"}, {"RetNSalTopeTik", "2"}}), 60, 6},
        {"Legal", 600, 60, with({{"RetSalTopeTik", "Legal"}, {"RetNSalTopeTik", "2"}}), 70, 6},
        {"Empresa", 600, 60, with({{"RetSalTopeTik", "EMPRESA"}, {"RetNSalTopeTik", "2"}}), 80, 6},
        {"salary ceiling in minimum salaries", 600, 6 * 71,
         with({{"RetSalTopeBas", "Legal"}, {"RetNSalTopeBas", "2"}}), 0, 6},
        {"deduction below its ceiling", 120, 60, with({}), 20, 6},
        {"a negative RetDivTik is not used",
         600,
         0,
         {{"RetTipDivTik", "x"}, {"RetDivTik", "-3"}},
         100,
         6},
        {"a negative Denom_1 gives no deduction", 600, 0, {}, 0, -6, -6},
    };
    // Every row gets a fresh host and context, so no parameter or history leaks from one case into
    // the next.
    for (const BonusCase& k : cases) {
        host::memory::MemoryHost mem;
        CalcContext c;
        setUpRun(mem, c);
        bonusRun(mem, c, k.bonus, k.salary);
        for (const auto& [name, value] : k.params) mem.setParam(kConcept, name, value);
        // Must follow bonusRun, which sets Denom_1 to 6.
        c.Denom_1 = k.denom1;
        // A stale value that no row expects: the cases ending in 0 pass only if the calculation
        // resets the field itself.
        c.wDedTIK = 55;
        calculaTIKE(c, mem.host());
        EXPECT_DOUBLE_EQ(c.wDedTIK, k.wDedTIK) << k.name;
        // The divisor is checked only for a positive bonus; the 0 in the other rows is a filler,
        // not an expectation.
        if (k.bonus > 0) {
            EXPECT_DOUBLE_EQ(c.DivisorTiket, k.divisor) << k.name;
        }
        // Losing the deduction, even through an unknown unit or a negative divisor, is a normal
        // result and raises no error.
        EXPECT_EQ(c.ERR, 0) << k.name;
    }
}

// With no bonus grouping the calculation must clear the earlier 55 and finish before making any
// recorded host call, although a bonus exists in the history.
TEST(BonusDeduction, BlankGroupingCallsNoHost) {
    host::memory::MemoryHost mem;
    CalcContext c;
    setUpRun(mem, c);
    bonusRun(mem, c, 600, 0);
    c.RetAgTik = "";
    c.wDedTIK = 55;
    calculaTIKE(c, mem.host());
    EXPECT_DOUBLE_EQ(c.wDedTIK, 0);
    EXPECT_TRUE(mem.calls.empty());
}

// Checks the key under which each parameter is looked up: the concept alone, the concept plus 0,
// or the table C concept plus 0.
TEST(BonusDeduction, ParametersUseTheirKeys) {
    host::memory::MemoryHost mem;
    CalcContext c;
    setUpRun(mem, c);
    // The values have to carry the run through both ceilings, or the later parameters would never
    // be read: the monthly base is 60 / 6 = 10, well under 620.
    bonusRun(mem, c, 600, 60);
    mem.setParam(kConcept, "RetAgBaseTik", "SAL");
    // Differs from kConcept so that the two lookups keyed by it can be told apart from the rest.
    setTabCConcept(mem.globals(), "T009");
    calculaTIKE(c, mem.host());
    std::map<std::string, std::vector<std::string>> keys;
    // The first argument is the parameter name and the key parts start at the fourth. A repeated
    // read of one parameter overwrites the earlier entry.
    for (const auto& call : mem.calls)
        if (call.function == "VARCPTGEN")
            keys[call.args[0]] = std::vector<std::string>(call.args.begin() + 3, call.args.end());
    const std::vector<std::string> byConcept{kConcept};
    const std::vector<std::string> concept0{kConcept, "0"};
    const std::vector<std::string> tabC{"T009", "0"};
    // Comparing the whole map also fails on a parameter that is read unexpectedly or not read at
    // all.
    EXPECT_EQ(keys, (std::map<std::string, std::vector<std::string>>{
                        {"RetTipDivTik", byConcept},
                        {"RetDivTik", byConcept},
                        {"RetAgBaseTik", byConcept},
                        {"RetFactPres", byConcept},
                        {"RetSalTopeBas", concept0},
                        {"RetNSalTopeBas", tabC},
                        {"RetTopTik", byConcept},
                        {"RetSalTopeTik", concept0},
                        {"RetNSalTopeTik", tabC},
                    }));
}

// One row of the integral-salary table: the employee's relation code, the code that marks integral
// salary, the switch and the two possible percentages, followed by the expected base and
// deduction.
struct IntegralCase {
    const char* name;
    const char* relLaboral;
    const char* relSalIn;
    const char* factPres;  // "RetFactPres"
    // Percentages to take off the base; a nonzero factPrest takes precedence over porcSalInt.
    double porcSalInt, factPrest;
    double monthlyBase;  // wBaseTIK after the division
    double wDedTIK;
};

// A monthly salary base of 800 is above the ceiling of 620 unless the
// integral reduction applies.
TEST(BonusDeduction, IntegralSalaryReducesTheBase) {
    // The 4800 total gives 4800 / 6 = 800 a month. Taking off 30 percent leaves 560 and taking off
    // 25 percent leaves 600, both under 620, so the deduction of 100 is capped at 82. Without the
    // reduction 800 exceeds the ceiling and the deduction is 0.
    const IntegralCase cases[] = {
        {"integral, system percentage", "INT", "INT", "S", 30, 0, 560, 82},
        {"integral, employee factor wins", "INT", "INT", "S", 30, 25, 600, 82},
        {"blank RetFactPres acts as S", "INT", "INT", "", 30, 0, 560, 82},
        {"lower-case s leaves the base whole", "INT", "INT", "s", 30, 0, 800, 0},
        {"N leaves the base whole", "INT", "INT", "N", 30, 0, 800, 0},
        {"not on integral salary", "ORD", "INT", "S", 30, 0, 800, 0},
        {"trailing blanks ignored", "INT  ", "INT", "S", 30, 0, 560, 82},
        {"blank integral code matches nobody", "", "", "S", 30, 0, 800, 0},
        {"no percentage", "INT", "INT", "S", 0, 0, 800, 0},
    };
    for (const IntegralCase& k : cases) {
        host::memory::MemoryHost mem;
        CalcContext c;
        setUpRun(mem, c);
        bonusRun(mem, c, 600, 4800);
        mem.setParam(kConcept, "RetAgBaseTik", "SAL");
        mem.setParam(kConcept, "RetFactPres", k.factPres);
        mem.emp().Rel_Laboral = k.relLaboral;
        mem.vsy().Rel_SalIn = k.relSalIn;
        mem.vsy().Porc_Sal_Int = k.porcSalInt;
        mem.emp().Fact_Prest = k.factPrest;
        calculaTIKE(c, mem.host());
        // A tolerance absorbs rounding from the percentage and the division.
        EXPECT_NEAR(c.wBaseTIK, k.monthlyBase, 1e-9) << k.name;
        EXPECT_DOUBLE_EQ(c.wDedTIK, k.wDedTIK) << k.name;
    }
}

// Scenario that reaches every stage: divisor, integral reduction, base ceiling and deduction
// ceiling. It does not call setUpRun, so the host and context must arrive prepared.
void bonusPass(host::memory::MemoryHost& mem, CalcContext& c) {
    bonusRun(mem, c, 600, 4800);
    mem.setParam(kConcept, "RetTipDivTik", "1");
    mem.setParam(kConcept, "RetAgBaseTik", "SAL");
    mem.setParam(kConcept, "RetFactPres", "S");
    mem.emp().Rel_Laboral = "INT";
    mem.vsy().Rel_SalIn = "INT";
    // The reduction comes before the division: 4800 * 0.75 = 3600, then 3600 / 6 = 600, which
    // passes the 620 ceiling.
    mem.vsy().Porc_Sal_Int = 25;
    calculaTIKE(c, mem.host());
    EXPECT_DOUBLE_EQ(c.wDedTIK, 82);
}

// Pins the order of the trace lines and their values, so moving a step or a trace call in the
// calculation breaks this test even when the result stays 82.
TEST(BonusTrace, FullPass) {
    expectTrace(bonusPass,
                {{"calculaTIKE", {{"RetAgTik", "TIK"}}},
                 {"Bono",
                  {{"wDedTIK$", 600},
                   {"RetAgTik", "TIK"},
                   {"F_I$", "01.01.2026"},
                   {"LOC:F_FIN", "30.06.2026"}}},
                 {"Bono",
                  {{"wDedTIK$", 600},
                   {"DivisorTiket$", 6},
                   {"RetTipDivTik", 1},
                   {"Denom_1$", 6},
                   {"Denom_2$", 5},
                   {"Denom_3$", 4}}},
                 {"Bonos",
                  {{"Tiket", 600},
                   {"Agrupacion", "TIK"},
                   {"entre el", "01.01.2026"},
                   {"y el", "30.06.2026"},
                   {"RetDivTik", 0}}},
                 {"Base", {{"Tiket", 100}, {"divisor", 6}, {"RetDivTik", 0}, {"DivisorTiket$", 6}}},
                 {"Agrupacion", {{"RetAgBaseTik", "SAL"}}},
                 {"Tope",
                  {{"wBaseTIK$", 4800},
                   {"Agrupacion", "SAL"},
                   {"entre el", "01.01.2026"},
                   {"y el", "30.06.2026"}}},
                 {"INTEGRAL",
                  {{"EMP:Rel_Laboral", "INT"},
                   {"VSY:Rel_SalIn", "INTRetFactPres"},
                   {"INTRetFactPres", "S"},
                   {"EMP:Fact_Prest", 0},
                   {"VSY:Porc_Sal_Int", 25}}},
                 {"Tope", {{"wBaseTIK$", 3600}, {"Prestacional", 0.25}}},
                 {"Tope",
                  {{"wBaseTIK$", 600}, {"divisor", 6}, {"RetDivTik", 0}, {"DivisorTiket$", 6}}},
                 {"TopBase$",
                  {{"TopBase$", 620},
                   {"RetSalTopeBas", "UVT"},
                   {"RetNSalTopeBas", 310},
                   {"Vsy:SAL_MIN_CONV", 30},
                   {"Vsy:SAL_MIN_LEGA", 35},
                   {"Vsy:SAL_MIN_EMPR", 40},
                   {"wBaseTIK$", 600},
                   {"TopBase$", 620},
                   {"wDedTIK$", 100},
                   {"RetTopTik", 0},
                   {"RetVlrUVT", 2}}},
                 {"TopTik$",
                  {{"TopTik$", 82},
                   {"RetSalTopeTik", "UVT"},
                   {"RetNSalTopeTik", 41},
                   {"Vsy:SAL_MIN_CONV", 30},
                   {"Vsy:SAL_MIN_LEGA", 35},
                   {"Vsy:SAL_MIN_EMPR", 40},
                   {"wBaseTIK$", 600},
                   {"TopBase$", 620},
                   {"wDedTIK$", 100},
                   {"RetTopTik", 0},
                   {"RetVlrUVT", 2}}},
                 {"wDedTIK$", {{"wDedTIK$", 82}, {"TopTik$", 82}}}});
    expectUntracedLines(bonusPass, {});
}

// Scenario in which the chosen divisor is 0.
void bonusZeroDivisor(host::memory::MemoryHost& mem, CalcContext& c) {
    bonusRun(mem, c, 600, 0);
    mem.setParam(kConcept, "RetTipDivTik", "3");
    // Both configured denominators are cleared so that option 3 yields 0 whichever of them it
    // picks; Denom_1 stays 6 and must not be used as a fallback.
    c.PrfDenomina_3 = 0;
    c.PrfDenomina_1 = 0;
    calculaTIKE(c, mem.host());
    // Unlike the zero-deduction cases, this one reports an error, and the bonus total is left as
    // it was before the division.
    EXPECT_EQ(c.ERR, 2);
    EXPECT_DOUBLE_EQ(c.wDedTIK, 600);  // not divided
}

TEST(BonusTrace, FullPassWording) {
    expectGoldenTrace(bonusPass, "tests/calc/income/golden/BonusFullPass.trace");
}

// The trace matches a normal run up to the period totals, then ends with the zero-divisor line
// where the divided amount would appear.
TEST(BonusTrace, ZeroDivisor) {
    expectTrace(bonusZeroDivisor, {{"calculaTIKE", {{"RetAgTik", "TIK"}}},
                                   {"Bono",
                                    {{"wDedTIK$", 600},
                                     {"RetAgTik", "TIK"},
                                     {"F_I$", "01.01.2026"},
                                     {"LOC:F_FIN", "30.06.2026"}}},
                                   {"Bono",
                                    {{"wDedTIK$", 600},
                                     {"DivisorTiket$", 0},
                                     {"RetTipDivTik", 3},
                                     {"Denom_1$", 6},
                                     {"Denom_2$", 5},
                                     {"Denom_3$", 4}}},
                                   {"Bonos",
                                    {{"Tiket", 600},
                                     {"Agrupacion", "TIK"},
                                     {"entre el", "01.01.2026"},
                                     {"y el", "30.06.2026"},
                                     {"RetDivTik", 0}}},
                                   {zeroDivisorLine("DivisorTiket")}});
    // The zero-divisor line is expected here as well, whereas the full pass expects an empty list.
    expectUntracedLines(bonusZeroDivisor, {zeroDivisorLine("DivisorTiket")});
}

}  // namespace
}  // namespace kolt3
