/*
 * Runs VAR_TRAB against a memory host and checks the health, housing and dependants deductions it
 * leaves in DedSld, DedViv and DedDep. Each scenario starts with setUpRun for the employee and
 * period, adds declared values, parameters, history and denominators, and calls VAR_TRAB last. A
 * table covers amounts and caps, and separate tests look at the recorded host calls. The trace
 * tests hand whole scenarios to expectTrace, which replays each one on fresh hosts, so
 * expectations inside a scenario are checked in every replay.
 */
#include "calc/deductions/declared_deductions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/calc/deductions/deductions_fixture.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;

// The policy's variable numbers (5 prepaid health, 7 housing interest, 9
// dependants unless a test says otherwise) and the values the employee
// declared under 5, 7 and 9.
struct Declared {
    // Member order matters: the case table fills these by position, and the designated
    // initialisers further down must follow it.
    std::int16_t health = 5, housing = 7, dependants = 9;
    double healthValue = 0, housingValue = 0, dependantsValue = 0;
};

// The values are stored under the fixed numbers 5, 7 and 9 whatever d says. A health number of 261
// therefore finds its 100 only if it is narrowed to a byte, 261 - 256 = 5.
void declare(host::memory::MemoryHost& mem, CalcContext& c, const Declared& d) {
    mem.prf().Vrb_Sld = d.health;
    mem.prf().N_Var_Trab = d.housing;
    c.PRF_Vrb_Dep = d.dependants;
    mem.setWorkerVariable(kEmployee, 5, d.healthValue);
    mem.setWorkerVariable(kEmployee, 7, d.housingValue);
    mem.setWorkerVariable(kEmployee, 9, d.dependantsValue);
}

// Housing interest accumulated in grouping VIV (concept V01).
void housingHistory(host::memory::MemoryHost& mem, double total) {
    // The date falls inside the period of setUpRun. RetAgrupBaseViv must also name VIV for the
    // deduction to use this total.
    mem.addGrouping("VIV", "V01");
    mem.addHistory(kEmployee, "V01", day(2026, 2, 1), total);
}

// Six months (Denom_1 and Denom_2 6), UVT 10, gross income 30000.
void sixMonths(CalcContext& c) {
    // Denom_1 divides the accumulated housing total into a monthly amount and Denom_2 multiplies
    // monthly amounts up to the period: 2400 / 6 = 400, then 400 x 6 = 2400.
    c.Denom_1 = 6;
    c.Denom_2 = 6;
    c.RetVlrUVT = 10;
    c.LOC_ING_BRUT = 30000;
}

struct DeclaredCase {
    const char* name;
    Declared declared;
    std::map<std::string, std::string> params;
    double housingTotal;  // accumulated in grouping VIV
    double uvt;
    // Expected results; kKept means that VAR_TRAB must not write the field.
    double dedSld, dedViv, dedDep;
    double denom1 = 6;
};

// Equal to no calculated amount in the table, so a field that still holds it was left alone.
constexpr double kKept = 777;  // what the previous employee left

