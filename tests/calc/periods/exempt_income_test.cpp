/*
 * Exercises two operations: VerPorcExc turns the exempt percentage into the fraction wPrcExn, and
 * CalculaSalExc multiplies the base by that fraction and limits the result to a cap. The cap is a
 * monthly amount times Denom_4; with PrfFechaCorteE set it is the sum of two parts, the first
 * valued with the previous year's UVT and the second with the current one. Parameters are read per
 * concept from the in-memory host mem, and results land in the context c. Tests of the cap alone
 * pass the fraction through exempt().
 */
#include "calc/periods/exempt_income.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/calc/periods/periods_fixture.h"
#include "tests/support/golden_lines.h"
#include "tests/support/trace_values.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;

constexpr const char* kConcept = "RT01";

// The run of 2026 for concept RT01, one UVT worth 50,000 (47,000 in 2025),
// an employee whose period is 2026 with 13 as the cap's multiplier.
class ExemptIncomeTest : public CalcTest {
protected:
    ExemptIncomeTest() {
        h.data.cpt().Concepto = kConcept;
        h.data.globals().SYF_ANO = "2026";
        // The previous year's value needs a table entry, while the one of the current year is
        // already in RetVlrUVT. A year without an entry, such as 2030, leads to the fallback
        // tested further down.
        mem.setLegal("UVT", "2025", 47000);
        c.RetVlrUVT = 50000;
        c.F_I = day(2026, 1, 1);
        c.LOC_F_FIN = day(2026, 12, 31);
        c.Denom_2 = 12;
        // Denom_2 and Denom_4 differ so that a result shows which one multiplied the monthly cap:
        // 12,000,000 * 13 = 156,000,000.
        c.Denom_4 = 13;
        c.RteBaseMes = "S";
    }
    void param(const char* name, const char* value) { mem.setParam(kConcept, name, value); }
    // percentage is a fraction such as 0.25, the form VerPorcExc leaves in wPrcExn.
    void exempt(double base, double percentage) {
        c.FmtAmount15.store(base);
        c.wPrcExn = percentage;
        CalculaSalExc(c, h);
    }
    // Looks through the whole call log, which is not emptied between steps. A true result may
    // therefore come from an earlier step of the same test, so a check for no call has to come
    // first.
    bool asked(const char* function, const char* first) const {
        for (const auto& call : mem.calls)
            if (call.function == function && !call.args.empty() && call.args[0] == first)
                return true;
        return false;
    }
};

struct PercentageCase {
    double configured;  // PRF:Exn_Sem
    double kept;        // PRF:Exn_Sem after the operation
    double fraction;    // wPrcExn
};

TEST_F(ExemptIncomeTest, ExemptPercentageDefaultsTo25) {
    // A value of 0 or less becomes 25, and that 25 is written back into the record, not just used
    // for the fraction.
    const PercentageCase cases[] = {{0, 25, 0.25},
                                    {-3, 25, 0.25},
                                    {10, 10, 0.1},
                                    {32.5, 32.5, 0.325}};
    param("Prf:TipExe", "Renta");
    for (const PercentageCase& k : cases) {
        h.data.prf().Exn_Sem = k.configured;
        VerPorcExc(c, h);
        SCOPED_TRACE(::testing::Message() << "Exn_Sem " << k.configured);
        EXPECT_DOUBLE_EQ(h.data.prf().Exn_Sem, k.kept);
        EXPECT_DOUBLE_EQ(c.wPrcExn, k.fraction);
        EXPECT_EQ(c.Prf_TipExe.str(), "Renta          ");
    }
}

