/*
 * Runs CalculabaseAcum against a memory host and checks the totals it leaves in the context, the
 * order of its O_SALPRO calls and the trace lines it writes. Each test posts dated history through
 * pay, sets groupings, cut-off and denominators, runs the calculation once per fixture and reads
 * the results back. Control follows a fixed path: the taxable base first, then other income, base
 * 2 and interest, with sub-period totals when a cut-off applies. A base that is not positive, or a
 * zero Denom_1 with a base 2 total, ends that path early. Fields are often preset to odd values so
 * that a reset can be told from a field left alone.
 */
#include "calc/income/income_bases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/calc/income/income_fixture.h"
#include "tests/support/golden_lines.h"
#include "tests/support/trace_values.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;

// One employee over the first half of 2026 with the four groupings set.
struct Fixture : AccumulationFixture {
    // The base fixture already sets BAS and INT, so only other income and base 2 are switched on
    // here. Tests that count host calls blank these groupings again.
    Fixture() {
        host::EmpRecord& e = h.data.emp();
        e.ID_ALTERNO = "ALT1";
        e.TIPO_NOMINA = "QN";
        c.RetAgrupa_Otr = "OTR";
        c.RetAgrupa_2 = "B2";
    }
};

// With the other groupings blank and no cut-off set, the taxable base is the only host call, so
// calls[0] holds all its arguments. F_I carries a fraction of 0.75 and the start day must still
// arrive as the whole day kJan1, not rounded up to the next one.
TEST(CalculabaseAcum, PassesTheEmployeeAndThePeriodStartTruncated) {
    Fixture b;
    b.c.F_I = kJan1 + 0.75;
    b.c.RetAgrupa_Otr = "";
    b.c.RetAgrupa_2 = "";
    b.c.RetAgrupa_Int = "";
    b.pay("SAL", kJan1, 100);
    CalculabaseAcum(b.c, b.h);
    ASSERT_EQ(b.mem.calls.size(), 1u);
    const std::vector<std::string>& a = b.mem.calls[0].args;
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(a[0], "ALT1");
    EXPECT_EQ(a[1], "QN");
    EXPECT_EQ(a[2], "E001");
    // Compared without trailing blanks, so the test does not depend on how far the grouping code
    // is padded.
    EXPECT_EQ(rtrim(a[3]), "BAS");
    EXPECT_EQ(a[4], std::to_string(kJan1));
    EXPECT_EQ(a[5], std::to_string(kJun30));
    EXPECT_EQ(a[6], "0");
    EXPECT_DOUBLE_EQ(b.c.LOC_BASEVLR, 100);
}

// The first row of numbers is what gets paid plus the divisor, the second is what the context must
// hold afterwards. rptOtros is the listed text, so its leading blanks count.
struct TotalsCase {
    const char* name;
    double base, otros, base2, interest, denom1;
    double baseVlr, otrosIng, vlrAg2, vlrAgInt, ingBrut;
    const char* rptOtros;
};