// Health is the declared value times Denom_2, capped at 16 x UVT 10 x 6 = 960: 100 gives 600,
// while 200 gives 1200 and is cut. A configured TopSalud is multiplied by the UVT but not by the
// months, 50 x 10 = 500. Housing is capped by the month before it is multiplied, so 1500 becomes
// 1000 and then 6000. A zero housing cap applies and gives 0; a zero health or dependants cap is
// ignored.
TEST(DeclaredDeductions, ValuesAndCaps) {
    // A positive dependants value only switches the deduction on; the amount is a share of gross
    // income, 10 % of 30000 = 3000, against a default cap of 32 x 10 x 6 = 1920. Negative declared
    // values are kept as they are, not multiplied by the months.
    const DeclaredCase cases[] = {
        {"no variable numbers", {0, -1, 0, 100, 300, 1}, {}, 0, 10, kKept, kKept, kKept},
        // Prepaid health: the default cap is 16 UVT a month of Denom_2.
        {"health below the default cap", {5, 0, 0, 100, 0, 0}, {}, 0, 10, 600, kKept, kKept},
        {"health above the default cap", {5, 0, 0, 200, 0, 0}, {}, 0, 10, 960, kKept, kKept},
        {"health cap set for the whole period",
         {5, 0, 0, 100, 0, 0},
         {{"TopSalud", "50"}},
         0,
         10,
         500,
         kKept,
         kKept},
        {"health cap 0 with UVT 0 is not applied",
         {5, 0, 0, 200, 0, 0},
         {},
         0,
         0,
         1200,
         kKept,
         kKept},
        {"negative health value stays", {5, 0, 0, -40, 0, 0}, {}, 0, 10, -40, kKept, kKept},
        {"variable number wraps to a byte", {261, 0, 0, 100, 0, 0}, {}, 0, 10, 600, kKept, kKept},
        // Housing: a monthly cap in money, default 100 UVT.
        {"housing below the default cap",
         {0, 7, 0, 0, 300, 0},
         {{"RetAgrupBaseViv", ""}},
         0,
         10,
         kKept,
         1800,
         kKept},
        {"housing above the default cap",
         {0, 7, 0, 0, 1500, 0},
         {{"RetAgrupBaseViv", ""}},
         0,
         10,
         kKept,
         6000,
         kKept},
        {"housing cap set in money",
         {0, 7, 0, 0, 500, 0},
         {{"RetAgrupBaseViv", ""}, {"RetTopViv", "400"}},
         0,
         10,
         kKept,
         2400,
         kKept},
        {"housing from the grouping",
         {0, 7, 0, 0, 300, 0},
         {{"RetAgrupBaseViv", "VIV"}},
         2400,
         10,
         kKept,
         2400,
         kKept},
        {"housing grouping with nothing keeps the declared value",
         {0, 7, 0, 0, 300, 0},
         {{"RetAgrupBaseViv", "VIV"}},
         -100,
         10,
         kKept,
         1800,
         kKept},
        {"housing default cap 0 with UVT 0",
         {0, 7, 0, 0, 300, 0},
         {{"RetAgrupBaseViv", ""}},
         0,
         0,
         kKept,
         0,
         kKept},
        {"negative housing value stays", {0, 7, 0, 0, -20, 0}, {}, 0, 10, kKept, -20, kKept},
        // Dependants: 10 % of the gross income, default cap 32 UVT a month.
        {"dependants above the default cap", {0, 0, 9, 0, 0, 1}, {}, 0, 10, kKept, kKept, 1920},
        {"dependants below the default cap", {0, 0, 9, 0, 0, 1}, {}, 0, 100, kKept, kKept, 3000},
        {"dependants at 20 % under a set cap",
         {0, 0, 9, 0, 0, 1},
         {{"PorcDep", "20"}, {"TopDepend", "1000"}},
         0,
         10,
         kKept,
         kKept,
         6000},
        {"dependants cap 0 with UVT 0 is not applied",
         {0, 0, 9, 0, 0, 1},
         {},
         0,
         0,
         kKept,
         kKept,
         3000},
        {"negative dependants value stays", {0, 0, 9, 0, 0, -1}, {}, 0, 10, kKept, kKept, -1},
        {"all three", {5, 7, 9, 100, 300, 2}, {{"RetAgrupBaseViv", ""}}, 0, 100, 600, 1800, 3000},
        // -100 a month: no cap applies to a value that is not positive.
        {"a negative Denom_1 divides the housing total as written",
         {0, 7, 0, 0, 300, 0},
         {{"RetAgrupBaseViv", "VIV"}},
         600,
         10,
         kKept,
         -600,
         kKept,
         -6},
    };
    for (const DeclaredCase& k : cases) {
        host::memory::MemoryHost mem;
        CalcContext c;
        setUpRun(mem, c);
        declare(mem, c, k.declared);
        for (const auto& [name, value] : k.params) mem.setParam(kConcept, name, value);
        housingHistory(mem, k.housingTotal);
        sixMonths(c);
        // Must follow sixMonths, which sets Denom_1 and the UVT itself.
        c.Denom_1 = k.denom1;
        c.RetVlrUVT = k.uvt;
        c.DedSld = c.DedViv = c.DedDep = kKept;
        VAR_TRAB(c, mem.host());
        EXPECT_DOUBLE_EQ(c.DedSld, k.dedSld) << k.name;
        EXPECT_DOUBLE_EQ(c.DedViv, k.dedViv) << k.name;
        EXPECT_DOUBLE_EQ(c.DedDep, k.dedDep) << k.name;
        // A negative divisor is not an error: 600 / -6 = -100 a month, and -100 x 6 = -600.
        EXPECT_EQ(c.ERR, 0) << k.name;
    }
}

