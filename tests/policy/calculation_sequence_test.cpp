/*
 * Runs CalculaPolitica as a whole for one employee and checks that its steps follow each other in
 * the right order and stop at the right point. A test pays amounts into the fixture, sets
 * parameters, makes the call and then reads ERR, the listed report fields and the trace lines. ERR
 * is 0 after a complete pass, 1 when no income is left and 2 when a divisor is zero. After a stop,
 * later report fields must still be blank and later host functions uncalled, which is how the
 * tests locate the step that ended the run.
 */
#include "policy/calculation_sequence.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "context/parameter_reading.h"
#include "tests/calc/income/income_fixture.h"
#include "tests/support/golden_lines.h"
#include "tests/support/trace_values.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;

// One employee over six months, every denominator 6, UVT 1.25, no
// mandatory or health groupings, the dependants deduction declared and a
// marginal-rate table of class T1.
struct Fixture : AccumulationFixture {
    Fixture() {
        host::EmpRecord& e = h.data.emp();
        e.APELLIDOS = "PEREZ GOMEZ";
        e.NOMBRES = "ANA";
        e.PORC_RET = 3;
        h.data.cpt().Concepto = "RTF1";
        setTabCConcept(h.data.globals(), "RTF1");
        h.data.globals().SYF_ANO = "2026";
        host::PrfRecord& p = h.data.prf();
        p.Clase_TImp = "T1";
        // The exempt share in percent: 25 % of a base of 1080 gives the 270 expected below.
        p.Exn_Sem = 25;
        mem.addTableRow({"T1", 0, 95, 0, 0, 0});
        // Between 95 and 150 UVT the tax is 19 % of the part above 95; up to 95 the row before it
        // gives none.
        mem.addTableRow({"T1", 95, 150, 19, 95, 0});
        // The grouping exists for every test, but it takes effect only where a test sets RetAgTik
        // to BON.
        mem.addGrouping("BON", "TIK");
        mem.setParam("RTF1", "RetAgBaseTik", "");
        // None of these may stay zero, because a zero divisor stops the employee; two tests below
        // set Denom_1 to 0 for that purpose.
        c.Denom_1 = c.Denom_2 = c.Denom_3 = c.Denom_4 = 6;
        c.Denom11 = c.Denom12 = c.Denom21 = c.Denom22 = 3;
        c.RetVlrUVT = 1.25;
        c.PRF_Vrb_Dep = 1;
        mem.setWorkerVariable("E001", 1, 1);
    }
    // Hides the longer pay of the base fixture and dates each payment ten days after 1 January, so
    // that tests give only a code and an amount.
    void pay(const std::string& code, double value) {
        AccumulationFixture::pay(code, kJan1 + 10, value);
    }
    // Reduces the recorded calls to their names, which is enough to show that a step did not run.
    std::set<std::string> functionsCalled() const {
        std::set<std::string> out;
        for (const auto& call : mem.calls) out.insert(call.function);
        return out;
    }
};

