#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace kolt3 {
namespace {

// A zero byte does not end a text: the three bytes of "a\0 " lose only their final blank on the
// right and stay whole on the left.
TEST(Text, Trimming) {
    struct Case {
        std::string text, right, left;
    } const cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"abc", "abc", "abc"},
        {"  a b  ", "  a b", "a b  "},
        {"a\t", "a\t", "a\t"},  // only ' ' is a blank
        {"\ta", "\ta", "\ta"},
        {std::string("a\0 ", 3), std::string("a\0", 2), std::string("a\0 ", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtrim(c.text), c.right) << "\"" << c.text << "\"";
        EXPECT_EQ(ltrim(c.text), c.left) << "\"" << c.text << "\"";
    }
}

TEST(Text, UpperCoversTheAccentedLettersOfTheCodePage) {
    struct Case {
        std::string text, expected;
    } const cases[] = {
        {"abc xyz 019", "ABC XYZ 019"},
        {"ABC", "ABC"},
        {"Prax.exe", "PRAX.EXE"},
        {"\xF1\xE1\xE9\xED\xF3\xFA\xFC", "\xD1\xC1\xC9\xCD\xD3\xDA\xDC"},  // ñáéíóúü
        {"\xE0\xFE", "\xC0\xDE"},                                          // à þ
        {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},                          // š œ ž ÿ
        {"\xF7", "\xF7"},                                                  // ÷ has no capital
        {"\xDF\xB5\xAA\xBA", "\xDF\xB5\xAA\xBA"},                          // ß µ ª º stay
        {"\xD1\x8A", "\xD1\x8A"},                                          // capitals stay
        {"{}[]@`", "{}[]@`"},
    };
    for (const auto& c : cases) EXPECT_EQ(upper(c.text), c.expected) << "\"" << c.text << "\"";
}

TEST(Text, UpperChangesOnlySmallLetters) {
    // Every byte maps to itself or to its capital, never to another letter.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const auto u = static_cast<unsigned char>(upper(one)[0]);
        const bool small = (b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7) ||
                           b == 0x9A || b == 0x9C || b == 0x9E || b == 0xFF;
        if (!small) EXPECT_EQ(u, b) << "byte " << b;
        else EXPECT_NE(u, b) << "byte " << b;
        EXPECT_EQ(upper(upper(one)), upper(one)) << "byte " << b;
    }
}

TEST(Text, Comparisons) {
    struct Case {
        const char *a, *b;
        bool same, sameNoCase;
    } const cases[] = {
        {"ABC", "ABC   ", true, true},
        {"", "   ", true, true},
        {" ABC", "ABC", false, false},  // leading blanks count
        {"abc", "ABC", false, true},
        {"Prax.exe", "PRAX.EXE  ", false, true},
        {"\xF1"
         "and\xFA",
         "\xD1"
         "AND\xDA",
         false, true},  // ñandú, ÑANDÚ
        {"AB", "ABC", false, false},
        {"A\t", "A", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sameText(c.a, c.b), c.same) << "\"" << c.a << "\" vs \"" << c.b << "\"";
        EXPECT_EQ(sameTextNoCase(c.a, c.b), c.sameNoCase)
            << "\"" << c.a << "\" vs \"" << c.b << "\"";
    }
}

TEST(Text, FitAndCut) {
    struct Case {
        const char* text;
        std::size_t n;
        const char *fitted, *cutText;
    } const cases[] = {
        {"abc", 5, "abc  ", "abc"}, {"abcdef", 3, "abc", "abc"}, {"abc", 3, "abc", "abc"},
        {"abc", 0, "", ""},         {"", 2, "  ", ""},           {"ab  ", 3, "ab ", "ab "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fit(c.text, c.n), c.fitted) << "\"" << c.text << "\" to " << c.n;
        EXPECT_EQ(cut(c.text, c.n), c.cutText) << "\"" << c.text << "\" to " << c.n;
    }
}

TEST(Text, FixedTextPadsAndCuts) {
    Text<5> t;
    EXPECT_EQ(t.str(), "     ");
    EXPECT_TRUE(t.blank());
    t = "ab";
    EXPECT_EQ(t.str(), "ab   ");
    EXPECT_EQ(t.trimmed(), "ab");
    EXPECT_FALSE(t.blank());
    t = std::string("abcdefgh");
    EXPECT_EQ(t.str(), "abcde");
    EXPECT_EQ(t[4], 'e');
    // The constructor cuts to the size just as assignment does.
    const Text<3> fromView(std::string_view("xyz123"));
    EXPECT_EQ(fromView.str(), "xyz");
}

// A record assigned again and again blanks only what the last text took:
// after each assignment of the sequence the record must read as the text
// fitted to its width, whatever came before (longer, shorter, blanks of
// its own, a part of itself, empty).
TEST(Text, FixedTextAssignedInPlaceReadsAsTheLastText) {
    Text<8> t("seed");
    const auto check = [&t](std::string_view given) {
        EXPECT_EQ(t.str(), fit(given, 8)) << "after \"" << given << "\"";
        EXPECT_EQ(t.trimmed(), rtrim(fit(given, 8))) << "after \"" << given << "\"";
        EXPECT_EQ(t.blank(), rtrim(given.substr(0, 8)).empty()) << "after \"" << given << "\"";
    };
    const std::string_view sequence[] = {"abcdefghij", "xy",     "",        "a b  ",
                                         "12345678",   "1",      "  ",      "longer than eight",
                                         "q   z",      "abcdef", "ab  cdef"};
    for (const std::string_view text : sequence) {
        t = text;
        check(text);
    }
    // The text may be a part of the record itself.
    t = "abcdefgh";
    t = std::string_view(t.str()).substr(2, 3);
    check("cde");
    t = "abcdefgh";
    t = std::string_view(t.str()).substr(0, 8);
    check("abcdefgh");
    // A copy keeps what it was given.
    t = "abc     ";
    Text<8> copy = t;
    copy = "x";
    EXPECT_EQ(copy.str(), "x       ");
    EXPECT_EQ(t.str(), "abc     ");
    const Text<4> fromLonger(std::string("abcdef"));
    EXPECT_EQ(fromLonger.trimmed(), "abcd");
    // A text moved from reads as nothing and takes a text again.
    Text<40> moved(std::string(40, 'm'));
    const Text<40> taken = std::move(moved);
    EXPECT_EQ(taken.str(), std::string(40, 'm'));
    EXPECT_EQ(moved.trimmed(), "");  // NOLINT(bugprone-use-after-move)
    moved = std::string(30, 'x');
    EXPECT_EQ(moved.str(), std::string(30, 'x') + std::string(10, ' '));
    EXPECT_EQ(moved.trimmed(), std::string(30, 'x'));
}

TEST(Text, VariableTextCutsWithoutPadding) {
    VText<4> v;
    EXPECT_EQ(v.str(), "");
    EXPECT_TRUE(v.blank());
    v = "ab";
    EXPECT_EQ(v.str(), "ab");
    v = "abcdef";
    EXPECT_EQ(v.str(), "abcd");
    // Blanks that were assigned are part of the text and stay in str(); trimmed() leaves them out.
    v = "a   ";
    EXPECT_EQ(v.str(), "a   ");
    EXPECT_EQ(v.trimmed(), "a");
}

}  // namespace
}  // namespace kolt3