// Zero and negative variable numbers both switch a deduction off, so VAR_TRAB must return without
// a single recorded host call.
TEST(DeclaredDeductions, SkippedVariablesAreNotRead) {
    host::memory::MemoryHost mem;
    CalcContext c;
    setUpRun(mem, c);
    mem.prf().Vrb_Sld = 0;
    mem.prf().N_Var_Trab = -3;
    c.PRF_Vrb_Dep = 0;
    VAR_TRAB(c, mem.host());
    EXPECT_TRUE(mem.calls.empty());
}

// The cap is looked up under the concept in GLO:TAB_C, not the current one. The two entries tell
// the keys apart: 50 x UVT 10 cuts 600 to 500, while the entry of 1 would cut it to 10.
TEST(DeclaredDeductions, ParametersUseTheirKeys) {
    host::memory::MemoryHost mem;
    CalcContext c;
    setUpRun(mem, c);
    setTabCConcept(mem.globals(), "T009");
    mem.setParam("T009", "TopSalud", "50");
    mem.setParam(kConcept, "TopSalud", "1");  // read with the wrong key
    // With housing and dependants off, TopSalud is the one parameter read, which lets the loop
    // below hold every VARCPTGEN call to the same arguments.
    declare(mem, c, {.housing = 0, .dependants = 0, .healthValue = 100});
    sixMonths(c);
    VAR_TRAB(c, mem.host());
    EXPECT_DOUBLE_EQ(c.DedSld, 500);
    // Without this flag the loop would also pass if no VARCPTGEN call had been made.
    bool seen = false;
    for (const auto& call : mem.calls) {
        if (call.function != "VARCPTGEN") continue;
        seen = true;
        EXPECT_EQ(call.args, (std::vector<std::string>{"TopSalud", "No", "No", "T009", "0"}));
    }
    EXPECT_TRUE(seen);
}

// Drives all three deductions over their caps: health 1200 to 960, housing 9000 / 6 = 1500 a month
// to 1000, dependants 3000 to 1920. The accumulated 9000 takes the place of the declared 300.
void declaredPass(host::memory::MemoryHost& mem, CalcContext& c) {
    declare(mem, c, {.healthValue = 200, .housingValue = 300, .dependantsValue = 1});
    mem.setParam(kConcept, "RetAgrupBaseViv", "VIV");
    mem.setParam(kConcept, "Ret:DenDep", "");
    housingHistory(mem, 9000);
    sixMonths(c);
    // Unlike 6 and unlike each other, so a trace line that shows the wrong denominator is caught.
    c.Denom_3 = 4;
    c.Denom_4 = 5;
    VAR_TRAB(c, mem.host());
}