TEST(CalculabaseAcum, PeriodTotals) {
    // Base 2 is the only total here that is divided: 600 / 6 adds 100 to 1200 and gives 1300,
    // while 600 / -6 takes 100 away and gives 1100. Other income keeps 250.6 in the numeric fields
    // and rounds to 251 only in the listed text. Gross income is 1200 + 50 = 1250 and ignores the
    // 100 from base 2.
    const TotalsCase cases[] = {
        {"base only", 1200, 0, 0, 0, 6, 1200, 0, 0, 0, 1200, "           0"},
        {"base 2 of 600 over Denom_1 6 adds 100", 1200, 0, 600, 0, 6, 1300, 0, 100, 0, 1200,
         "           0"},
        {"ING_BRUT is the base plus the interest, without base 2", 1200, 0, 600, 50, 6, 1300, 0,
         100, 50, 1250, "           0"},
        {"other income stays a period total", 1200, 250.6, 0, 0, 6, 1200, 250.6, 0, 0, 1200,
         "         251"},
        {"negative totals count as nothing", 1200, -30, -600, -50, 6, 1200, 0, 0, 0, 1200,
         "           0"},
        {"a negative Denom_1 is divided as written", 1200, 0, 600, 0, -6, 1100, 0, -100, 0, 1200,
         "           0"},
    };
    for (const TotalsCase& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture b;
        b.c.Denom_1 = k.denom1;
        b.pay("SAL", kJan1 + 10, k.base);
        // A zero amount posts no history at all, so these cases also cover a grouping that is
        // asked for but finds no entries.
        if (k.otros != 0) b.pay("OTI", kJan1 + 20, k.otros);
        if (k.base2 != 0) b.pay("HEX", kJan1 + 30, k.base2);
        if (k.interest != 0) b.pay("ICE", kJan1 + 40, k.interest);
        CalculabaseAcum(b.c, b.h);
        EXPECT_EQ(b.c.ERR, 0);
        EXPECT_DOUBLE_EQ(b.c.LOC_BASEVLR, k.baseVlr);
        EXPECT_DOUBLE_EQ(b.c.W_OTROING, k.otrosIng);
        EXPECT_DOUBLE_EQ(b.c.LOC_Otros_Ing, k.otrosIng);
        EXPECT_EQ(b.c.RPT_OTROS_ING.text(), k.rptOtros);
        EXPECT_DOUBLE_EQ(b.c.W_VLRAG2, k.vlrAg2);
        EXPECT_DOUBLE_EQ(b.c.W_VLRAGint, k.vlrAgInt);
        EXPECT_DOUBLE_EQ(b.c.LOC_ING_BRUT, k.ingBrut);
    }
}

// A total of 0 or -50 gives a taxable base of 0, yet LOC_ING_BRUT keeps the signed total. The
// cut-off, other income and interest are all set up, so a calculation that went on would show up
// as extra O_SALPRO calls.
TEST(CalculabaseAcum, NoPositiveBaseStopsBeforeEveryOtherAccumulation) {
    for (double total : {0.0, -50.0}) {
        SCOPED_TRACE(total);
        Fixture b;
        b.c.PrfFechaCorte = kMar31;
        // The 7s stand for the previous employee's results. They separate the fields cleared
        // before the early stop from those written only after it, which keep their old value.
        b.c.W_OTROING = 7;
        b.c.LOC_Otros_Ing = 7;
        b.c.W_VLRAGint = 7;
        b.c.W_VLR11 = 7;
        b.c.W_VLRAG2 = 7;
        b.c.RPT_OTROS_ING.store(7);
        if (total != 0) b.pay("SAL", kJan1, total);
        b.pay("OTI", kJan1, 300);
        b.pay("ICE", kJan1, 300);
        CalculabaseAcum(b.c, b.h);
        EXPECT_EQ(b.c.LOC_BASEVLR, 0.0);
        EXPECT_EQ(b.c.LOC_ING_BRUT, total);
        EXPECT_EQ(b.salproGroupings(), std::vector<std::string>{"BAS"});
        // Left as the previous employee had them.
        EXPECT_EQ(b.c.W_OTROING, 7);
        EXPECT_EQ(b.c.LOC_Otros_Ing, 7);
        EXPECT_EQ(b.c.W_VLRAGint, 7);
        EXPECT_EQ(b.c.RPT_OTROS_ING.text(), "           7");
        // Reset for every employee.
        EXPECT_EQ(b.c.W_VLR11, 0.0);
        EXPECT_EQ(b.c.W_VLRAG2, 0.0);
    }
}

// called lists the groupings in the order the host must be asked for them, with BAS first.
struct GroupingCase {
    const char* name;
    const char* otr;
    const char* b2;
    const char* inte;
    std::vector<std::string> called;
};