TEST_F(ExemptIncomeTest, TheEarlierPercentageIsReadOnlyWithACutOff) {
    param("RetExcAnt", "20");
    // The 9s show what is left alone: without a cut-off wPrcExn11 is set to 0, while wPrcExn12 and
    // PrfRetExcAnt keep their values.
    c.wPrcExn11 = c.wPrcExn12 = c.PrfRetExcAnt = 9;
    c.PrfFechaCorte = 0;
    VerPorcExc(c, h);
    EXPECT_FALSE(asked("VARCPTGEN", "RetExcAnt"));
    EXPECT_EQ(c.wPrcExn11, 0);
    EXPECT_EQ(c.wPrcExn12, 9);
    EXPECT_EQ(c.PrfRetExcAnt, 9);

    c.PrfFechaCorte = day(2026, 6, 30);
    VerPorcExc(c, h);
    EXPECT_TRUE(asked("VARCPTGEN", "RetExcAnt"));
    // The text 20 becomes 20 / 100 = 0.2 and serves as wPrcExn11, while wPrcExn12 takes the
    // current fraction, 25 / 100.
    EXPECT_EQ(c.PrfRetExcAnt, 0.2);
    EXPECT_EQ(c.wPrcExn11, 0.2);
    EXPECT_EQ(c.wPrcExn12, 0.25);
}

// exempt is the base times 0.25, or the cap if that is lower and the base is above 0. The split
// rows also give the two parts of Denom_4.
struct CapCase {
    const char* name;
    const char* topParam;  // "RetTopeExn"; nullptr: undefined
    std::int32_t cutOff;   // PrfFechaCorteE
    double start;          // F_I
    double denom4;
    double base;
    double exempt;                // SalExcento
    double cap;                   // RetTopeExn
    double part1 = 0, part2 = 0;  // DenomExc1, DenomExc2 (split cases)
};

TEST_F(ExemptIncomeTest, ExemptIncomeAndItsCap) {
    const std::int32_t june30 = day(2026, 6, 30);
    const double jan1 = day(2026, 1, 1);
    // RetTopeExn counts in hundreds, so 5 gives 500 * 13 = 6500 and 0.9 gives 90. A multiplier of
    // -1 makes the cap negative, below the exempt amount, which shows that a base of 0 or less is
    // not capped: -100 stays although the cap is -500. In the split 6 * 13 / 12 = 6.5 falls before
    // the cut-off, so the cap is 73,320,000 + 78,000,000 = 151,320,000.
    const CapCase cases[] = {
        {"undefined cap: 240 UVT a month", nullptr, 0, jan1, 13, 1e9, 156e6, 240 * 50000.0 * 13},
        {"cap not a number", "mucho", 0, jan1, 13, 1e8, 25e6, 240 * 50000.0 * 13},
        {"cap 5 is 500 a month", "5", 0, jan1, 13, 1e5, 6500, 6500},
        {"base 400 capped at 90", "0.9", 0, jan1, 1, 400, 90, 90},
        {"exempt equal to the cap", "1", 0, jan1, 1, 400, 100, 100},
        {"zero base is not capped", nullptr, 0, jan1, -1, 0, 0, -12e6},
        {"negative base is not capped", "5", -1, jan1, -1, -400, -100, -500},
        // 1 January to 30 June: 180 days, 6 months, 6.5 of the 13 on each side.
        {"split at 30 June", "5", june30, jan1, 13, 1e9, 240 * 6.5 * 47000 + 240 * 6.5 * 50000,
         240 * 6.5 * 47000 + 240 * 6.5 * 50000, 6.5, 6.5},
        {"split, exempt under the cap", nullptr, june30, jan1, 13, 1e8, 25e6,
         240 * 6.5 * 47000 + 240 * 6.5 * 50000, 6.5, 6.5},
        {"split, started after the cut-off", "5", june30, double(day(2026, 8, 1)), 13, 1e9,
         240 * 13 * 50000.0, 240 * 13 * 50000.0, 0, 13},
    };
    for (const CapCase& k : cases) {
        // Parameters stay in mem from one row to the next, so a row without a cap has to write No
        // over the earlier value.
        if (k.topParam != nullptr) param("RetTopeExn", k.topParam);
        else mem.setParam(kConcept, "RetTopeExn", "No");
        c.PrfFechaCorteE = k.cutOff;
        c.F_I = k.start;
        c.Denom_4 = k.denom4;
        // 77 marks the two parts as untouched; without a positive cut-off they must still hold it
        // afterwards.
        c.DenomExc1 = c.DenomExc2 = 77;
        exempt(k.base, 0.25);
        SCOPED_TRACE(k.name);
        EXPECT_DOUBLE_EQ(c.SalExcento, k.exempt);
        EXPECT_DOUBLE_EQ(c.RetTopeExn, k.cap);
        if (k.cutOff > 0) {
            EXPECT_DOUBLE_EQ(c.DenomExc1, k.part1);
            EXPECT_DOUBLE_EQ(c.DenomExc2, k.part2);
        } else {
            EXPECT_EQ(c.DenomExc1, 77);
            EXPECT_EQ(c.DenomExc2, 77);
        }
    }
}