// The default caps appear in two steps, first times the months and then times the UVT: 16 x 6 = 96
// becomes 960, and 32 x 6 = 192 becomes 1920. Thirteen of the lines go through the trace writer,
// and expectTrace wants as many stop prompts when appends fail, so the direct marks are checked
// too.
TEST(DeclaredTrace, FullPass) {
    expectTrace(declaredPass,
                {{},
                 {"VAR_TRAB", {{"PRF:Vrb_Sld", 5}, {"PRF:N_Var_Trab", 7}, {"PRF:Vrb_Dep", 9}}},
                 {"VARIABLE", {{"SALUD", 5}, {"VALOR", 200}}},
                 {"NUEVA", {{"SALUD", 5}, {"VALOR", 1200}, {"DENOM_2$", 6}}},
                 {"TOPE", {{"DedSld$", 1200}}},
                 {"Nuevo", {{"TopSalud", 96}, {"DENOM_2$", 6}}},
                 direct({"Variable", {{"Salud", 1200}, {"TopSalud", 96}}}),
                 direct({"Variable", {{"Salud", 1200}, {"TopSalud", 960}, {"valor uvt", 10}}}),
                 direct({"Variable", {{"Tope", 960}, {"TopSalud", 960}}}),
                 {"VARIABLE", {{"VIVIENDA", 7}, {"VALOR", 300}, {"Denom_1$", 6}}},
                 {"Buscar",
                  {{"Agrupacion", "VIV"}, {"wVivieda$", 9000}, {"DedViv$", 1500}, {"Denom_1$", 6}}},
                 {"TOPE", {{"DedViv$", 1500}, {"PrfTopViv", 1000}}},
                 {"DESPUES", {{"DedViv$", 1000}, {"RetTopViv", 1000}}},
                 {"NUEVA", {{"VIVIENDA", 6000}, {"Denom_2$", 6}}},
                 {"Deducible", {{"Vivienda", 6000}}},
                 direct({"VARIABLE", {{"DEPENDIENTES", 9}, {"Valor", 1}}}),
                 direct({"RteBaseMes", {{"RteBaseMes", "MES"}, {"TopDepend", 0}, {"DENOM_4$", 5}}}),
                 {"Nuevo", {{"TopDepend", 192}, {"DENOM_2$", 6}}},
                 direct({"Total",
                         {{"Brutos", 30000},
                          {"DENOM_1$", 6},
                          {"DENOM_2$", 6},
                          {"DENOM_3$", 4},
                          {"DENOM_4$", 5},
                          {"Ret:DenDep", "DV"}}}),
                 direct({"Variable",
                         {{"Dependientes", 3000},
                          {"TopDepend", 192},
                          {"Ingresos brutos", 30000},
                          {"PorcDep", 0.1}}}),
                 direct({"Variable",
                         {{"Dependientes", 3000}, {"TopDepend", 1920}, {"valor uvt", 10}}}),
                 direct({"Variable", {{"Tope", 1920}, {"TopDepend", 1920}}})});
    expectUntracedLines(declaredPass, {});
}

TEST(DeclaredTrace, FullPassWording) {
    expectGoldenTrace(declaredPass, "tests/calc/deductions/golden/DeclaredFullPass.trace");
}

