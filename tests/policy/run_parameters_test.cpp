/*
 * Checks how parameter texts become the fields of CalcContext: cut to length, converted to
 * numbers, or replaced by a default when undefined. The employee parameters are read in two steps,
 * and the second depends on the concept held in GLO:TAB_C. The run parameters decide whether the
 * run may start and whether it is traced. The fixture selects web mode, so a refused start shows
 * up as trace lines.
 */
#include "policy/run_parameters.h"

#include <gtest/gtest.h>

#include "base/dates.h"
#include "context/parameter_reading.h"
#include "host/memory/memory_host.h"

#include "tests/support/trace_values.h"

namespace kolt3 {
namespace {

class RunParametersTest : public ::testing::Test {
protected:
    host::memory::MemoryHost mem;
    host::Host& h = mem.host();
    CalcContext c;

    void SetUp() override {
        mem.cpt().Concepto = "RF01";
        mem.globals().SYF_PROCESO_WEB = "Prax.exe";
        mem.globals().GLO_F_I = dayToPacked(82185);
        mem.globals().GLO_F_F = dayToPacked(82365);
        mem.globals().SYF_ANO = "2026";
        mem.setLegal("UVT", "2026", 52374);
    }
};

// Texts keep their first characters (Si becomes S, NOPAGAR becomes NOPA), decimals are dropped
// (12.9 becomes 12), and 65539 wraps to 65539 - 65536 = 3. A text that is no number reads as 0.
TEST_F(RunParametersTest, TextsAreCutToTheirFieldsAndNumbersConverted) {
    mem.setParam("RF01", "RetSinActEMP", "Si");
    mem.setParam("RF01", "RettopProc1", "abc");  // not a number: 0, later 360
    mem.setParam("RF01", "PRf:NPAG", "NOPAGAR");
    mem.setParam("RF01", "RteTopDias", "12.9");
    mem.setParam("RF01", "PRF:Vrb_Dep", "65539");  // a short wraps: 3
    mem.setParam("RF01", "RetVlrUVT", "uvt");
    mem.setParam("RF01", "RteBaseMes", "SIEMPRE");
    setTabCConcept(mem.globals(), "RF01");  // as the driver leaves it
    readEmployeeParametersFirst(c, h);
    readEmployeeParametersSecond(c, h);
    EXPECT_EQ(c.RetSinActEMP.str(), "S");
    EXPECT_EQ(c.RetSemPm1Ps4.str(), "N");  // undefined: "No"
    EXPECT_EQ(c.RettopProc1, 0);
    EXPECT_EQ(c.PRf_NPAG.str(), "NOPA");
    EXPECT_EQ(c.RteTopDias, 12);
    EXPECT_EQ(c.PRF_Vrb_Dep, 3);
    EXPECT_EQ(c.RetVlrUVT, 0.0);
    EXPECT_EQ(c.RteBaseMes.str(), "SIEM");
    EXPECT_EQ(c.RteAgrup_Cpt_Au.str(), "AG  ");  // its own default
}

TEST_F(RunParametersTest, DependantsVariableIsReadWithTheConceptOfTabC) {
    // No concept was set beforehand, so the lookup must be made with four blanks and the default
    // 0, not with RF01 from the concept record.
    readEmployeeParametersSecond(c, h);  // GLO:TAB_C holds no concept yet
    bool found = false;
    for (const auto& call : mem.calls) {
        if (call.function != "VARCPTGEN" || call.args[0] != "PRF:Vrb_Dep") continue;
        found = true;
        ASSERT_EQ(call.args.size(), 5u);
        EXPECT_EQ(call.args[3], "    ");
        EXPECT_EQ(call.args[4], "0");
    }
    EXPECT_TRUE(found);
}

// The flag is the value modulo 256: 256 gives 0 and 257 gives 1. A traced employee also switches
// it on when RetDebug is 0, but one made of blanks does not.
TEST_F(RunParametersTest, TheTraceFlagIsAByte) {
    struct Case {
        const char* retDebug;
        const char* tracedEmployee;
        std::uint8_t flag;
    } cases[] = {{"1", "", 1}, {"0", "", 0},     {"256", "", 0}, {"257", "", 1},
                 {"x", "", 0}, {"0", "1001", 1}, {"0", "  ", 0}};
    for (const Case& k : cases) {
        // A new host per case keeps parameters from carrying over; the period, year and web mode
        // are copied from the fixture.
        host::memory::MemoryHost fresh;
        fresh.cpt().Concepto = "RF01";
        fresh.globals() = mem.globals();
        fresh.setLegal("UVT", "2026", 52374);
        fresh.setParam("RF01", "RetDebug", k.retDebug);
        fresh.setParam("RF01", "RetDebugEmp", k.tracedEmployee);
        CalcContext run;
        ASSERT_TRUE(readRunParameters(run, fresh.host()));
        EXPECT_EQ(run.RetDebug, k.flag) << k.retDebug << " / '" << k.tracedEmployee << "'";
    }
}

// A valid UVT does not make up for a missing date. The trace has the stop line and no line about
// the UVT, and LOC_MALDEF is set.
TEST_F(RunParametersTest, AnEmptyPeriodStartStopsTheRunEvenWithAUvt) {
    mem.globals().GLO_F_I = PackedDate{};
    EXPECT_FALSE(readRunParameters(c, h));
    EXPECT_EQ(c.LOC_MALDEF, 1);
    testing::expectTraceValues(mem.traceLines,
                               {{"PRAX", {{"recalculo", "MAL"}, {"ATENCION", "proceso"}}}});
}

}  // namespace
}  // namespace kolt3