// "RetTopeExnUVT" replaces the 240 UVT a month wherever they apply; a
// value that is not a number above 0 leaves them.
TEST_F(ExemptIncomeTest, TheCapInUvtOfTheConcept) {
    const std::int32_t june30 = day(2026, 6, 30);
    struct Case {
        const char* name;
        const char* capUvt;    // "RetTopeExnUVT"
        const char* topParam;  // "RetTopeExn"
        std::int32_t cutOff;
        double cap;
    };
    // RetTopeExnUVT is a number of UVT a month: 65.83 * 50000 = 3,291,500, times 13 = 42,789,500.
    // RetTopeExn wins over it for the whole period but has no say in the split.
    const Case cases[] = {
        {"65.83 a month", "65.83", "No", 0, 65.83 * 50000 * 13},
        {"65.83, split at 30 June", "65.83", "No", june30,
         65.83 * 47000 * 6.5 + 65.83 * 50000 * 6.5},
        // The split ignores "RetTopeExn", not the cap in UVT.
        {"65.83, split, RetTopeExn given", "65.83", "5", june30,
         65.83 * 47000 * 6.5 + 65.83 * 50000 * 6.5},
        {"RetTopeExn comes first for the whole period", "65.83", "5", 0, 500.0 * 13},
        {"not a number", "mucho", "No", 0, 240 * 50000.0 * 13},
        {"negative", "-65.83", "No", june30, 240 * 47000 * 6.5 + 240 * 50000 * 6.5},
        {"zero", "0", "No", 0, 240 * 50000.0 * 13},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        param("RetTopeExnUVT", k.capUvt);
        param("RetTopeExn", k.topParam);
        c.PrfFechaCorteE = k.cutOff;
        c.F_I = day(2026, 1, 1);
        c.Denom_4 = 13;
        // A quarter of 1e9 is 250,000,000, above every cap in the table, so the exempt income must
        // equal the cap.
        exempt(1e9, 0.25);
        EXPECT_NEAR(c.RetTopeExn, k.cap, 1e-6);
        EXPECT_NEAR(c.SalExcento, k.cap, 1e-6);
    }
}

TEST_F(ExemptIncomeTest, TracesTheCapInUvtOfTheConcept) {
    c.RetDebug = 1;
    param("RetTopeExnUVT", "65.83");
    // The exempt 25,000,000 stays below the cap of 42,789,500, so the trace shows the cap being
    // worked out while the amount is left as it is.
    exempt(1e8, 0.25);
    expectTraceValues(mem.traceLines,
                      {{"CalculaSalExc",
                        {{"Exento", 25000000}, {"Base", "100,000,000"}, {"% exento", 0.25}}},
                       {"VerTope",
                        {{"RetTopeExn", 0},
                         {"Base", "100,000,000"},
                         {"SalExcento$", 25000000},
                         {"PrfTopeExn1", 0},
                         {"PrfTopeExn2", 0}}},
                       {"VerTope", {{"RetTopeExnUVT", 65.83}}},
                       {"RetTopeExn",
                        {{"RetTopeExn", 3291500},
                         {"RetVlrUVT", 50000},
                         {"RteBaseMes", "S"},
                         {"Denom_2$", 12},
                         {"Denom_4$", 13}}},
                       {"CONVERTIDO", {{"PrfTopeExn", 42789500}}},
                       {"Fin",
                        {{"Total", 25000000},
                         {"Exento", "100,000,000"},
                         {"RetTpTopeExn", ""},
                         {"% exento", 0.25}}}});
    EXPECT_EQ(mem.traceLines,
              goldenLines("tests/calc/periods/golden/TracesTheCapInUvtOfTheConcept.trace"));
}

