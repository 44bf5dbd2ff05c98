#include "calc/deductions/overall_limit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "calc/periods/exempt_income.h"
#include "tests/calc/deductions/deductions_fixture.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;

// The law's figures: the UVT as DIAN published it for 2025 and 2026; the
// annual limits of Ley 2277 de 2022 (exempt labour income 790 UVT; exempt
// income and deductions together 40 % of the net income and 1,340 UVT),
// set a month as one twelfth, rounded to two decimals as a payroll office
// writes them.
constexpr double kUvt2025 = 49'799;
constexpr double kUvt2026 = 52'374;
const char* const kPercent = "40";
const char* const kMonthlyLimitUvt = "111.67";  // 1,340 / 12
const char* const kMonthlyExemptUvt = "65.83";  // 790 / 12

// A year at the 2026 UVT: the overall limit in UVT over twelve months.
const double kYearLimit = 111.67 * kUvt2026 * 12;

using Params = std::map<std::string, std::string>;

// What the steps before the limit leave for one employee over twelve
// months (Denom_4 12), in pesos.
struct Employee {
    double income = 0;      // LOC:BASEVLR, other income included
    double health = 0;      // the listed mandatory health, RPT:BASESAL
    double mandatory = 0;   // wDedObl: pension, solidarity and any AFC
    double other = 0;       // LOC:Otros_Ing
    double exempt = 0;      // SalExcento, capped
    double dependants = 0;  // DedDep
    double prepaid = 0;     // DedSld
    double housing = 0;     // DedViv
};

// The amounts after the limit, in the order they give way.
struct After {
    double exempt, dependants, prepaid, housing, other, mandatory;
};

void setUp(host::memory::MemoryHost& mem, CalcContext& c, const Employee& e, const Params& params) {
    for (const auto& [name, value] : params) mem.setParam(kConcept, name, value);
    c.RetVlrUVT = kUvt2026;
    c.Denom_4 = 12;
    c.LOC_BASEVLR = e.income;
    c.RPT_BASESAL.store(e.health);
    c.wDedObl = e.mandatory;
    c.LOC_Otros_Ing = e.other;
    c.RPT_OTROS_ING.store(e.other);
    c.SalExcento = e.exempt;
    c.DedDep = e.dependants;
    c.DedSld = e.prepaid;
    c.DedViv = e.housing;
    c.RPT_VAR_DEP.store(e.dependants);
    c.RPT_VAR_SAL.store(e.prepaid);
    c.RPT_VAR_VIV.store(e.housing);
}

After after(const CalcContext& c) {
    return {c.SalExcento, c.DedDep, c.DedSld, c.DedViv, c.LOC_Otros_Ing, c.wDedObl};
}

After unchanged(const Employee& e) {
    return {e.exempt, e.dependants, e.prepaid, e.housing, e.other, e.mandatory};
}

std::string listed(double amount) {
    PictureText p{"@N12"};
    p.store(amount);
    return p.text();
}

void expectAmounts(const CalcContext& c, const After& want) {
    const After got = after(c);
    EXPECT_NEAR(got.exempt, want.exempt, 1e-6) << "SalExcento";
    EXPECT_NEAR(got.dependants, want.dependants, 1e-6) << "DedDep";
    EXPECT_NEAR(got.prepaid, want.prepaid, 1e-6) << "DedSld";
    EXPECT_NEAR(got.housing, want.housing, 1e-6) << "DedViv";
    EXPECT_NEAR(got.other, want.other, 1e-6) << "LOC:Otros_Ing";
    EXPECT_NEAR(got.mandatory, want.mandatory, 1e-6) << "wDedObl";
    // The listed declared deductions follow the amounts; other income only
    // when it counts inside the limit, and then it follows too.
    EXPECT_EQ(c.RPT_VAR_DEP.text(), listed(want.dependants));
    EXPECT_EQ(c.RPT_VAR_SAL.text(), listed(want.prepaid));
    EXPECT_EQ(c.RPT_VAR_VIV.text(), listed(want.housing));
    EXPECT_EQ(c.RPT_OTROS_ING.text(), listed(want.other));
}