// The figures follow from each other. Income 1200 less 120 for dependants leaves 1080, and less
// the exempt 270 leaves 810. Over six months that is 135 a month, or 108 UVT at 1.25. The tax is
// (108 - 95) x 0.19 = 2.47 UVT, which is 2.29 % of 108.
TEST(CalculaPolitica, FullPassBuildsTheListingAndThePercentage) {
    Fixture b;
    b.pay("SAL", 1200);
    b.pay("ICE", 500);  // interest: not part of the dependants' gross income
    CalculaPolitica(b.c, b.h);
    ASSERT_EQ(b.c.ERR, 0);
    // Written with tracing off.
    expectTraceValues(b.mem.traceLines, {{"DEVENGADOS", {{"FINAL", 1200}}}});
    EXPECT_DOUBLE_EQ(b.c.LOC_ING_BRUT, 1200);
    EXPECT_DOUBLE_EQ(b.c.DedDep, 120);
    EXPECT_DOUBLE_EQ(b.c.FmtAmount15.value(), 1080);
    EXPECT_DOUBLE_EQ(b.c.SalExcento, 270);
    EXPECT_EQ(b.c.RPT_SALARIO.text(), "     1,200.00");
    EXPECT_EQ(b.c.RPT_VAR_DEP.text(), "         120");
    EXPECT_EQ(b.c.RPT_BASE_GRAVA.text(), "          1,080");
    EXPECT_EQ(b.c.RPT_SLR_EXN.text(), "       270.00");
    EXPECT_EQ(b.c.RPT_BASE_GRAV.text(), "            810");
    EXPECT_EQ(b.c.RPT_BASE_GRAVM.text(), "            135");
    EXPECT_EQ(b.c.BaseTabla, 108);
    EXPECT_EQ(rtrim(b.c.RPT_BASE.text()), "        108.00");
    // The earlier percentage is the employee's PORC_RET of 3, not a calculated one.
    EXPECT_EQ(b.c.RPT_RFTE_ANT.text(), "   3.00");
    EXPECT_EQ(b.c.RPT_RFTE_ACT.text(), "   2.29");
}

// The overall limit on the full pass above (income 1200, dependants 120,
// exempt 270): the later steps build the base from the limited amounts.
TEST(CalculaPolitica, TheOverallLimitComesBeforeTheTaxableBase) {
    struct Case {
        const char* percent;  // "RetLimGlbPor"
        double exempt, dependants;
        const char* listedExempt;
        const char* listedDependants;
        const char *base, *taxable, *monthly, *percentage;
    };
    const Case cases[] = {
        // No limit: the full pass as it is.
        {"0", 270, 120, "       270.00", "         120", "          1,080", "            810",
         "            135", "   2.29"},
        // 25 % of 1200 = 300; 270 + 120 = 390, 90 off the exempt income:
        // base 1080 - 180 = 900, 150 a month, 120 UVT, (120 - 95) x 0.19 =
        // 4.75 UVT, 3.96 %.
        {"25", 180, 120, "       180.00", "         120", "          1,080", "            900",
         "            150", "   3.96"},
        // 8 % = 96: the exempt income goes, the dependants keep 96; base
        // 1200 - 96 = 1104, 184 a month, 147 UVT, 9.88 UVT, 6.72 %.
        {"8", 0, 96, "         0.00", "          96", "          1,104", "          1,104",
         "            184", "   6.72"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.percent);
        // A new fixture for each case, so that no amounts or trace lines carry over from the case
        // before.
        Fixture b;
        b.mem.setParam("RTF1", "RetLimGlbPor", k.percent);
        b.pay("SAL", 1200);
        CalculaPolitica(b.c, b.h);
        ASSERT_EQ(b.c.ERR, 0);
        // The limit takes from the exempt income first and touches the dependants only when that
        // is used up, as the 8 % case shows.
        EXPECT_DOUBLE_EQ(b.c.SalExcento, k.exempt);
        EXPECT_DOUBLE_EQ(b.c.DedDep, k.dependants);
        EXPECT_EQ(b.c.RPT_SLR_EXN.text(), k.listedExempt);
        EXPECT_EQ(b.c.RPT_VAR_DEP.text(), k.listedDependants);
        EXPECT_EQ(b.c.RPT_BASE_GRAVA.text(), k.base);
        EXPECT_EQ(b.c.RPT_BASE_GRAV.text(), k.taxable);
        EXPECT_EQ(b.c.RPT_BASE_GRAVM.text(), k.monthly);
        EXPECT_EQ(b.c.RPT_RFTE_ACT.text(), k.percentage);
        // The exempt-income base is the one before the limit.
        EXPECT_DOUBLE_EQ(b.c.FmtAmount15.value(), 1080);
    }
}