TEST_F(ExemptIncomeTest, TheSplitAsksForThePreviousYearsUvt) {
    c.PrfFechaCorteE = day(2026, 6, 30);
    exempt(1e9, 0.25);
    EXPECT_TRUE(asked("LEERESSO_P", "UVT"));
    EXPECT_EQ(mem.calls.back().args, (std::vector<std::string>{"UVT", "2025", "1", "0"}));
    EXPECT_DOUBLE_EQ(c.RetVlrUVT1, 47000);
    // 1 January to 30 June counts 180 days, which is 6 months; 6 * 13 / 12 = 6.5 of Denom_4 then
    // goes with each year's UVT.
    EXPECT_DOUBLE_EQ(c.MesesExc1, 6);
    EXPECT_DOUBLE_EQ(c.DIAS, 180);
    EXPECT_DOUBLE_EQ(c.PrfTopeExn1, 240 * 47000 * 6.5);
    EXPECT_DOUBLE_EQ(c.PrfTopeExn2, 240 * 50000 * 6.5);
}

TEST_F(ExemptIncomeTest, WithoutThePreviousYearsUvtTheWholePeriodIsCappedWithALogLine) {
    // Year 2031 asks for the UVT of 2030, which has no entry. The split is given up, RetTopeExn
    // counts again, and 5 gives 500 * 13 = 6500 for the whole period. The log line appears with
    // tracing off.
    h.data.globals().SYF_ANO = "2031";
    param("RetTopeExn", "5");
    c.PrfFechaCorteE = day(2031, 6, 30);
    exempt(1e5, 0.25);
    expectTraceValues(mem.traceLines, {{"Tabla", {{"RetVlrUVT1", "No"}, {"SYF:ANO - 1", 2030}}}});
    EXPECT_DOUBLE_EQ(c.RetTopeExn, 6500);
    EXPECT_DOUBLE_EQ(c.SalExcento, 6500);
}

TEST_F(ExemptIncomeTest, TracesTheExemptPercentage) {
    c.RetDebug = 1;
    param("RetExcAnt", "20");
    c.PrfFechaCorte = day(2026, 6, 30);
    VerPorcExc(c, h);
    // Nothing sets Exn_Sem or Prf:TipExe here, so the trace shows the default 25 and the text No
    // of a parameter that is not defined. The first line is expected without values.
    expectTraceValues(mem.traceLines, {{},
                                       {"VerPorcExc", {{"Prf:Exn_Sem", 25}, {"Prf:TipExe", "No"}}},
                                       {"VerPorcExc",
                                        {{"PrfRetExcAnt", 0.2},
                                         {"wPrcExn$", 0.25},
                                         {"wPrcExn11$", 0.2},
                                         {"wPrcExn12$", 0.25}}}});
    EXPECT_EQ(mem.traceLines,
              goldenLines("tests/calc/periods/golden/TracesTheExemptPercentage.trace"));
}

TEST_F(ExemptIncomeTest, TracesTheWholePeriodCap) {
    c.RetDebug = 1;
    exempt(1e8, 0.25);
    expectTraceValues(mem.traceLines,
                      {{"CalculaSalExc",
                        {{"Exento", 25000000}, {"Base", "100,000,000"}, {"% exento", 0.25}}},
                       {"VerTope",
                        {{"RetTopeExn", 0},
                         {"Base", "100,000,000"},
                         {"SalExcento$", 25000000},
                         {"PrfTopeExn1", 0},
                         {"PrfTopeExn2", 0}}},
                       {"RetTopeExn",
                        {{"RetTopeExn", 12000000},
                         {"RetVlrUVT", 50000},
                         {"RteBaseMes", "S"},
                         {"Denom_2$", 12},
                         {"Denom_4$", 13}}},
                       {"CONVERTIDO", {{"PrfTopeExn", 156000000}}},
                       {"Fin",
                        {{"Total", 25000000},
                         {"Exento", "100,000,000"},
                         {"RetTpTopeExn", ""},
                         {"% exento", 0.25}}}});
}