// A grouping made up only of blanks counts as not set and its call is skipped. The text "No" has
// no special meaning and is passed on as a code, once for each of the three groupings.
TEST(CalculabaseAcum, BlankGroupingsAreNotAccumulated) {
    const GroupingCase cases[] = {
        {"all blank", "", "", "", {"BAS"}},
        {"blanks only", "    ", " ", "  ", {"BAS"}},
        {"all set", "OTR", "B2", "INT", {"BAS", "OTR", "B2", "INT"}},
        {"No is a grouping like any other", "No", "No", "No", {"BAS", "No", "No", "No"}},
        {"only base 2", "", "B2", "", {"BAS", "B2"}},
    };
    for (const GroupingCase& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture b;
        b.c.RetAgrupa_Otr = k.otr;
        b.c.RetAgrupa_2 = k.b2;
        b.c.RetAgrupa_Int = k.inte;
        // A positive base is needed here, because without it the calculation stops after BAS and
        // the other groupings are not reached.
        b.pay("SAL", kJan1, 1200);
        b.pay("OTI", kJan1, 10);
        b.pay("HEX", kJan1, 600);
        b.pay("ICE", kJan1, 20);
        CalculabaseAcum(b.c, b.h);
        EXPECT_EQ(b.salproGroupings(), k.called);
    }
}

// Unlike the optional groupings, the taxable one is not skipped when blank. The host is asked with
// an empty code, finds nothing under it, and the resulting base of 0 ends the calculation there.
TEST(CalculabaseAcum, BlankTaxableGroupingStillAsksTheHost) {
    Fixture b;
    b.c.RetSemBas = "";
    b.pay("SAL", kJan1, 1200);
    CalculabaseAcum(b.c, b.h);
    EXPECT_EQ(b.salproGroupings(), std::vector<std::string>{""});
    EXPECT_EQ(b.c.LOC_BASEVLR, 0.0);
}

// firstDays holds the start day of each expected sub-period call, which shows both how many calls
// were made and for which part.
struct SubPeriodCase {
    const char* name;
    std::int32_t cutOff;
    double denom11, denom12;
    double vlr11, vlr12;
    std::vector<std::string> firstDays;  // of the sub-period calls
};

// A part is asked for only when the cut-off is above 0 and its own denominator is positive;
// otherwise its total becomes 0. The second part's -500 is kept as it is, although negative other
// income, base 2 and interest count as 0.
TEST(CalculabaseAcum, SubPeriodTotalsAreTakenAsReturned) {
    const std::string jan1 = std::to_string(kJan1), apr1 = std::to_string(kMar31 + 1);
    const SubPeriodCase cases[] = {
        {"no cut-off", 0, 3, 3, 0, 0, {}},
        {"negative cut-off", -5, 3, 3, 0, 0, {}},
        {"both sub-periods", kMar31, 3, 3, 600, -500, {jan1, apr1}},
        {"Denom11 zero", kMar31, 0, 3, 0, -500, {apr1}},
        {"Denom11 negative", kMar31, -1, 3, 0, -500, {apr1}},
        {"Denom12 zero", kMar31, 3, 0, 600, 0, {jan1}},
        // No day follows the last day number: the second part is empty.
        {"cut-off on the last day number",
         std::numeric_limits<std::int32_t>::max(),
         0,
         3,
         0,
         0,
         {"2147483647"}},
    };
    for (const SubPeriodCase& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture b;
        b.c.RetAgrupa_Otr = "";
        b.c.RetAgrupa_2 = "";
        b.c.RetAgrupa_Int = "";
        b.c.PrfFechaCorte = k.cutOff;
        b.c.Denom11 = k.denom11;
        b.c.Denom12 = k.denom12;
        // Preset to 9 so that a skipped part has to be cleared to 0 and not merely left alone.
        b.c.W_VLR11 = 9;
        b.c.W_VLR12 = 9;
        // The first part is 500 + 100 = 600 and the second is 200 - 700 = -500. Together they give
        // a base of 100, which is positive and so lets the calculation reach the sub-periods.
        b.pay("SAL", kJan1 + 15, 500);
        b.pay("SAL", kMar31, 100);  // the cut-off day belongs to the first part
        b.pay("SAL", kMar31 + 1, 200);
        b.pay("SAL", kMar31 + 30, -700);
        CalculabaseAcum(b.c, b.h);
        EXPECT_DOUBLE_EQ(b.c.LOC_BASEVLR, 100);
        EXPECT_DOUBLE_EQ(b.c.W_VLR11, k.vlr11);
        EXPECT_DOUBLE_EQ(b.c.W_VLR12, k.vlr12);
        std::vector<std::string> firstDays;
        // Call 0 is the taxable base. The other groupings are blank, so the calls after it belong
        // to the sub-periods.
        for (std::size_t i = 1; i < b.mem.calls.size(); ++i)
            firstDays.push_back(b.mem.calls[i].args.at(4));
        EXPECT_EQ(firstDays, k.firstDays);
    }
}