// Traced, the limit's lines stand between the exempt income's last line
// and the first line of the taxable base.
TEST(CalculaPolitica, TheOverallLimitIsTracedAfterTheExemptIncome) {
    Fixture b;
    b.c.RetDebug = 1;
    b.mem.setParam("RTF1", "RetLimGlbPor", "25");
    b.pay("SAL", 1200);
    CalculaPolitica(b.c, b.h);
    const std::vector<std::string>& lines = b.mem.traceLines;
    // Searches for the last line of the exempt-income step, so the test does not depend on how
    // many lines the earlier steps write.
    std::size_t at = 0;
    while (at < lines.size() && !lines[at].starts_with(" Fin CalculaSalExc ")) ++at;
    // Three more lines must follow, as they are read by index below.
    ASSERT_LT(at + 3, lines.size());
    // The total of 390 is 270 exempt plus 120 for dependants, before the cut to 300.
    const LineValues limit = {"Limite",
                              {{"RetLimGlbPor", 25},
                               {"RetLimGlbUVT", 0},
                               {"Ingreso neto", 1200},
                               {"Limite", 300},
                               {"Total", 390}}};
    const LineValues applied = {"Limite",
                                {{"Exento", 180},
                                 {"Dependiente", 120},
                                 {"Salud", 0},
                                 {"Vivienda", 0},
                                 {"Otros ing", 0},
                                 {"Deducciones obligatoria", 0}}};
    EXPECT_EQ(traceMismatch(lines[at + 1], limit), "");
    EXPECT_EQ(traceMismatch(lines[at + 2], applied), "");
    const std::string_view next = lines[at + 3];
    EXPECT_TRUE(next.starts_with(" RteBaseMes ")) << next;
    // The base step already sees 180, the exempt income after the cut; 270 here would mean that
    // the limit came too late.
    EXPECT_NE(next.find(" SalExcento$ 180 "), std::string_view::npos) << next;
}

struct NoIncomeCase {
    const char* name;
    // Totals for the six months; zero means that no payment is made at all.
    double income, bonus;
    double finalBase;  // also in the last "DEVENGADOS AL FINAL" line
};

// The log line of an employee without income: the code and the surnames.
const LineValues kWithoutIncome = {"Empleado", {{"acumulado", "E001"}, {"E001", "PEREZ"}}};

TEST(CalculaPolitica, NoIncomeLeftStopsTheEmployee) {
    // The bonus is divided by six before it is subtracted: 3600 takes 600 and leaves 0, while 4200
    // takes 700 and leaves -100. Both zero and a negative rest count as no income, and the
    // negative figure is kept rather than raised to zero.
    const NoIncomeCase cases[] = {
        {"no income", 0, 0, 0},
        {"bonus equal to the income", 600, 3600, 0},
        {"bonus above the income", 600, 4200, -100},
    };
    for (const NoIncomeCase& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture b;
        b.c.RetAgTik = "BON";
        if (k.income != 0) b.pay("SAL", k.income);
        if (k.bonus != 0) b.pay("TIK", k.bonus);
        CalculaPolitica(b.c, b.h);
        EXPECT_EQ(b.c.ERR, 1);
        expectTraceValues(b.mem.traceLines,
                          {{"DEVENGADOS", {{"FINAL", k.finalBase}}}, kWithoutIncome});
        EXPECT_DOUBLE_EQ(b.c.LOC_BASEVLR, k.finalBase);
        EXPECT_DOUBLE_EQ(b.c.LOC_ING_BRUT, k.finalBase);
        // No deduction, exempt-income or table step ran; nothing was listed.
        EXPECT_FALSE(b.accumulated("No"));  // the undefined health groupings
        EXPECT_EQ(b.functionsCalled().count("O_TABIMP"), 0u);
        EXPECT_EQ(b.functionsCalled().count("LEERVRBTRB"), 0u);
        // A report field that was never filled reads as blanks over its full width, which tells it
        // apart from a calculated zero.
        EXPECT_EQ(b.c.RPT_SALARIO.text(), std::string(13, ' '));
        EXPECT_EQ(b.c.FmtAmount15.text(), std::string(15, ' '));
        EXPECT_EQ(b.c.RPT_RFTE_ACT.text(), std::string(7, ' '));
    }
}

