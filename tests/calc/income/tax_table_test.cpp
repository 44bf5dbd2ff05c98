/*
 * Checks how CalculaPorcentaje turns a taxable base into a withholding percentage, using a small
 * rate table on a memory host. The base in RPT_BASE_GRAV is divided by Denom_1 and then by the UVT
 * value, rounded to whole units and looked up by table class; the row found gives the tax, and the
 * tax over the rounded base gives the percentage. Ubica_RFT does the lookup part and works from
 * wBaseconvertir, so tests that call it directly set that field themselves. Further tests cover
 * zero divisors, the trace lines and a trace that cannot be written.
 */
#include "calc/income/tax_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/calc/income/income_fixture.h"
#include "tests/support/trace_values.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;

// A marginal-rate table in UVT: 0 up to 95, 19 % over 95, 28 % over 150;
// class T0 has one row that covers a base of 0.
struct Fixture : EmployeeFixture {
    // Row values are class, lower limit, upper limit, rate in percent, UVT to subtract and UVT to
    // add. The lower limit is exclusive: a base of 0 finds no row in T1, whose first row starts at
    // 0, but does find the T0 row that starts at -1.
    Fixture() {
        h.data.emp().PORC_RET = 3.456;
        h.data.prf().Clase_TImp = "T1";
        mem.addTableRow({"T1", 0, 95, 0, 0, 0});
        mem.addTableRow({"T1", 95, 150, 19, 95, 0});
        // No upper limit, so this row takes any base over 150.
        mem.addTableRow({"T1", 150, std::nullopt, 28, 150, 10});
        mem.addTableRow({"T0", -1, 10, 19, 95, 0});
        c.Denom_1 = 6;
        c.RetVlrUVT = 1.25;
        // What the previous employee left.
        c.TasaMarginal = 9;
        // The 9s make a lookup without a row prove that it clears these fields.
        c.DescuentoUVT = 9;
        c.AdicionUVT = 9;
        c.Impuesto = 9;
        c.Tarifa = 9;
    }
    // The percentage of a taxable base looked up under a table class.
    void percentage(const char* tableClass, double baseGrav, double denom1, double uvt) {
        // Replaces the fixture's class, Denom_1 and UVT value, so each case states all the inputs
        // of the division.
        h.data.prf().Clase_TImp = tableClass;
        c.RPT_BASE_GRAV.store(baseGrav);
        c.Denom_1 = denom1;
        c.RetVlrUVT = uvt;
        CalculaPorcentaje(c, h);
    }
    int tabimpCalls() const { return callsOf(mem, "O_TABIMP"); }
};

// found is the expected w_TImp, 1 with a row and 0 without. tasa is the rate as a fraction, so 19
// percent is 0.19, while rfteAct and base are listed texts.
struct LookupCase {
    const char* name;
    const char* tableClass;
    double baseGrav, denom1, uvt;
    double baseTabla;
    std::int32_t found;
    double tasa, descuento, adicion, impuesto;
    const char* rfteAct;
    const char* base;
};