// 20,000,000 a month: health 4 % (9,600,000 a year), pension and
// solidarity 5 % (12,000,000); dependants at their cap of 32 UVT a month,
// prepaid health 800,000 a month, housing interest 2,000,000 a month. The
// exempt base is 240,000,000 - 12,000,000 - 20,111,616 - 9,600,000 -
// 24,000,000 - 9,600,000 = 164,688,384 and its 25 %, 41,172,096, stays
// under the 790 UVT cap (65.83 x 52,374 x 12 = 41,373,365.04).
const Employee kHighEarner = {240'000'000, 9'600'000,          12'000'000, 0,
                              41'172'096,  32 * kUvt2026 * 12, 9'600'000,  24'000'000};

// 6,000,000 a month: health and pension 4 % each (2,880,000 a year),
// dependants 10 % of the income, prepaid health 400,000 and housing
// 1,000,000 a month; the exempt base 72,000,000 - 2,880,000 - 7,200,000 -
// 4,800,000 - 12,000,000 - 2,880,000 = 42,240,000, its 25 % 10,560,000.
const Employee kMiddleEarner = {72'000'000, 2'880'000, 2'880'000, 0,
                                10'560'000, 7'200'000, 4'800'000, 12'000'000};

struct LimitCase {
    const char* name;
    Employee employee;
    Params params;
    After want;
};

