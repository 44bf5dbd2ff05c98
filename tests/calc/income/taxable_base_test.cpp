/*
 * Checks the arithmetic that leads from an employee's income and deductions to the taxable base
 * and its monthly share. listDeclaredDeductions, exemptIncomeBase and taxableBase run in that
 * order on one shared context, each leaving fields that a later step or the report reads. Several
 * amounts are rounded when they are listed, and the taxable base is built from the listed amounts,
 * so most expected figures depend on where the rounding happens. The remaining tests pin down the
 * trace lines and the stop on a zero Denom_1.
 */
#include "calc/income/taxable_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/calc/income/income_fixture.h"
#include "tests/support/trace_values.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;
using Fixture = EmployeeFixture;

// Amounts as the operations of the sequence leave them.
struct Amounts {
    // baseSal is the compulsory health total, which goes straight into RPT_BASESAL. The declared
    // deductions dedViv, dedSld and dedDep are given unrounded.
    double baseVlr, dedObl, dedViv, dedSld, dedDep, baseSal, otros, salExcento, denom1;
};

// The arithmetic between the operations, with CalculaSalExc's result put
// where it would leave it.
void runArithmetic(Fixture& b, const Amounts& a) {
    b.c.LOC_BASEVLR = a.baseVlr;
    b.c.wDedObl = a.dedObl;
    b.c.DedViv = a.dedViv;
    b.c.DedSld = a.dedSld;
    b.c.DedDep = a.dedDep;
    b.c.RPT_BASESAL.store(a.baseSal);
    b.c.LOC_Otros_Ing = a.otros;
    b.c.Denom_1 = a.denom1;
    listDeclaredDeductions(b.c, b.h);
    exemptIncomeBase(b.c, b.h);
    // Set only after exemptIncomeBase, because the exempt income is worked out from that
    // function's result and is first needed by taxableBase.
    b.c.SalExcento = a.salExcento;
    taxableBase(b.c, b.h);
}

// fmtAmount15 is the base for the exempt income, grava the base before the exemption, grav the
// base after it and gravm its monthly share.
struct ArithmeticCase {
    const char* name;
    Amounts in;
    double fmtAmount15, salario, dedOblListed, viv, sld, dep, grava, slrExn, grav, gravm;
};

// The same deductions are used in two ways. FmtAmount15 subtracts them unrounded and rounds once
// at the end, while RPT_BASE_GRAVA subtracts the amounts already rounded for the report, so the
// two can differ by a unit.
TEST(TaxableBase, ListedAmountsRoundBeforeTheyEnterTheBase) {
    // Worked example: 300.40 - 12.60 - 4.25 = 283.55 gives 284, but with the listed 13 it is
    // 283.15, giving 283. Then 283 - 70.86 rounds to 212, and 212 / 6 to 35. Other income of 10.6
    // leaves 272.55, listed as 273; rounding it to 11 first would give 272. The declared
    // deductions are listed as 11, 20 and 31, so 1000 becomes 938 and not 939.
    const ArithmeticCase cases[] = {
        {"worked example",
         {300.40, 12.60, 0, 0, 0, 4.25, 0, 70.86, 6},
         284,
         300.40,
         13,
         0,
         0,
         0,
         283,
         70.86,
         212,
         35},
        {"other income is subtracted unrounded",
         {300.40, 12.60, 0, 0, 0, 4.25, 10.6, 70.86, 6},
         273,
         300.40,
         13,
         0,
         0,
         0,
         273,
         70.86,
         202,
         34},
        {"declared deductions listed in whole units",
         {1000, 0, 10.5, 20.4, 30.5, 0, 0, 0, 6},
         939,
         1000,
         0,
         11,
         20,
         31,
         938,
         0,
         938,
         156},
        {"exact halves round away from zero",
         {300.40, 12.60, 0, 0, 0, 4.25, 0, 70.50, 6},
         284,
         300.40,
         13,
         0,
         0,
         0,
         283,
         70.50,
         213,
         36},
        {"a negative health total raises the base",
         {300.40, 12.60, 0, 0, 0, -4.25, 0, 70.86, 6},
         292,
         300.40,
         13,
         0,
         0,
         0,
         292,
         70.86,
         221,
         37},
        {"a negative Denom_1 is divided as written",
         {300.40, 12.60, 0, 0, 0, 4.25, 0, 70.86, -6},
         284,
         300.40,
         13,
         0,
         0,
         0,
         283,
         70.86,
         212,
         -35},
    };
    for (const ArithmeticCase& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture b;
        runArithmetic(b, k.in);
        EXPECT_EQ(b.c.ERR, 0);
        EXPECT_DOUBLE_EQ(b.c.FmtAmount15.value(), k.fmtAmount15);
        EXPECT_DOUBLE_EQ(b.c.RPT_SALARIO.value(), k.salario);
        EXPECT_DOUBLE_EQ(b.c.RPT_DED_OBL.value(), k.dedOblListed);
        EXPECT_DOUBLE_EQ(b.c.RPT_VAR_VIV.value(), k.viv);
        EXPECT_DOUBLE_EQ(b.c.RPT_VAR_SAL.value(), k.sld);
        EXPECT_DOUBLE_EQ(b.c.RPT_VAR_DEP.value(), k.dep);
        EXPECT_DOUBLE_EQ(b.c.RPT_BASE_GRAVA.value(), k.grava);
        EXPECT_DOUBLE_EQ(b.c.RPT_SLR_EXN.value(), k.slrExn);
        EXPECT_DOUBLE_EQ(b.c.RPT_BASE_GRAV.value(), k.grav);
        EXPECT_DOUBLE_EQ(b.c.RPT_BASE_GRAVM.value(), k.gravm);
    }
}