TEST(CalculaPorcentaje, TableLookup) {
    // Worked example: 910 / 6 / 1.25 is 121.33, which rounds to 121. The tax is (121 - 95) * 0.19
    // = 4.94, and 4.94 / 121 gives 4.08 percent. In the last row it is (1500 - 150) * 0.28 + 10 =
    // 388, or 25.87 percent. Without a row the percentage is 0.00 but the base is still listed,
    // except that a base of 0 is listed as blanks.
    const LookupCase cases[] = {
        {"worked example", "T1", 910, 6, 1.25, 121, 1, 0.19, 95, 0, 4.94, "   4.08",
         "        121.00"},
        {"no row for the class", "ZZ", 910, 6, 1.25, 121, 0, 0, 0, 0, 0, "   0.00",
         "        121.00"},
        {"an exact half UVT rounds up", "T1", 723, 6, 1, 121, 1, 0.19, 95, 0, 4.94, "   4.08",
         "        121.00"},
        {"row with UVT to add", "T1", 1500, 1, 1, 1500, 1, 0.28, 150, 10, 388, "  25.87",
         "      1,500.00"},
        {"a base of 0 outside every row", "T1", 0, 6, 1.25, 0, 0, 0, 0, 0, 0, "   0.00", ""},
        {"a negative Denom_1 is divided as written", "T1", 910, -6, 1.25, -121, 0, 0, 0, 0, 0,
         "   0.00", "       -121.00"},
    };
    for (const LookupCase& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture b;
        b.percentage(k.tableClass, k.baseGrav, k.denom1, k.uvt);
        EXPECT_EQ(b.c.ERR, 0);
        EXPECT_DOUBLE_EQ(b.c.wBaseconvertir, k.baseGrav / k.denom1);
        EXPECT_EQ(b.c.BaseTabla, k.baseTabla);
        EXPECT_EQ(b.c.w_TImp, k.found);
        EXPECT_DOUBLE_EQ(b.c.TasaMarginal, k.tasa);
        EXPECT_DOUBLE_EQ(b.c.DescuentoUVT, k.descuento);
        EXPECT_DOUBLE_EQ(b.c.AdicionUVT, k.adicion);
        EXPECT_DOUBLE_EQ(b.c.Impuesto, k.impuesto);
        // The found test also keeps this expectation from dividing by a table base of 0.
        EXPECT_DOUBLE_EQ(b.c.Tarifa, k.found ? k.impuesto / k.baseTabla * 100.0 : 0.0);
        EXPECT_EQ(b.c.RPT_RFTE_ACT.text(), k.rfteAct);
        EXPECT_EQ(rtrim(b.c.RPT_BASE.text()), k.base);
        // The percentage the employee had before the run.
        EXPECT_EQ(b.c.RPT_RFTE_ANT.text(), "   3.46");
    }
}

// The host must receive the rounded base as a whole number, because rows are chosen by it and not
// by 121.33.
TEST(CalculaPorcentaje, LooksTheClassAndTheRoundedBaseUp) {
    Fixture b;
    b.c.RPT_BASE_GRAV.store(910);
    CalculaPorcentaje(b.c, b.h);
    ASSERT_EQ(b.tabimpCalls(), 1);
    // The table lookup is the last host call recorded, so back() is the one to inspect.
    const host::memory::Call& call = b.mem.calls.back();
    ASSERT_EQ(call.args.size(), 2u);
    EXPECT_EQ(call.args[0], "T1");
    EXPECT_EQ(call.args[1], "121");
}

// lookups tells whether the stop comes before or after the table is read.
struct ZeroDivisorCase {
    const char* name;
    const char* tableClass;
    double baseGrav, denom1, uvt;
    const char* divisor;
    int lookups;
};

TEST(CalculaPorcentaje, ZeroDivisorsStopTheEmployee) {
    // Denom_1 and the UVT value are needed to work out the base, so a zero there stops before any
    // lookup. A base of 0 becomes a divisor only when a row is found, since the percentage divides
    // by it; that is why this case uses T0 and expects one lookup.
    const ZeroDivisorCase cases[] = {
        {"Denom_1", "T1", 910, 0, 1.25, "Denom_1", 0},
        {"UVT value", "T1", 910, 6, 0, "RetVlrUVT", 0},
        {"a row found for a base of 0", "T0", 0, 6, 1.25, "BaseTabla", 1},
    };
    for (const ZeroDivisorCase& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture b;
        b.percentage(k.tableClass, k.baseGrav, k.denom1, k.uvt);
        EXPECT_EQ(b.c.ERR, 2);
        // RetDebug is not set here, so the line naming the divisor does not depend on tracing.
        expectTraceValues(b.mem.traceLines,
                          {{"Empleado", {{"Empleado", "E001"}, {"divisor", k.divisor}}}});
        EXPECT_EQ(b.tabimpCalls(), k.lookups);
        // An infinity or NaN here would mean that the division was carried out before the stop.
        EXPECT_TRUE(std::isfinite(b.c.wBaseconvertir));
        EXPECT_TRUE(std::isfinite(b.c.BaseTabla));
        EXPECT_TRUE(std::isfinite(b.c.Tarifa));
        // Neither the percentage nor the base in UVT is listed.
        EXPECT_EQ(b.c.RPT_RFTE_ACT.text(), "       ");
        EXPECT_EQ(b.c.RPT_BASE.text(), std::string(14, ' '));
    }
}