// porcSalInt is the system percentage and factPrest the employee's own factor. integral is the
// expected flag, which depends only on the two codes and can be 1 even when nothing is reduced.
struct IntegralCase {
    const char* name;
    const char* relLaboral;
    const char* relSalIn;
    const char* ps1;
    const char* ps2;
    double porcSalInt, factPrest;
    std::int32_t integral;
    double porcPrestacional;  // expected when reduced, else the value left untouched (-1)
    double baseVlr, vlr11, vlr12;
};

TEST(CalculabaseAcum, IntegralSalaryReduction) {
    // Before any reduction: base 1200 + base 2 of 600 / 6, sub-periods 700 and 500.
    const IntegralCase cases[] = {
        {"lower-case i with N: system percentage", "INT", "INT", "i", "N", 30, 0, 1, 30, 910, 490,
         350},
        {"E and a factor of 25", "INT", "INT", "I", "E", 30, 25, 1, 25, 975, 525, 375},
        {"lower-case e keeps the system percentage", "INT", "INT", "I", "e", 30, 25, 1, 30, 910,
         490, 350},
        {"E with no factor of its own", "INT", "INT", "I", "E", 30, 0, 1, 30, 910, 490, 350},
        {"trailing blanks ignored", "INT  ", "INT", "I", "N", 30, 0, 1, 30, 910, 490, 350},
        {"not the letter I: no reduction", "INT", "INT", "X", "N", 30, 0, 1, -1, 1300, 700, 500},
        {"not on integral salary", "SAL", "INT", "I", "N", 30, 0, 0, -1, 1300, 700, 500},
        {"a blank integral code matches nobody", "", "", "I", "N", 30, 0, 0, -1, 1300, 700, 500},
        {"codes compared in their case", "int", "INT", "I", "N", 30, 0, 0, -1, 1300, 700, 500},
    };
    for (const IntegralCase& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture b;
        b.c.RetAgrupa_Otr = "";
        b.c.RetAgrupa_Int = "INT";
        b.c.PrfFechaCorte = kMar31;
        b.c.RetSemPm1Ps1 = k.ps1;
        b.c.RetSemPm1Ps2 = k.ps2;
        // -1 cannot come from these inputs, so finding it afterwards proves that no percentage was
        // chosen. The 7 below must instead be overwritten with 0 or 1.
        b.c.PorcPrestacional = -1;
        b.c.SalarioIntegral = 7;
        b.h.data.emp().Rel_Laboral = k.relLaboral;
        b.h.data.emp().Fact_Prest = k.factPrest;
        b.h.data.vsy().Rel_SalIn = k.relSalIn;
        b.h.data.vsy().Porc_Sal_Int = k.porcSalInt;
        b.pay("SAL", kJan1 + 15, 700);
        b.pay("SAL", kMar31 + 15, 500);
        b.pay("HEX", kJan1, 600);
        b.pay("ICE", kJan1, 50);
        CalculabaseAcum(b.c, b.h);
        EXPECT_EQ(b.c.SalarioIntegral, k.integral);
        EXPECT_DOUBLE_EQ(b.c.PorcPrestacional, k.porcPrestacional);
        EXPECT_DOUBLE_EQ(b.c.LOC_BASEVLR, k.baseVlr);
        EXPECT_DOUBLE_EQ(b.c.W_VLR11, k.vlr11);
        EXPECT_DOUBLE_EQ(b.c.W_VLR12, k.vlr12);
        // The gross income is never reduced.
        EXPECT_DOUBLE_EQ(b.c.LOC_ING_BRUT, 1250);
    }
}