// Pads on the left to the width of a report field. The text must not be longer than width, because
// the subtraction is unsigned.
std::string right(std::size_t width, const std::string& text) {
    return std::string(width - text.size(), ' ') + text;
}

TEST(TaxableBase, TracedWorkedExample) {
    Fixture b;
    b.c.RetDebug = 1;
    b.c.RteBaseMes = "S";
    // 7.5 shows up only in the RteBaseMes line. The bases stay at 284, 283 and 212 as in the
    // untraced example, so wDed takes no part in the arithmetic.
    b.c.wDed = 7.5;
    b.c.wDedsld = 4.25;
    runArithmetic(b, {300.40, 12.60, 0, 0, 0, 4.25, 0, 70.86, 6});
    const std::string zero12 = right(12, "0");
    const std::vector<LineValues> expected =
        {{"Total", {{"Deducible", 0}, {"Salud", 0}, {"Vivienda", 0}, {"Dependiente", 0}}},
         {"Base",
          {{"Exento", 284},
           {"Devengados", 300.4},
           {"Deducciones obligatoria", 12.6},
           {"Salud", 0},
           {"Vivienda", 0},
           {"Dependiente", 0},
           {"Salud obligatoria", 4.25},
           {"Otros ing", 0}}},
         {"RteBaseMes",
          {{"RteBaseMes", "S"},
           {"SalExcento$", 70.86},
           {"LOC:BASEVLR", 300.4},
           {"wDedObl$", 12.6},
           {"wDed$", 7.5},
           {"RteBaseMes", "S"},
           {"Denom_1$", 6}}},
         {"Devengados", {{"Devengados", 300.40}, {"LOC:Otros_Ing", 0}}},
         {"Base",
          {{"Gravable", 283},
           {"Ingresos", 300.40},
           {"Otros ingresos", 0},
           {"Deducciones", 13},
           {"Vivienda", 0},
           {"Prepagada", 0},
           {"Variable dependiente", 0},
           {"Salud obligatoria", 4.25}}},
         {"Base", {{"Gravable", 212}, {"Rpt:Base_gravA", 283}, {"Exento", 70.86}}},
         {"Base",
          {{"Gravable", 212},
           {"Ingresos", 300.40},
           {"Deducciones", 13},
           {"Exento", 70.86},
           {"Vivienda", 0},
           {"Prepagada", 0},
           {"Variable dependiente", 0},
           {"Salud obligatoria", 4}}}};
    expectTraceValues(b.mem.traceLines, expected);
}

// The total is rounded after adding: 10.5 + 20.4 + 1030.5 = 1061.4 gives 1,061, whereas adding the
// rounded parts 11, 20 and 1031 would give 1,062. The parts themselves are traced unrounded.
TEST(TaxableBase, DeclaredDeductionsTotalIsTracedInWholeUnits) {
    Fixture b;
    b.c.RetDebug = 1;
    b.c.DedViv = 10.5;
    b.c.DedSld = 20.4;
    b.c.DedDep = 1030.5;
    listDeclaredDeductions(b.c, b.h);
    expectTraceValues(b.mem.traceLines, {{"Total",
                                          {{"Deducible", "1,061"},
                                           {"Salud", 20.4},
                                           {"Vivienda", 10.5},
                                           {"Dependiente", 1030.5}}}});
}

// Only the monthly share divides by Denom_1. With 0 there, ERR becomes 2 and the divisor is named
// in the trace although RetDebug is not set.
TEST(TaxableBase, ZeroDenominatorLeavesTheMonthlyBaseUnwritten) {
    Fixture b;
    b.c.RPT_BASE_GRAVM.store(99);
    runArithmetic(b, {300.40, 12.60, 0, 0, 0, 4.25, 0, 70.86, 0});
    EXPECT_EQ(b.c.ERR, 2);
    // The 99 stored before the run must still be there, right-aligned in its 15 characters.
    EXPECT_EQ(b.c.RPT_BASE_GRAVM.text(), right(15, "99"));
    expectTraceValues(b.mem.traceLines,
                      {{"Empleado", {{"Empleado", "E001"}, {"calculado: divisor", "Denom_1"}}}});
}

}  // namespace
}  // namespace kolt3