// With a row found, two lines come from Ubica_RFT and the last from CalculaPorcentaje. The second
// line has the rate as the fraction 0.19, while the last one has the row's values as stored: 19,
// 95 and 0.
TEST(Ubica_RFT, TracedPass) {
    Fixture b;
    b.c.RetDebug = 1;
    b.c.RPT_BASE_GRAV.store(910);
    CalculaPorcentaje(b.c, b.h);
    expectTraceValues(b.mem.traceLines, {{"Base",
                                          {{"Tabla", 121},
                                           {"wBaseconvertir$", 151.66666666666666},
                                           {"w_TImp#", 1},
                                           {"PRF:Clase_TImp", "T1"},
                                           {"VlrUVT", 1.25}}},
                                         {"Base",
                                          {{"Tabla", 121},
                                           {"Marginal", 0.19},
                                           {"Descuento UVT", 95},
                                           {"Adicion UVT", 0},
                                           {"Impuesto$", 4.94},
                                           {"Tarifa", 4.082644628099174},
                                           {"VlrUVT", 1.25}}},
                                         {"Ubica_RFT",
                                          {{"Retencion", 4.08},
                                           {"Variable", 1},
                                           {"Tabla", 19},
                                           {"Variable", 2},
                                           {"Tabla", 95},
                                           {"Variable", 3},
                                           {"Tabla", 0},
                                           {"Impuesto$", 4.94},
                                           {"RPT:Base", "121.00"}}}});
}

// Without a row only the line about the lookup itself is written, with w_TImp 0; the line with
// rate, tax and percentage is left out.
TEST(Ubica_RFT, TracedPassWithoutARow) {
    Fixture b;
    b.c.RetDebug = 1;
    b.h.data.prf().Clase_TImp = "ZZ";
    // Normally set by CalculaPorcentaje. 151.25 / 1.25 is exactly 121, so rounding plays no part.
    b.c.wBaseconvertir = 151.25;
    Ubica_RFT(b.c, b.h);
    expectTraceValues(b.mem.traceLines, {{"Base",
                                          {{"Tabla", 121},
                                           {"wBaseconvertir$", 151.25},
                                           {"w_TImp#", 0},
                                           {"PRF:Clase_TImp", "ZZ"},
                                           {"VlrUVT", 1.25}}}});
}

// A failed append of Ubica_RFT's own lines must neither prompt nor set ERR, and the lookup still
// delivers its base.
TEST(Ubica_RFT, ItsLinesBypassTheTraceWritersErrorHandling) {
    Fixture b;
    b.c.RetDebug = 1;
    // Makes trace appends fail from the very first one.
    b.mem.failTraceAppendsFrom = 0;
    b.c.wBaseconvertir = 151.25;
    Ubica_RFT(b.c, b.h);
    EXPECT_TRUE(b.mem.stopPrompts.empty());
    EXPECT_EQ(b.c.ERR, 0);
    EXPECT_EQ(b.c.BaseTabla, 121);
    // The percentage line of CalculaPorcentaje goes through the writer.
    Fixture p;
    p.c.RetDebug = 1;
    p.mem.failTraceAppendsFrom = 0;
    p.c.RPT_BASE_GRAV.store(910);
    CalculaPorcentaje(p.c, p.h);
    // Ubica_RFT's lines fail silently in this run too, so the single prompt belongs to the
    // percentage line.
    EXPECT_EQ(p.mem.stopPrompts.size(), 1u);
}

// The listed percentage must be the same 4.08 as in the traced run, so the result does not hang on
// tracing.
TEST(Ubica_RFT, NothingIsTracedWhenTracingIsOff) {
    Fixture b;
    b.c.RPT_BASE_GRAV.store(910);
    CalculaPorcentaje(b.c, b.h);
    EXPECT_TRUE(b.mem.traceLines.empty());
    EXPECT_EQ(b.c.RPT_RFTE_ACT.text(), "   4.08");
}

}  // namespace
}  // namespace kolt3