// A cap equal to the deduction leaves it, and writes no capping line.
TEST(DeclaredTrace, CapsEqualToTheDeductionAreNotApplied) {
    // Each amount sits exactly on its cap: 160 x 6 = 960, 1000 a month = 100 x 10, and 3000 = 300
    // x 10. The comparison must be strict; capping at equality would add the lines that follow a
    // cap in the full pass.
    expectTrace(
        [](host::memory::MemoryHost& mem, CalcContext& c) {
            declare(mem, c, {.healthValue = 160, .housingValue = 1000, .dependantsValue = 1});
            mem.setParam(kConcept, "RetAgrupBaseViv", "");
            mem.setParam(kConcept, "TopDepend", "300");
            mem.setParam(kConcept, "Ret:DenDep", "X");
            sixMonths(c);
            VAR_TRAB(c, mem.host());
            EXPECT_DOUBLE_EQ(c.DedSld, 960);
            EXPECT_DOUBLE_EQ(c.DedViv, 6000);
            EXPECT_DOUBLE_EQ(c.DedDep, 3000);
        },
        {{},
         {"VAR_TRAB", {{"PRF:Vrb_Sld", 5}, {"PRF:N_Var_Trab", 7}, {"PRF:Vrb_Dep", 9}}},
         {"VARIABLE", {{"SALUD", 5}, {"VALOR", 160}}},
         {"NUEVA", {{"SALUD", 5}, {"VALOR", 960}, {"DENOM_2$", 6}}},
         {"TOPE", {{"DedSld$", 960}}},
         {"Nuevo", {{"TopSalud", 96}, {"DENOM_2$", 6}}},
         direct({"Variable", {{"Salud", 960}, {"TopSalud", 96}}}),
         direct({"Variable", {{"Salud", 960}, {"TopSalud", 960}, {"valor uvt", 10}}}),
         {"VARIABLE", {{"VIVIENDA", 7}, {"VALOR", 1000}, {"Denom_1$", 6}}},
         {"TOPE", {{"DedViv$", 1000}, {"PrfTopViv", 1000}}},
         {"NUEVA", {{"VIVIENDA", 6000}, {"Denom_2$", 6}}},
         {"Deducible", {{"Vivienda", 6000}}},
         direct({"VARIABLE", {{"DEPENDIENTES", 9}, {"Valor", 1}}}),
         direct({"RteBaseMes", {{"RteBaseMes", "MES"}, {"TopDepend", 300}, {"DENOM_4$", 0}}}),
         {"Nuevo", {{"TopDepend", 300}, {"DENOM_2$", 6}}},
         direct({"Total",
                 {{"Brutos", 30000},
                  {"DENOM_1$", 6},
                  {"DENOM_2$", 6},
                  {"DENOM_3$", 0},
                  {"DENOM_4$", 0},
                  {"Ret:DenDep", "X"}}}),
         direct({"Variable",
                 {{"Dependientes", 3000},
                  {"TopDepend", 300},
                  {"Ingresos brutos", 30000},
                  {"PorcDep", 0.1}}}),
         direct({"Variable", {{"Dependientes", 3000}, {"TopDepend", 3000}, {"valor uvt", 10}}})});
}

// A zero Denom_1 under a housing grouping stops the employee: nothing
// after it is computed.
void housingZeroDivisor(host::memory::MemoryHost& mem, CalcContext& c) {
    // Health is off, so housing is the first variable handled, and the single LEERVRBTRB call
    // counted at the end is its own.
    declare(mem, c, {.health = 0, .housingValue = 300, .dependantsValue = 1});
    mem.setParam(kConcept, "RetAgrupBaseViv", "VIV");
    housingHistory(mem, 9000);
    sixMonths(c);
    c.Denom_1 = 0;
    c.DedDep = kKept;
    VAR_TRAB(c, mem.host());
    // The zero divisor sets ERR to 2. DedViv keeps the declared 300, neither multiplied nor
    // capped, and DedDep is untouched because the run ends before dependants.
    EXPECT_EQ(c.ERR, 2);
    EXPECT_DOUBLE_EQ(c.DedViv, 300);
    EXPECT_DOUBLE_EQ(c.DedDep, kKept);
    EXPECT_EQ(callsOf(mem, "LEERVRBTRB"), 1);
}

TEST(DeclaredTrace, ZeroHousingDivisor) {
    expectTrace(housingZeroDivisor,
                {{},
                 {"VAR_TRAB", {{"PRF:Vrb_Sld", 0}, {"PRF:N_Var_Trab", 7}, {"PRF:Vrb_Dep", 9}}},
                 {"VARIABLE", {{"VIVIENDA", 7}, {"VALOR", 300}, {"Denom_1$", 0}}},
                 {zeroDivisorLine("Denom_1")}});
    // The stop is logged even with tracing off, and it is then the only line written.
    expectUntracedLines(housingZeroDivisor, {zeroDivisorLine("Denom_1")});
}

}  // namespace
}  // namespace kolt3
