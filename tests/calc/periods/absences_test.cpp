#include "calc/periods/absences.h"

#include <gtest/gtest.h>

#include "base/dates.h"
#include "host/memory/memory_host.h"

namespace kolt3 {
namespace {

std::int32_t day(int y, int m, int d) { return static_cast<std::int32_t>(dayNumber(y, m, d)); }

// Employee 1001 of payroll type Q1 over the first half of 2026, with the
// review on and absences of grouping AU (concepts INC and VAC).
class AbsencesTest : public ::testing::Test {
protected:
    host::memory::MemoryHost mem;
    host::Host& h = mem.host();
    CalcContext c;

    void SetUp() override {
        host::EmpRecord e;
        e.EMPLEADO = "1001";
        e.TIPO_NOMINA = "Q1";
        mem.addEmployee(e);
        h.data.setSelection(host::File::EMP, "SELECT");
        ASSERT_TRUE(h.data.next(host::File::EMP));
        mem.addPayrollType("Q1", "Quincenal");
        mem.addGrouping("AU", "INC");
        mem.addGrouping("AU", "VAC");
        c.RetSemPm1Ps3 = "A";
        c.RteAgrup_Cpt_Au = "AU";
        c.F_I = day(2026, 1, 1);
        c.LOC_F_FIN = day(2026, 6, 30);
        denominators(360, 13, 360, 12, 360, 9);
    }
    void denominators(std::int32_t days1, double d1, std::int32_t days2, double d2,
                      std::int32_t days4, double d4) {
        c.DIASDEN1 = days1;
        c.Denom_1 = d1;
        c.DIASDEN2 = days2;
        c.Denom_2 = d2;
        c.DIASDEN4 = days4;
        c.Denom_4 = d4;
    }
    void absent(double days, const char* type = "M", std::int32_t on = 0) {
        mem.addAbsence({"1001", "INC", type, on != 0 ? on : day(2026, 3, 2), days});
    }
    int revapeCalls() const {
        int n = 0;
        for (const auto& call : mem.calls) n += call.function == "O_REVAPE";
        return n;
    }
};

struct RatioCase {
    const char* name;
    std::int32_t days;   // DIASDEN1, 2 and 4 before the review
    double denominator;  // Denom_1, 2 and 4 before the review
    double absent;       // days the host returns
    std::int32_t daysAfter;
    double expected;
};

TEST_F(AbsencesTest, DenominatorsShrinkByTheShareOfDaysAbsent) {
    const RatioCase cases[] = {
        {"30 days of a 360-day year", 360, 13, 30, 360, 13.0 * 330 / 360},
        {"no absence", 360, 13, 0, 360, 13},
        {"negative days are none", 360, 13, -5, 360, 13},
        {"absent the whole count", 360, 13, 360, 360, 0},
        {"absent beyond the count", 360, 13, 400, 360, 13.0 * -40 / 360},
        {"own day count of a late joiner", 90, 3, 9, 90, 2.7},
        {"zero day count stands for 360", 0, 13, 30, 360, 13.0 * 330 / 360},
        {"negative day count stands for 360", -4, 13, 30, 360, 13.0 * 330 / 360},
        {"365-day year", 365, 13, 73, 365, 10.4},
    };
    for (const RatioCase& k : cases) {
        host::memory::MemoryHost fresh;
        host::Host& fh = fresh.host();
        host::EmpRecord e;
        e.EMPLEADO = "1001";
        e.TIPO_NOMINA = "Q1";
        fresh.addEmployee(e);
        fh.data.setSelection(host::File::EMP, "SELECT");
        ASSERT_TRUE(fh.data.next(host::File::EMP));
        fresh.addPayrollType("Q1", "Quincenal");
        fresh.addGrouping("AU", "INC");
        fresh.addAbsence({"1001", "INC", "M", day(2026, 3, 2), k.absent});
        c.tnmLoaded = false;
        denominators(k.days, k.denominator, k.days, k.denominator, k.days, k.denominator);
        RevisaAusencias(c, fh);
        SCOPED_TRACE(k.name);
        EXPECT_DOUBLE_EQ(c.wDiaAus, k.absent);
        EXPECT_EQ(c.DIASDEN1, k.daysAfter);
        EXPECT_EQ(c.DIASDEN2, k.daysAfter);
        EXPECT_EQ(c.DIASDEN4, k.daysAfter);
        EXPECT_DOUBLE_EQ(c.Denom_1, k.expected);
        EXPECT_DOUBLE_EQ(c.Denom_2, k.expected);
        EXPECT_DOUBLE_EQ(c.Denom_4, k.expected);
    }
}

TEST_F(AbsencesTest, EachDenominatorUsesItsOwnDayCount) {
    denominators(360, 13, 90, 3, 180, 6);
    absent(30);
    RevisaAusencias(c, h);
    EXPECT_DOUBLE_EQ(c.Denom_1, 13.0 * 330 / 360);
    EXPECT_DOUBLE_EQ(c.Denom_2, 2.0);
    EXPECT_DOUBLE_EQ(c.Denom_4, 5.0);
}

TEST_F(AbsencesTest, TheSwitchDecidesWhetherTheHostIsAsked) {
    struct {
        const char* value;
        bool reviewed;
    } const cases[] = {{"A", true}, {"a", true}, {"N", false}, {" ", false}};
    absent(30);
    for (const auto& k : cases) {
        mem.calls.clear();
        c.RetSemPm1Ps3 = k.value;
        c.DiaAus = 5;
        denominators(360, 12, 360, 12, 360, 12);
        RevisaAusencias(c, h);
        SCOPED_TRACE(k.value);
        EXPECT_EQ(revapeCalls(), k.reviewed ? 1 : 0);
        EXPECT_DOUBLE_EQ(c.Denom_1, k.reviewed ? 11 : 12);
        EXPECT_EQ(c.DiaAus, 0);
    }
}

TEST_F(AbsencesTest, TheHostGetsTheGroupingTheTruncatedStartTheEndTheTypeAndTheFlag) {
    c.F_I = day(2026, 2, 1) + 0.75;
    c.RetTipAu = "";
    absent(10, "M", day(2026, 1, 15));  // before F_I: not counted
    absent(4, "M", day(2026, 2, 1));
    absent(7, "V", day(2026, 3, 1));    // another type
    RevisaAusencias(c, h);
    ASSERT_EQ(revapeCalls(), 1);
    const host::memory::Call& call = mem.calls.back();
    EXPECT_EQ(call.args, (std::vector<std::string>{"AU  ", std::to_string(day(2026, 2, 1)),
                                                   std::to_string(day(2026, 6, 30)), "M   ",
                                                   "0"}));
    EXPECT_EQ(c.RetTipAu.str(), "M   ");
    EXPECT_DOUBLE_EQ(c.wDiaAus, 4);
}

TEST_F(AbsencesTest, AGivenAbsenceTypeIsKept) {
    c.RetTipAu = "V";
    absent(4, "M");
    absent(7, "V");
    RevisaAusencias(c, h);
    EXPECT_EQ(c.RetTipAu.str(), "V   ");
    EXPECT_DOUBLE_EQ(c.wDiaAus, 7);
}

TEST_F(AbsencesTest, ABlankGroupingIsPassedOnAndCountsNothing) {
    c.RteAgrup_Cpt_Au = "";
    absent(30);
    RevisaAusencias(c, h);
    ASSERT_EQ(revapeCalls(), 1);
    EXPECT_EQ(mem.calls.back().args[0], "    ");
    EXPECT_DOUBLE_EQ(c.Denom_1, 13);
}

TEST_F(AbsencesTest, APayrollTypeWithoutRecordLeavesTheDenominatorsWithALogLine) {
    h.data.emp().TIPO_NOMINA = "ZZ";
    absent(30);
    for (int employee = 0; employee < 2; ++employee) RevisaAusencias(c, h);
    EXPECT_EQ(mem.traceLines, (std::vector<std::string>{"Empleado sin Nomina Definida 1001",
                                                        "Empleado sin Nomina Definida 1001"}));
    EXPECT_EQ(revapeCalls(), 0);
    EXPECT_FALSE(c.tnmLoaded);
    EXPECT_DOUBLE_EQ(c.Denom_1, 13);
    EXPECT_DOUBLE_EQ(c.Denom_2, 12);
    EXPECT_DOUBLE_EQ(c.Denom_4, 9);
}

TEST_F(AbsencesTest, ThePayrollTypeIsLookedUpOnlyWhenItChanges) {
    absent(30);
    RevisaAusencias(c, h);
    EXPECT_TRUE(c.tnmLoaded);
    EXPECT_EQ(c.tnmLoadedType, "Q1");
    EXPECT_EQ(h.data.tnm().TIPO_NOMINA, "Q1");

    // The buffer is trusted for the type it holds, record or not.
    c.tnmLoadedType = "ZZ";
    h.data.emp().TIPO_NOMINA = "ZZ";
    RevisaAusencias(c, h);
    EXPECT_TRUE(mem.traceLines.empty());
    EXPECT_EQ(revapeCalls(), 2);

    // A failed lookup empties the buffer, so the next employee looks again.
    h.data.emp().TIPO_NOMINA = "XX";
    RevisaAusencias(c, h);
    EXPECT_FALSE(c.tnmLoaded);
    h.data.emp().TIPO_NOMINA = "XX";
    RevisaAusencias(c, h);
    EXPECT_EQ(mem.traceLines.size(), 2u);
    EXPECT_EQ(revapeCalls(), 2);
}

TEST_F(AbsencesTest, ThePayrollTypeKeyIsCutToFourCharacters) {
    mem.addPayrollType("Q1LO", "Larga");
    h.data.emp().TIPO_NOMINA = "Q1LONG";
    RevisaAusencias(c, h);
    EXPECT_TRUE(mem.traceLines.empty());
    EXPECT_EQ(c.tnmLoadedType, "Q1LO");
    EXPECT_EQ(revapeCalls(), 1);
}

TEST_F(AbsencesTest, TracesAFullReview) {
    c.RetDebug = 1;
    absent(30);
    RevisaAusencias(c, h);
    EXPECT_EQ(mem.traceLines,
              (std::vector<std::string>{
                  " RevisaAusencias RetSemPm1Ps3 A RetTipAu      RteAgrup_Cpt_Au AU",
                  " wDiaAus$ 30 RetTipAu M    RteAgrup_Cpt_Au AU   F_I$ 01.01.2026 "
                  "LOC:F_FIN 30.06.2026",
                  " wDiaAus$ 30 Denom_1$ 13 DIASDEN1 360",
                  " Nuevo Denom_1$ 11.916666666666666",
                  " wDiaAus$ 30 Denom_2$ 12 DIASDEN2 360",
                  " Nuevo Denom_2$ 11",
                  " wDiaAus$ 30 Denom_4$ 9 DIASDEN4 360",
                  " Nuevo Denom_4$ 8.25",
              }));
    EXPECT_EQ(mem.calls.back().args.back(), "1");
}

TEST_F(AbsencesTest, TracesNoReductionWithoutAbsences) {
    c.RetDebug = 1;
    RevisaAusencias(c, h);
    EXPECT_EQ(mem.traceLines,
              (std::vector<std::string>{
                  " RevisaAusencias RetSemPm1Ps3 A RetTipAu      RteAgrup_Cpt_Au AU",
                  " wDiaAus$ 0 RetTipAu M    RteAgrup_Cpt_Au AU   F_I$ 01.01.2026 "
                  "LOC:F_FIN 30.06.2026",
              }));
}

TEST_F(AbsencesTest, WritesNothingWhileTracingIsOff) {
    absent(30);
    RevisaAusencias(c, h);
    EXPECT_DOUBLE_EQ(c.Denom_1, 13.0 * 330 / 360);
    EXPECT_TRUE(mem.traceLines.empty());
}

}  // namespace
}  // namespace kolt3