// The division is not carried out: ERR becomes 2, the base keeps its 1200 and the interest
// grouping is not asked for. The line naming the divisor must be written with tracing off as well
// as on.
TEST(CalculabaseAcum, ZeroDenominatorWithBase2StopsTheEmployee) {
    for (std::uint8_t debug : {0, 1}) {
        // Converted to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(int(debug));
        Fixture b;
        b.c.RetDebug = debug;
        b.c.Denom_1 = 0;
        b.pay("SAL", kJan1, 1200);
        b.pay("HEX", kJan1, 600);
        b.pay("ICE", kJan1, 50);
        CalculabaseAcum(b.c, b.h);
        EXPECT_EQ(b.c.ERR, 2);
        ASSERT_FALSE(b.mem.traceLines.empty());
        const LineValues stopped = {"Empleado", {{"Empleado", "E001"}, {"divisor", "Denom_1"}}};
        // With tracing on, other lines come before it, so only the last one is compared.
        EXPECT_EQ(traceMismatch(b.mem.traceLines.back(), stopped), "");
        EXPECT_TRUE(std::isfinite(b.c.W_VLRAG2));
        EXPECT_DOUBLE_EQ(b.c.LOC_BASEVLR, 1200);
        // Nothing after base 2 is accumulated.
        EXPECT_EQ(b.salproGroupings(), (std::vector<std::string>{"BAS", "OTR", "B2"}));
    }
}

// The divisor matters only once there is a base 2 total to divide. The B2 grouping is set and
// asked for here, but it has no history.
TEST(CalculabaseAcum, ZeroDenominatorWithoutBase2IsNoError) {
    Fixture b;
    b.c.Denom_1 = 0;
    b.pay("SAL", kJan1, 1200);
    CalculabaseAcum(b.c, b.h);
    EXPECT_EQ(b.c.ERR, 0);
    EXPECT_DOUBLE_EQ(b.c.LOC_BASEVLR, 1200);
    EXPECT_TRUE(b.mem.traceLines.empty());
}

// Takes one employee through other income, base 2, interest, both sub-periods and a reduction of
// 25 percent, so the order of the trace lines across these steps is covered. The whole list is
// compared with the golden lines, so a change in wording, order or number format fails here.
TEST(CalculabaseAcum, FullTracedPass) {
    Fixture b;
    b.c.RetDebug = 1;
    b.c.F_I = kJan1 + 0.5;
    b.c.RteBaseMes = "S";
    b.c.LOC_DIASLAB = 180;
    b.c.PrfFechaCorte = kMar31;
    b.c.RetSemPm1Ps1 = "I";
    b.c.RetSemPm1Ps2 = "N";
    b.h.data.emp().Rel_Laboral = "INT";
    b.h.data.vsy().Rel_SalIn = "INT";
    b.h.data.vsy().Porc_Sal_Int = 25;
    b.pay("SAL", kJan1 + 15, 700);
    b.pay("SAL", kMar31 + 15, 500);
    b.pay("OTI", kJan1 + 65, 250.6);
    b.pay("HEX", kJan1, 600);
    b.pay("ICE", kJan1, 50);
    CalculabaseAcum(b.c, b.h);
    EXPECT_EQ(b.mem.traceLines, goldenLines("tests/calc/income/golden/FullTracedPass.trace"));
}

// Goes through the same accumulations with RetDebug not set. Only ordinary tracing is silent in
// that case; the zero divisor line is still written.
TEST(CalculabaseAcum, NothingIsTracedWhenTracingIsOff) {
    Fixture b;
    b.c.PrfFechaCorte = kMar31;
    b.pay("SAL", kJan1, 1200);
    b.pay("OTI", kJan1, 10);
    b.pay("HEX", kJan1, 600);
    b.pay("ICE", kJan1, 50);
    CalculabaseAcum(b.c, b.h);
    EXPECT_TRUE(b.mem.traceLines.empty());
}

}  // namespace
}  // namespace kolt3
