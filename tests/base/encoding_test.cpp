#include "base/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace kolt3 {
namespace {

// Windows-1252 bytes with their UTF-8 forms.
struct Pair {
    std::string cp1252, utf8;
};

const Pair pairs[] = {
    {"", ""},
    {"Nomina 2026", "Nomina 2026"},
    {"\xD1"
     "and\xFA",
     "Ñandú"},
    {"\xE1\xE9\xED\xF3\xFA\xF1\xC1\xC9\xCD\xD3\xDA\xD1", "áéíóúñÁÉÍÓÚÑ"},
    {"C\xE1lculo Semestral de Retenci\xF3n", "Cálculo Semestral de Retención"},
    {"P\xE1gina", "Página"},
    {"\xA0\xA1\xBF\xFF", "\u00A0¡¿ÿ"},
    {"\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E", "€‚ƒ„…†‡ˆ‰Š‹ŒŽ"},
    {"\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F", "‘’“”•–—˜™š›œžŸ"},
    {std::string("a\0b", 3), std::string("a\0b", 3)},
};

TEST(Encoding, RoundTrips) {
    for (const auto& p : pairs) {
        EXPECT_EQ(cp1252ToUtf8(p.cp1252), p.utf8) << p.utf8;
        EXPECT_EQ(utf8ToCp1252(p.utf8), p.cp1252) << p.utf8;
        EXPECT_TRUE(fitsCp1252(p.utf8)) << p.utf8;
    }
}

TEST(Encoding, EveryAssignedByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string utf8 = cp1252ToUtf8(one);
        const bool unassigned = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        if (unassigned) {
            EXPECT_EQ(utf8, "\xEF\xBF\xBD") << "byte " << b;  // U+FFFD
            EXPECT_EQ(utf8ToCp1252(utf8), "?") << "byte " << b;
        } else {
            EXPECT_EQ(utf8ToCp1252(utf8), one) << "byte " << b;
        }
    }
}

// What a text already holds stays; the converted bytes follow it.
TEST(Encoding, AppendingConvertsAfterWhatTheTextHolds) {
    struct Case {
        std::string before, cp1252, after;
    } const cases[] = {
        {"", "", ""},
        {"RRU ", "", "RRU "},
        {"", "E1 Nomina 2026", "E1 Nomina 2026"},
        {"l\xC3\xADnea\n", "E1", "l\xC3\xADnea\nE1"},  // UTF-8 already there is left alone
        {"x", "\x80\x8A\x8C\x8E\x9A\x9C\x9E\x9F", "x€ŠŒŽšœžŸ"},
        {"x", "\x85\x91\x92\x93\x94\x96\x97\x99", "x…‘’“”–—™"},
        {"x", "\x81\x8D\x8F\x90\x9D", "x\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // unassigned
        {"x", "\xA0\xA9\xBF\xC0\xD1\xDF\xE9\xF1\xFF", "x\u00A0©¿ÀÑßéñÿ"},
        {"x", std::string("\x7F\0\x01", 3), std::string("x\x7F\0\x01", 4)},
    };
    for (const auto& c : cases) {
        std::string out = c.before;
        appendCp1252AsUtf8(out, c.cp1252);
        EXPECT_EQ(out, c.after) << testing::PrintToString(c.cp1252);
    }
}

TEST(Encoding, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    struct Case {
        std::string utf8, cp1252;
    } const cases[] = {
        {"Łódź", "?\xF3"
                 "d?"},
        {"日本", "??"},
        {"a😀b", "a?b"},   // four-byte sequence counts once
        {"\u0081", "?"},  // C1 control without a byte of its own
        {"\u0100", "?"},
        {"\uFFFD", "?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
        EXPECT_FALSE(fitsCp1252(c.utf8)) << c.utf8;
    }
}

TEST(Encoding, InvalidUtf8BecomesQuestionMarks) {
    struct Case {
        std::string utf8, cp1252;
    } const cases[] = {
        {"\xF1", "?"},  // a Windows-1252 ñ is no UTF-8
        {"a\xD1"
         "b",
         "a?b"},            // lead byte without continuation
        {"\x80", "?"},      // lone continuation byte
        {"\xC3", "?"},      // cut at the end
        {"\xE2\x82", "?"},  // cut three-byte sequence counts once
        {"\xE2\x82x", "?x"},
        {"\xC0\xAF", "??"},  // overlong forms
        {"\xE0\x80\xAF", "???"},
        {"\xED\xA0\x80", "???"},       // surrogate
        {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
        {"\xFE\xFF", "??"},
        {"\xC3\xB1\xC3", "\xF1?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252) << testing::PrintToString(c.utf8);
        EXPECT_FALSE(fitsCp1252(c.utf8)) << testing::PrintToString(c.utf8);
    }
}

// Characters counted and cut: multi-byte ones whole, and the cut at or past
// the end giving the whole text.
TEST(Encoding, CountsAndCutsByCharacters) {
    struct Case {
        std::string utf8;
        std::size_t length;
        std::size_t n;
        std::string prefix;
    };
    const Case cases[] = {
        {"", 0, 0, ""},
        {"", 0, 3, ""},
        {"Nomina", 6, 0, ""},
        {"Nomina", 6, 3, "Nom"},
        {"Nomina", 6, 6, "Nomina"},
        {"Nomina", 6, 9, "Nomina"},
        {"Ñandú", 5, 1, "Ñ"},
        {"Ñandú", 5, 4, "Ñand"},
        {"Ñandú", 5, 5, "Ñandú"},
        {"€ · 李四 𝄞", 8, 6, "€ · 李四"},
        {"€ · 李四 𝄞", 8, 7, "€ · 李四 "},
        {"€ · 李四 𝄞", 8, 8, "€ · 李四 𝄞"},
        {"\x80"
         "ab",
         2, 0, "\x80"},  // a stray continuation byte stays with what precedes
        {"a\x80"
         "b",
         2, 1, "a\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8Length(c.utf8), c.length) << testing::PrintToString(c.utf8);
        EXPECT_EQ(utf8Prefix(c.utf8, c.n), c.prefix)
            << testing::PrintToString(c.utf8) << " " << c.n;
    }
}

}  // namespace
}  // namespace kolt3