TEST(CalculaPolitica, TracedBonusSubtraction) {
    Fixture b;
    b.c.RetDebug = 1;
    b.c.RteBaseMes = "S";
    b.c.RetAgTik = "BON";
    b.pay("SAL", 600);
    b.pay("TIK", 4200);
    CalculaPolitica(b.c, b.h);
    // Guards the iterator arithmetic below, since fewer than six lines would place the start
    // before the beginning.
    ASSERT_GE(b.mem.traceLines.size(), 6u);
    const std::vector<std::string> last(b.mem.traceLines.end() - 6, b.mem.traceLines.end());
    // Only the last six lines concern the subtraction. The empty entry stands for a blank line,
    // and wDedTIK$ appears twice in the line after it, first with the result -100 and then with
    // the 700 subtracted.
    expectTraceValues(last,
                      {{"despues", {{"wDedTIK$", 700}, {"RteBaseMes", "S"}}},
                       {"DEVENGADOS", {{"FINAL", 600}, {"wDedTIK$", 700}, {"DivisorTiket$", 6}}},
                       {},
                       {"DEVENGADOS", {{"wDedTIK$", -100}, {"wDedTIK$", 700}}},
                       {"DEVENGADOS", {{"FINAL", -100}}},
                       kWithoutIncome});
    // Compares the complete text as well, because the check by label ignores spacing and words
    // without figures.
    EXPECT_EQ(last, goldenLines("tests/policy/golden/TracedBonusSubtraction.trace"));
}

// Income is still added up and logged, since nothing up to that point divides by Denom_1. The stop
// comes at the monthly base, so that field and the percentage stay blank and the tax table is not
// asked.
TEST(CalculaPolitica, ZeroDenominatorStopsBeforeTheMonthlyBase) {
    Fixture b;
    b.c.Denom_1 = 0;
    b.pay("SAL", 1200);
    CalculaPolitica(b.c, b.h);
    EXPECT_EQ(b.c.ERR, 2);
    expectTraceValues(b.mem.traceLines,
                      {{"DEVENGADOS", {{"FINAL", 1200}}},
                       {"Empleado", {{"Empleado", "E001"}, {"divisor", "Denom_1"}}}});
    EXPECT_EQ(b.c.RPT_BASE_GRAVM.text(), std::string(15, ' '));
    EXPECT_EQ(b.c.RPT_RFTE_ACT.text(), std::string(7, ' '));
    EXPECT_EQ(b.functionsCalled().count("O_TABIMP"), 0u);
}

TEST(CalculaPolitica, AnOperationThatStopsTheEmployeeEndsTheSequence) {
    Fixture b;
    b.c.Denom_1 = 0;
    // With this grouping set, the zero divisor is met sooner than in the test above.
    b.c.RetAgrupa_2 = "B2";
    b.c.RetAgTik = "BON";
    b.pay("SAL", 1200);
    b.pay("HEX", 600);
    b.pay("TIK", 60);
    CalculaPolitica(b.c, b.h);
    EXPECT_EQ(b.c.ERR, 2);
    // The DEVENGADOS line is absent, so the sequence ended before the income was complete.
    expectTraceValues(b.mem.traceLines,
                      {{"Empleado", {{"Empleado", "E001"}, {"divisor", "Denom_1"}}}});
    // The bonus grouping was configured and paid, so only the early stop explains why it was not
    // accumulated.
    EXPECT_FALSE(b.accumulated("BON"));
    EXPECT_FALSE(b.accumulated("INT"));
}

}  // namespace
}  // namespace kolt3
