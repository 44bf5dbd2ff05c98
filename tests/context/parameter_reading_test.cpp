/*
 * Checks how a run parameter is found and how its text becomes a number. One concept code comes
 * from the CPT record and another is cut out of GLO_TAB_C; the ParamKey given to readParam picks
 * which of them is the key. The memory host records each call, so the exact arguments can be
 * compared. The conversions work on the text alone.
 */
#include "context/parameter_reading.h"

#include <gtest/gtest.h>

#include "host/memory/memory_host.h"

namespace kolt3 {
namespace {

TEST(RunParameter, TheConceptSitsInCharacters6To9OfTabC) {
    host::Globals g;
    g.GLO_TAB_C = "ABCDEFGHIJKLMNOP";
    setTabCConcept(g, "RF1");
    // Only FGHI is replaced: RF1 is filled up to four characters with a blank, and LONGER below is
    // cut to LONG.
    EXPECT_EQ(g.GLO_TAB_C.str().substr(0, 12), "ABCDERF1 JKL");
    EXPECT_EQ(tabCConcept(g), "RF1 ");
    setTabCConcept(g, "LONGER");
    EXPECT_EQ(tabCConcept(g), "LONG");
}

TEST(RunParameter, EachFormPassesItsKeyAndLastArgument) {
    host::memory::MemoryHost mem;
    mem.cpt().Concepto = "RF01";
    setTabCConcept(mem.globals(), "TB02");
    mem.setParam("RF01", "P", "concepto");
    mem.setParam("TB02", "P", "tabla");
    EXPECT_EQ(readParam(mem.host(), "P"), "concepto");
    EXPECT_EQ(readParam(mem.host(), "P", ParamKey::Concept0), "concepto");
    EXPECT_EQ(readParam(mem.host(), "P", ParamKey::TabC), "tabla");
    // Q is not stored, so the default given here comes back.
    EXPECT_EQ(readParam(mem.host(), "Q", ParamKey::Concept, "AG", "AG"), "AG");
    ASSERT_EQ(mem.calls.size(), 4u);
    EXPECT_EQ(mem.calls[0].args, (std::vector<std::string>{"P", "No", "No", "RF01"}));
    // The Concept0 and TabC forms add a fifth argument, 0, which the plain form leaves out.
    EXPECT_EQ(mem.calls[1].args, (std::vector<std::string>{"P", "No", "No", "RF01", "0"}));
    EXPECT_EQ(mem.calls[2].args, (std::vector<std::string>{"P", "No", "No", "TB02", "0"}));
}

TEST(RunParameter, Conversions) {
    // Whole numbers drop the fraction, so -2.9 gives -2 and not -3. Text that is no plain decimal
    // number, 1e3 included, reads as 0.
    struct Case {
        const char* text;
        std::int32_t whole;
        double real, div100, times100;
    } cases[] = {
        {"20", 20, 20, 0.2, 2000},
        {" -2.9 ", -2, -2.9, -0.029, -290},
        {"No", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"1e3", 0, 0, 0, 0},
        {"82185", 82185, 82185, 821.85, 8218500},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(paramWhole(k.text), k.whole) << k.text;
        EXPECT_EQ(paramDay(k.text), k.whole) << k.text;
        EXPECT_DOUBLE_EQ(paramReal(k.text), k.real) << k.text;
        EXPECT_DOUBLE_EQ(paramDiv100(k.text), k.div100) << k.text;
        EXPECT_DOUBLE_EQ(paramTimes100(k.text), k.times100) << k.text;
    }
}

}  // namespace
}  // namespace kolt3
