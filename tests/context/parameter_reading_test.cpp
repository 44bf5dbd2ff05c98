/*
 * Checks how a run parameter gets from the host to a typed value. One half sets the concept held
 * in TAB-C, reads parameters through a memory host and looks at the recorded calls to see which
 * key and arguments each form sent. The other half feeds text straight to the converters, with no
 * host, and fixes what they give for blanks, signs, exponents and values out of range. Text that
 * is not a plain number becomes zero, not an error.
 */
#include "context/parameter_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/memory/memory_host.h"

namespace kolt3 {
namespace {

TEST(RunParameter, TheConceptSitsInCharacters6To9OfTabC) {
    host::Globals g;
    g.GLO_TAB_C = "ABCDEFGHIJKLMNOP";
    setTabCConcept(g, "RF1");
    EXPECT_EQ(g.GLO_TAB_C.str().substr(0, 12), "ABCDERF1 JKL");
    EXPECT_EQ(tabCConcept(g), "RF1 ");
    // Six characters into a field of four: the excess is cut and does not run into character 10.
    setTabCConcept(g, "LONGER");
    EXPECT_EQ(tabCConcept(g), "LONG");
}

TEST(RunParameter, EachFormPassesItsKeyAndLastArgument) {
    host::memory::MemoryHost mem;
    mem.cpt().Concepto = "RF01";
    setTabCConcept(mem.globals(), "TB02");
    // The same parameter name has a different value under each concept, so the text returned tells
    // which key was used.
    mem.setParam("RF01", "P", "concepto");
    mem.setParam("TB02", "P", "tabla");
    EXPECT_EQ(readParam(mem.host(), "P"), "concepto");
    EXPECT_EQ(readParam(mem.host(), "P", ParamKey::Concept0), "concepto");
    EXPECT_EQ(readParam(mem.host(), "P", ParamKey::TabC), "tabla");
    EXPECT_EQ(readParam(mem.host(), "Q", ParamKey::Concept, "AG", "AG"), "AG");
    // One host call for each read, the one that finds no value included.
    ASSERT_EQ(mem.calls.size(), 4u);
    EXPECT_EQ(mem.calls[0].args, (std::vector<std::string>{"P", "No", "No", "RF01"}));
    EXPECT_EQ(mem.calls[1].args, (std::vector<std::string>{"P", "No", "No", "RF01", "0"}));
    EXPECT_EQ(mem.calls[2].args, (std::vector<std::string>{"P", "No", "No", "TB02", "0"}));
}

TEST(RunParameter, Conversions) {
    struct Case {
        const char* text;
        std::int32_t whole;
        double real, div100, times100;
    } cases[] = {
        {"20", 20, 20, 0.2, 2000}, {" -2.9 ", -2, -2.9, -0.029, -290},
        {"No", 0, 0, 0, 0},        {"", 0, 0, 0, 0},
        {"1e3", 0, 0, 0, 0},       {"82185", 82185, 82185, 821.85, 8218500},
    };
    // Whole numbers are cut towards zero, not rounded: " -2.9 " gives -2, while the real forms
    // keep the fraction and give -2.9, -0.029 and -290.
    for (const Case& k : cases) {
        EXPECT_EQ(paramWhole(k.text), k.whole) << k.text;
        EXPECT_EQ(paramDay(k.text), k.whole) << k.text;
        EXPECT_DOUBLE_EQ(paramReal(k.text), k.real) << k.text;
        EXPECT_DOUBLE_EQ(paramDiv100(k.text), k.div100) << k.text;
        EXPECT_DOUBLE_EQ(paramTimes100(k.text), k.times100) << k.text;
    }
}

// The numbers of the overall limit: read as the text of RetTopeExn is,
// without its factor of 100, and never beyond what a double holds.
TEST(RunParameter, NumbersOutOfRangeOrNotWrittenAsNumbersAreZero) {
    const std::string digits400(400, '9');
    const std::string tiny400 = "0." + std::string(399, '0') + "1";    // 1e-400
    // Below about 2.2e-308 a double loses precision, so such a value is read as zero; 2.5e-300 and
    // 1e307 are still in range and must come back exactly.
    const std::string subnormal = "0." + std::string(309, '0') + "5";  // 5e-310
    const std::string small = "0." + std::string(299, '0') + "25";     // 2.5e-300
    const std::string large = "1" + std::string(307, '0');             // 1e307
    struct Case {
        std::string text;
        double value;
    } cases[] = {
        {"40", 40},
        {" 65.83 ", 65.83},
        {"+111.67", 111.67},
        {"00040.500", 40.5},
        {"-5", -5},  // kept: a negative number is read as it is
        {"-0", 0},
        {"No", 0},
        {"", 0},
        {"1e5", 0},
        {"40%", 0},
        {".5", 0},
        {"5.", 0},
        {"1 340", 0},
        {"0x10", 0},
        {"inf", 0},
        {"nan", 0},
        {digits400, 0},
        {"-" + digits400, 0},
        {tiny400, 0},
        {"-" + tiny400, 0},
        {subnormal, 0},
        {small, 2.5e-300},
        {large, 1e307},
    };
    for (const Case& k : cases) {
        const double v = paramNumber(k.text);
        EXPECT_TRUE(std::isfinite(v)) << k.text;
        EXPECT_EQ(v, k.value) << k.text;
        // The equality above cannot see this, because -0.0 == 0.0 holds; only the sign bit tells
        // "-0" read as minus zero from plain zero.
        EXPECT_FALSE(std::signbit(v) && v == 0) << "a negative zero from " << k.text;
    }
}

TEST(RunParameter, FlagsAreOnWhenTheirFirstCharacterIsS) {
    struct Case {
        const char* text;
        bool on;
    } cases[] = {
        {"S", true},     {"s", true},        {"Si", true},  {"SI", true},
        {"S\xED", true}, {"sin tope", true}, {"No", false}, {"N", false},
        {"", false},     {" S", false},      {"1", false},  {"X S", false},
    };
    // Only the first byte counts and nothing is trimmed: "sin tope" is on, while " S" is off
    // because it starts with a blank.
    for (const Case& k : cases) EXPECT_EQ(paramFlag(k.text), k.on) << "[" << k.text << "]";
}

}  // namespace
}  // namespace kolt3