TEST_F(ExemptIncomeTest, TracesTheSplitCap) {
    c.RetDebug = 1;
    param("RetTopeExn", "5");
    c.PrfFechaCorteE = day(2026, 6, 30);
    exempt(1e8, 0.25);
    EXPECT_EQ(mem.traceLines, goldenLines("tests/calc/periods/golden/TracesTheSplitCap.trace"));
}

TEST_F(ExemptIncomeTest, TracesTheFallbackWhenThePreviousYearsUvtIsMissing) {
    c.RetDebug = 1;
    h.data.globals().SYF_ANO = "2031";
    c.PrfFechaCorteE = day(2031, 6, 30);
    exempt(0, 0.25);
    // The Tabla line is the log line written even without tracing. After it the whole-period cap
    // is worked out, and in this run the trace closes with a second RetTopeExn line, holding
    // 156,000,000, instead of Fin.
    expectTraceValues(mem.traceLines,
                      {{"CalculaSalExc", {{"Exento", 0}, {"Base", 0}, {"% exento", 0.25}}},
                       {"VerTope",
                        {{"RetTopeExn", 0},
                         {"Base", 0},
                         {"SalExcento$", 0},
                         {"PrfTopeExn1", 0},
                         {"PrfTopeExn2", 0}}},
                       {"VerTope", {{"RetVlrUVT1", 0}, {"SYF:ANO - 1", 2030}}},
                       {"Tabla", {{"RetVlrUVT1", "No"}, {"SYF:ANO - 1", 2030}}},
                       {"RetTopeExn",
                        {{"RetTopeExn", 12000000},
                         {"RetVlrUVT", 50000},
                         {"RteBaseMes", "S"},
                         {"Denom_2$", 12},
                         {"Denom_4$", 13}}},
                       {"CONVERTIDO", {{"PrfTopeExn", 156000000}}},
                       {"RetTopeExn",
                        {{"RetTopeExn", 156000000},
                         {"RetVlrUVT", 50000},
                         {"RteBaseMes", "S"},
                         {"Denom_2$", 12},
                         {"Denom_4$", 13}}}});
    EXPECT_EQ(mem.traceLines,
              goldenLines("tests/calc/periods/golden/"
                          "TracesTheFallbackWhenThePreviousYearsUvtIsMissing.trace"));
}

TEST_F(ExemptIncomeTest, WritesNothingWhileTracingIsOff) {
    c.PrfFechaCorte = day(2026, 6, 30);
    c.PrfFechaCorteE = day(2026, 6, 30);
    VerPorcExc(c, h);
    // The fraction comes from VerPorcExc, so the order of the two calls matters. Each operation
    // has its own cut-off field, and both are set so that the split branches run too.
    exempt(1e8, c.wPrcExn);
    EXPECT_DOUBLE_EQ(c.SalExcento, 25e6);
    EXPECT_TRUE(mem.traceLines.empty());
}

TEST_F(ExemptIncomeTest, DatesFarOutOfRangeDoNotFail) {
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    c.RetDebug = 1;
    for (double start : {1e300, -1e300, 0.0, double(top)}) {
        c.F_I = start;
        c.PrfFechaCorteE = top;
        c.LOC_F_FIN = std::numeric_limits<std::int32_t>::min();
        exempt(1e8, 0.25);
        // A start beyond the cut-off leaves no days before it; the first part is then held at 0,
        // as in the row that starts on 1 August.
        EXPECT_GE(c.DenomExc1, 0);
    }
}

}  // namespace
}  // namespace kolt3