TEST(OverallLimit, HandWorkedCases) {
    const double middleLimit = 0.40 * (72'000'000 - 2'880'000 - 2'880'000);  // 26,496,000
    const LimitCase cases[] = {
        // Net income 66,240,000, 40 % = 26,496,000 under the 70,183,254.96
        // of 1,340 UVT; total 34,560,000, excess 8,064,000 from the exempt.
        {"the 40 % limit binds",
         kMiddleEarner,
         {{"RetLimGlbPor", kPercent}, {"RetLimGlbUVT", kMonthlyLimitUvt}},
         {10'560'000 - (34'560'000 - middleLimit), 7'200'000, 4'800'000, 12'000'000, 0, 2'880'000}},
        // Net income 218,400,000, 40 % = 87,360,000; 1,340 UVT (111.67 x
        // 52,374 x 12) is lower. Total 94,883,712: the exempt income gives
        // way by the excess of 24,700,457.04.
        {"the 1,340 UVT limit binds",
         kHighEarner,
         {{"RetLimGlbPor", kPercent}, {"RetLimGlbUVT", kMonthlyLimitUvt}},
         {41'172'096 - (94'883'712 - kYearLimit), 32 * kUvt2026 * 12, 9'600'000, 24'000'000, 0,
          12'000'000}},
        {"only the limit in UVT",
         kHighEarner,
         {{"RetLimGlbUVT", kMonthlyLimitUvt}},
         {41'172'096 - (94'883'712 - kYearLimit), 32 * kUvt2026 * 12, 9'600'000, 24'000'000, 0,
          12'000'000}},
        // Only 40 %: 94,883,712 - 87,360,000 = 7,523,712 from the exempt.
        {"only the percentage",
         kHighEarner,
         {{"RetLimGlbPor", kPercent}},
         {41'172'096 - 7'523'712, 32 * kUvt2026 * 12, 9'600'000, 24'000'000, 0, 12'000'000}},
        // Exempt 14,760,000 with dependants 7,200,000: 21,960,000 under the
        // 26,496,000 of 40 %.
        {"a limit that does not bind",
         {72'000'000, 2'880'000, 2'880'000, 0, 14'760'000, 7'200'000, 0, 0},
         {{"RetLimGlbPor", kPercent}, {"RetLimGlbUVT", kMonthlyLimitUvt}},
         {14'760'000, 7'200'000, 0, 0, 0, 2'880'000}},
        // Total exactly at the limit: compared strictly, nothing changes.
        {"a total equal to the limit",
         {72'000'000, 2'880'000, 2'880'000, 0, 14'496'000, 12'000'000, 0, 0},
         {{"RetLimGlbPor", kPercent}},
         {14'496'000, 12'000'000, 0, 0, 0, 2'880'000}},
        // Housing 2,000,000 a month: exempt base 30,240,000, exempt 7,560,000;
        // total 43,560,000, excess 17,064,000: the exempt income goes
        // (9,504,000 left), then the dependants (2,304,000 left), then
        // prepaid health 4,800,000 - 2,304,000; housing stays.
        {"an excess larger than the exempt income cuts the dependants next",
         {72'000'000, 2'880'000, 2'880'000, 0, 7'560'000, 7'200'000, 4'800'000, 24'000'000},
         {{"RetLimGlbPor", kPercent}, {"RetLimGlbUVT", kMonthlyLimitUvt}},
         {0, 0, 2'496'000, 24'000'000, 0, 2'880'000}},
        // A negative exempt income (a negative base) stays as it is and
        // does not absorb any of the excess.
        {"an amount of 0 or less is left as it is",
         {72'000'000, 2'880'000, 2'880'000, 0, -1'000'000, 20'000'000, 10'000'000, 0},
         {{"RetLimGlbPor", kPercent}},
         {-1'000'000, 20'000'000 - (29'000'000 - middleLimit), 10'000'000, 0, 0, 2'880'000}},
        // Other income above the income: net income -2,800,000, its 40 %
        // below 0, so the limit is 0 and every positive amount goes.
        {"the limit is never below 0",
         {10'000'000, 400'000, 400'000, 12'000'000, 0, 1'000'000, 300'000, 0},
         {{"RetLimGlbPor", kPercent}, {"RetLimGlbUVT", kMonthlyLimitUvt}},
         {0, 0, 0, 0, 12'000'000, 400'000}},
        // RetLimGlbObl: AFC of 24,000,000 in the pension grouping (36,000,000
        // in all). Net income 240,000,000 - 9,600,000 = 230,400,000 (the
        // grouping stays in), 40 % = 92,160,000, so 1,340 UVT binds. Exempt
        // base 140,688,384, exempt 35,172,096; total with the grouping
        // 124,883,712, excess 54,700,457.04: the exempt income goes, the
        // dependants give the remaining 19,528,361.04.
        {"the mandatory grouping inside the limit",
         {240'000'000, 9'600'000, 36'000'000, 0, 35'172'096, 32 * kUvt2026 * 12, 9'600'000,
          24'000'000},
         {{"RetLimGlbPor", kPercent}, {"RetLimGlbUVT", kMonthlyLimitUvt}, {"RetLimGlbObl", "S"}},
         {0, 32 * kUvt2026 * 12 - (124'883'712 - kYearLimit - 35'172'096), 9'600'000, 24'000'000, 0,
          36'000'000}},
        // The same without the flag: net 194,400,000 (40 % 77,760,000),
        // total 88,883,712, excess 18,700,457.04 from the exempt income.
        {"the mandatory grouping outside the limit",
         {240'000'000, 9'600'000, 36'000'000, 0, 35'172'096, 32 * kUvt2026 * 12, 9'600'000,
          24'000'000},
         {{"RetLimGlbPor", kPercent}, {"RetLimGlbUVT", kMonthlyLimitUvt}, {"RetLimGlbObl", "N"}},
         {35'172'096 - (88'883'712 - kYearLimit), 32 * kUvt2026 * 12, 9'600'000, 24'000'000, 0,
          36'000'000}},
        // A grouping of 84,000,000 with nothing declared: total 120,600,000;
        // the exempt 36,600,000 goes, then the grouping gives the rest.
        {"the mandatory grouping gives way last",
         {240'000'000, 9'600'000, 84'000'000, 0, 36'600'000, 0, 0, 0},
         {{"RetLimGlbUVT", kMonthlyLimitUvt}, {"RetLimGlbObl", "si"}},
         {0, 0, 0, 0, 0, kYearLimit}},
        // RetLimGlbOtr: 12,000,000 of other income inside 72,000,000. Net
        // 72,000,000 - 2,400,000 - 2,400,000 = 67,200,000 (other income
        // stays in), 40 % = 26,880,000; exempt base 49,200,000, exempt
        // 12,300,000; total 12,300,000 + 6,000,000 + 12,000,000 = 30,300,000,
        // excess 3,420,000 from the exempt income.
        {"other income inside the limit",
         {72'000'000, 2'400'000, 2'400'000, 12'000'000, 12'300'000, 6'000'000, 0, 0},
         {{"RetLimGlbPor", kPercent}, {"RetLimGlbOtr", "S"}},
         {12'300'000 - (30'300'000 - 0.40 * 67'200'000), 6'000'000, 0, 0, 12'000'000, 2'400'000}},
        // Other income 30,000,000: exempt 7,800,000; total 43,800,000,
        // excess 16,920,000: exempt and dependants go, other income gives
        // the remaining 3,120,000.
        {"other income gives way after the declared deductions",
         {72'000'000, 2'400'000, 2'400'000, 30'000'000, 7'800'000, 6'000'000, 0, 0},
         {{"RetLimGlbPor", kPercent}, {"RetLimGlbOtr", "S"}},
         {0, 0, 0, 0, 30'000'000 - (43'800'000 - 0.40 * 67'200'000 - 7'800'000 - 6'000'000),
          2'400'000}},
        // Without the flag: net 37,200,000, 40 % 14,880,000; total 13,800,000.
        {"other income outside the limit",
         {72'000'000, 2'400'000, 2'400'000, 30'000'000, 7'800'000, 6'000'000, 0, 0},
         {{"RetLimGlbPor", kPercent}, {"RetLimGlbOtr", "No"}},
         {7'800'000, 6'000'000, 0, 0, 30'000'000, 2'400'000}},
        // Both flags: every amount inside, the grouping after other income.
        {"both flags",
         {72'000'000, 2'400'000, 40'000'000, 30'000'000, 0, 0, 0, 0},
         {{"RetLimGlbPor", kPercent}, {"RetLimGlbOtr", "S"}, {"RetLimGlbObl", "S"}},
         {0, 0, 0, 0, 0, 0.40 * (72'000'000 - 2'400'000)}},
        // With the written rules nothing is limited, however high.
        {"no limit defined", kHighEarner, {}, unchanged(kHighEarner)},
        {"limits defined as 0",
         kHighEarner,
         {{"RetLimGlbPor", "0"}, {"RetLimGlbUVT", "0"}},
         unchanged(kHighEarner)},
    };
    for (const LimitCase& k : cases) {
        SCOPED_TRACE(k.name);
        CalcFixture f;
        setUpRun(f.mem, f.c);
        setUp(f.mem, f.c, k.employee, k.params);
        applyOverallLimit(f.c, f.h);
        expectAmounts(f.c, k.want);
        EXPECT_EQ(f.c.ERR, 0);
        EXPECT_TRUE(f.mem.traceLines.empty()) << "tracing is off";
    }
}

// The flags read "S" from their first character, upper-cased.
TEST(OverallLimit, FlagsAreReadFromTheirFirstCharacter) {
    const Employee e = {240'000'000, 9'600'000, 84'000'000, 0, 36'600'000, 0, 0, 0};
    for (const auto& [text, inside] : std::vector<std::pair<std::string, bool>>{{"S", true},
                                                                                {"s", true},
                                                                                {"Si", true},
                                                                                {"N", false},
                                                                                {"No", false},
                                                                                {"", false},
                                                                                {" S", false}}) {
        SCOPED_TRACE("[" + text + "]");
        CalcFixture f;
        setUpRun(f.mem, f.c);
        setUp(f.mem, f.c, e, {{"RetLimGlbUVT", kMonthlyLimitUvt}, {"RetLimGlbObl", text}});
        applyOverallLimit(f.c, f.h);
        EXPECT_EQ(f.c.RetLimGlbObl, inside);
        // Outside, the grouping neither counts nor gives way: 36,600,000 is
        // under the limit.
        EXPECT_NEAR(f.c.wDedObl, inside ? kYearLimit : 84'000'000, 1e-6);
        EXPECT_NEAR(f.c.SalExcento, inside ? 0 : 36'600'000, 1e-6);
    }
}

// The cap's months and UVT values: with a split at the exempt cut-off,
// the months before it at the previous year's UVT.
TEST(OverallLimit, TheLimitInUvtFollowsTheSplitOfTheExemptCap) {
    struct Case {
        const char* name;
        std::int32_t cutOff;  // PrfFechaCorteE
        double previousUvt;   // RetVlrUVT1
        double part1, part2;  // DenomExc1, DenomExc2
        double limit;
    };
    const Case cases[] = {
        // Six months of 2025 and six of 2026: 111.67 x (49,799 x 6 + 52,374 x 6).
        {"split", day(2025, 12, 31), kUvt2025, 6, 6, 111.67 * (kUvt2025 * 6 + kUvt2026 * 6)},
        {"split, joined after the cut-off", day(2025, 12, 31), kUvt2025, 0, 12,
         111.67 * (kUvt2026 * 12)},
        // Without a cut-off, or without the previous year's UVT (the cap fell
        // back to the whole period), the parts a previous employee left do
        // not count.
        {"no cut-off", 0, kUvt2025, 6, 6, kYearLimit},
        {"no previous UVT", day(2025, 12, 31), 0, 6, 6, kYearLimit},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CalcFixture f;
        setUpRun(f.mem, f.c);
        setUp(f.mem, f.c, kHighEarner, {{"RetLimGlbUVT", kMonthlyLimitUvt}});
        f.c.PrfFechaCorteE = k.cutOff;
        f.c.RetVlrUVT1 = k.previousUvt;
        f.c.DenomExc1 = k.part1;
        f.c.DenomExc2 = k.part2;
        applyOverallLimit(f.c, f.h);
        // The exempt income gives way by the excess over the limit.
        EXPECT_NEAR(f.c.SalExcento, 41'172'096 - (94'883'712 - k.limit), 1e-6);
    }
}

// The exempt cap and the limit over one run of both steps: period 1 July
// 2025 to 30 June 2026, cut-off 31 December 2025. On the 360-day calendar
// 1 July to 31 December counts 181 days, so DenomExc1 = 181 / 30 of the
// twelve months and DenomExc2 the rest.
TEST(OverallLimit, TheSplitCapAndTheLimitAtACutOffDate) {
    CalcFixture f;
    setUpRun(f.mem, f.c);
    f.mem.globals().SYF_ANO = "2026";
    f.mem.setLegal("UVT", "2025", kUvt2025);
    f.c.F_I = day(2025, 7, 1);
    f.c.LOC_F_FIN = day(2026, 6, 30);
    f.c.PrfFechaCorteE = day(2025, 12, 31);
    setUp(f.mem, f.c, kHighEarner,
          {{"RetTopeExnUVT", kMonthlyExemptUvt},
           {"RetLimGlbPor", kPercent},
           {"RetLimGlbUVT", kMonthlyLimitUvt}});
    f.c.FmtAmount15.store(164'688'384);
    f.c.wPrcExn = 0.25;
    CalculaSalExc(f.c, f.h);
    const double before = 181.0 / 30;
    const double after = 12 - before;
    const double cap = 65.83 * kUvt2025 * before + 65.83 * kUvt2026 * after;
    EXPECT_NEAR(f.c.DenomExc1, before, 1e-12);
    EXPECT_NEAR(f.c.RetTopeExn, cap, 1e-6);
    // 25 % of the base, 41,172,096, is above the split cap of about 40.4
    // million: the 790 UVT cap binds.
    EXPECT_NEAR(f.c.SalExcento, cap, 1e-6);
    EXPECT_NEAR(cap, 790 * (kUvt2025 * before + kUvt2026 * after) / 12, 0.0001 * cap);

    applyOverallLimit(f.c, f.h);
    const double limit = 111.67 * (kUvt2025 * before + kUvt2026 * after);
    const double total = cap + 32 * kUvt2026 * 12 + 9'600'000 + 24'000'000;
    EXPECT_NEAR(f.c.SalExcento, cap - (total - limit), 1e-6);
    EXPECT_NEAR(f.c.DedDep, 32 * kUvt2026 * 12, 1e-6);
}

// The exempt cap of 790 UVT a year in place of the written 240 UVT a
// month, for the whole period.
TEST(OverallLimit, TheExemptCapOf790UvtBinds) {
    struct Case {
        const char* name;
        Params params;
        double cap;
    };
    const std::string digits400(400, '9');
    const Case cases[] = {
        {"790 UVT a year", {{"RetTopeExnUVT", kMonthlyExemptUvt}}, 65.83 * kUvt2026 * 12},
        {"undefined: 240 UVT a month", {}, 240 * kUvt2026 * 12},
        {"0: 240 UVT a month", {{"RetTopeExnUVT", "0"}}, 240 * kUvt2026 * 12},
        {"a word", {{"RetTopeExnUVT", "tope"}}, 240 * kUvt2026 * 12},
        {"1e5", {{"RetTopeExnUVT", "1e5"}}, 240 * kUvt2026 * 12},
        {"negative", {{"RetTopeExnUVT", "-65.83"}}, 240 * kUvt2026 * 12},
        {"400 digits", {{"RetTopeExnUVT", digits400}}, 240 * kUvt2026 * 12},
        {"400 decimals",
         {{"RetTopeExnUVT", "0." + std::string(399, '0') + "1"}},
         240 * kUvt2026 * 12},
        // RetTopeExn, a cap of the concept's own in pesos, still comes first.
        {"RetTopeExn first",
         {{"RetTopeExnUVT", kMonthlyExemptUvt}, {"RetTopeExn", "20000"}},
         2'000'000.0 * 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CalcFixture f;
        setUpRun(f.mem, f.c);
        for (const auto& [name, value] : k.params) f.mem.setParam(kConcept, name, value);
        f.c.RetVlrUVT = kUvt2026;
        f.c.Denom_4 = 12;
        f.c.FmtAmount15.store(1'000'000'000);
        f.c.wPrcExn = 0.25;
        CalculaSalExc(f.c, f.h);
        // 25 % of 1,000,000,000 is above every cap here.
        EXPECT_NEAR(f.c.SalExcento, k.cap, 1e-6);
        EXPECT_TRUE(std::isfinite(f.c.SalExcento));
    }
    // 65.83 a month is the law's 790 UVT a year within a hundredth of a UVT
    // a month.
    EXPECT_NEAR(65.83 * 12, 790, 0.12);
    EXPECT_NEAR(111.67 * 12, 1340, 0.12);
}

// Bad texts leave the run as the written rules have it: no limit, no
// trace line, nothing changed; the other limit still applies.
TEST(OverallLimit, BadParameterTextsGiveNoLimit) {
    const std::string digits400(400, '9');
    const std::string tiny400 = "0." + std::string(399, '0') + "1";
    const std::string huge = "1" + std::string(307, '0');  // 1e307: a limit beyond a double
    const std::vector<std::string> bad = {"mucho", "1e5", "-40", digits400,
                                          tiny400, "",    "No",  huge};
    const double uvtOnly = 41'172'096 - (94'883'712 - kYearLimit);
    const double percentOnly = 41'172'096 - 7'523'712;
    for (const std::string& text : bad) {
        SCOPED_TRACE("[" + text.substr(0, 12) + "...]");
        for (const char* name : {"RetLimGlbPor", "RetLimGlbUVT"}) {
            CalcFixture f;
            setUpRun(f.mem, f.c);
            f.c.RetDebug = 1;
            setUp(f.mem, f.c, kHighEarner, {{name, text}});
            applyOverallLimit(f.c, f.h);
            expectAmounts(f.c, unchanged(kHighEarner));
            EXPECT_TRUE(f.mem.traceLines.empty()) << name;
        }
        // The other limit alone.
        for (const auto& [badName, goodName, goodValue, exempt] :
             {std::tuple{"RetLimGlbPor", "RetLimGlbUVT", kMonthlyLimitUvt, uvtOnly},
              std::tuple{"RetLimGlbUVT", "RetLimGlbPor", kPercent, percentOnly}}) {
            CalcFixture f;
            setUpRun(f.mem, f.c);
            f.c.RetDebug = 1;
            setUp(f.mem, f.c, kHighEarner, {{badName, text}, {goodName, goodValue}});
            applyOverallLimit(f.c, f.h);
            EXPECT_NEAR(f.c.SalExcento, exempt, 1e-6) << badName;
            ASSERT_EQ(f.mem.traceLines.size(), 2u) << badName;
            for (const std::string& line : f.mem.traceLines) {
                EXPECT_EQ(line.find("inf"), std::string::npos) << line;
                EXPECT_EQ(line.find("nan"), std::string::npos) << line;
                EXPECT_LE(line.size(), 1500u) << line;
            }
        }
    }
}

TEST(OverallLimit, TracesTheLimitAndWhatGaveWay) {
    struct Case {
        const char* name;
        Employee employee;
        Params params;
        std::vector<LineValues> lines;
    };
    const Case cases[] = {
        {"binding",
         kMiddleEarner,
         {{"RetLimGlbPor", kPercent}, {"RetLimGlbUVT", kMonthlyLimitUvt}},
         {{"Limite",
           {{"RetLimGlbPor", 40},
            {"RetLimGlbUVT", 111.67},
            {"Ingreso neto", 66240000},
            {"Limite", 26496000},
            {"Total", 34560000}}},
          {"Limite",
           {{"Exento", 2496000},
            {"Dependiente", 7200000},
            {"Salud", 4800000},
            {"Vivienda", 12000000},
            {"Otros ing", 0},
            {"Deducciones obligatoria", 2880000}}}}},
        {"not binding",
         {72'000'000, 2'880'000, 2'880'000, 0, 14'760'000, 7'200'000, 0, 0},
         {{"RetLimGlbPor", kPercent}},
         {{"Limite",
           {{"RetLimGlbPor", 40},
            {"RetLimGlbUVT", 0},
            {"Ingreso neto", 66240000},
            {"Limite", 26496000},
            {"Total", 21960000}}}}},
        // A total equal to the limit is compared strictly: nothing gives way.
        {"equal to the limit",
         {72'000'000, 2'880'000, 2'880'000, 0, 14'496'000, 12'000'000, 0, 0},
         {{"RetLimGlbPor", kPercent}},
         {{"Limite",
           {{"RetLimGlbPor", 40},
            {"RetLimGlbUVT", 0},
            {"Ingreso neto", 66240000},
            {"Limite", 26496000},
            {"Total", 26496000}}}}},
        // Net income below 0: the limit shows as 0, not as 40 % of it.
        {"never below 0",
         {10'000'000, 400'000, 400'000, 12'000'000, 0, 1'000'000, 300'000, 0},
         {{"RetLimGlbPor", kPercent}},
         {{"Limite",
           {{"RetLimGlbPor", 40},
            {"RetLimGlbUVT", 0},
            {"Ingreso neto", -2800000},
            {"Limite", 0},
            {"Total", 1300000}}},
          {"Limite",
           {{"Exento", 0},
            {"Dependiente", 0},
            {"Salud", 0},
            {"Vivienda", 0},
            {"Otros ing", 12000000},
            {"Deducciones obligatoria", 400000}}}}},
        // The numbers as read: a negative one as it is, a word as 0.
        {"as read",
         kMiddleEarner,
         {{"RetLimGlbPor", "-40"}, {"RetLimGlbUVT", "1"}},
         {{"Limite",
           {{"RetLimGlbPor", -40},
            {"RetLimGlbUVT", 1},
            {"Ingreso neto", 66240000},
            {"Limite", 628488},
            {"Total", 34560000}}},
          {"Limite",
           {{"Exento", 0},
            {"Dependiente", 0},
            {"Salud", 0},
            {"Vivienda", 628488},
            {"Otros ing", 0},
            {"Deducciones obligatoria", 2880000}}}}},
        {"flags inside",
         {72'000'000, 2'400'000, 2'400'000, 30'000'000, 7'800'000, 6'000'000, 0, 0},
         {{"RetLimGlbPor", "tope"},
          {"RetLimGlbUVT", kMonthlyLimitUvt},
          {"RetLimGlbOtr", "S"},
          {"RetLimGlbObl", "S"}},
         {{"Limite",
           {{"RetLimGlbPor", 0},
            {"RetLimGlbUVT", 111.67},
            {"Ingreso neto", 69600000},
            {"Limite", 70183254.96000001},
            {"Total", 46200000}}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        expectTrace(
            [&k](host::memory::MemoryHost& mem, CalcContext& c) {
                setUp(mem, c, k.employee, k.params);
                applyOverallLimit(c, mem.host());
            },
            [&k] {
                std::vector<Line> lines;
                for (const LineValues& l : k.lines) lines.push_back(l);
                return lines;
            }());
        expectUntracedLines(
            [&k](host::memory::MemoryHost& mem, CalcContext& c) {
                setUp(mem, c, k.employee, k.params);
                applyOverallLimit(c, mem.host());
            },
            {});
    }
}

// A binding limit, line for line.
TEST(OverallLimit, TracesWording) {
    expectGoldenTrace(
        [](host::memory::MemoryHost& mem, CalcContext& c) {
            setUp(mem, c, kMiddleEarner,
                  {{"RetLimGlbPor", kPercent}, {"RetLimGlbUVT", kMonthlyLimitUvt}});
            applyOverallLimit(c, mem.host());
        },
        "tests/calc/deductions/golden/OverallLimitBinding.trace");
}

}  // namespace
}  // namespace kolt3
