/*
 * Checks pictures, short texts such as "@N13.2" that set how a number, date, time or text is laid
 * out in a field. Picture::parse turns the text into a kind, a width and flags, the format
 * functions write values by it, and readPicture turns a written number back into a double.
 * PictureText joins these steps: it stores a value as its formatted text and gives back the
 * rounded number that the text shows. The later tests build on that, as amounts read from one
 * field feed the calculation of the next.
 */
#include "base/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/dates.h"
#include "base/decimal.h"

namespace kolt3 {
namespace {

// Letters may be of either case. Dates and times take their width from the kind of picture: "@D6."
// is 10 wide and "@T4." is 8.
TEST(Picture, ParsesThePicturesInUse) {
    using K = Picture::Kind;
    struct Case {
        const char* text;
        K kind;
        int width, decimals;
        // Set by a trailing B, by a minus before the width and by a leading zero of the width. The
        // minus adds nothing to the width: "@N-14.2B" stays 14 wide.
        bool blankZero, signPosition, zeroPad;
    } const cases[] = {
        {"@N12", K::Number, 12, 0, false, false, false},
        {"@N15", K::Number, 15, 0, false, false, false},
        {"@N7.2", K::Number, 7, 2, false, false, false},
        {"@N13.2", K::Number, 13, 2, false, false, false},
        {"@N-14.2B", K::Number, 14, 2, true, true, false},
        {"@N9.2B", K::Number, 9, 2, true, false, false},
        {"@n-14.2b", K::Number, 14, 2, true, true, false},
        {"@N03", K::Number, 3, 0, false, false, true},
        {"@N5.2", K::Number, 5, 2, false, false, false},
        {"@D6.", K::Date, 10, 0, false, false, false},
        {"@d6.", K::Date, 10, 0, false, false, false},
        {"@T4.", K::Time, 8, 0, false, false, false},
        {"@S12", K::String, 12, 0, false, false, false},
        {"@s1", K::String, 1, 0, false, false, false},
    };
    for (const auto& c : cases) {
        const Picture p = Picture::parse(c.text);
        EXPECT_EQ(p.kind, c.kind) << c.text;
        EXPECT_EQ(p.width, c.width) << c.text;
        EXPECT_EQ(p.decimals, c.decimals) << c.text;
        EXPECT_EQ(p.blankZero, c.blankZero) << c.text;
        EXPECT_EQ(p.signPosition, c.signPosition) << c.text;
        EXPECT_EQ(p.zeroPad, c.zeroPad) << c.text;
    }
}

// Parsing is strict: the whole text must match, so a blank at either end, a width of zero, a point
// without decimals or a date picture without its closing point throws.
TEST(Picture, RefusesAnyOtherText) {
    const char* const bad[] = {"", "@", "@N", "@N-", "@N0", "@N12.", "@N12.2C", "@NB", "@X12",
                               "N12", "@D6", "@D1.", "@T4", "@T4.2", "@S", "@S0", "@N1234", " @N12",
                               "@N12 ", "@S12B", "@N12.2.1", "@N.2",
                               // counts of many digits, which once overflowed while being read
                               "@N999999999999999915.", "@N12.99999999999", "@S99999999999"};
    for (const char* text : bad)
        EXPECT_THROW(Picture::parse(text), std::invalid_argument) << "\"" << text << "\"";
}

// The value is a double for dates and times too, where it holds a day number or a clock count.
struct FormatCase {
    double value;
    const char* picture;
    std::string text;
};

// Used by two tests, for the text and for the value read back from it. Rounding follows the
// decimal form and not the stored bits: 1.005 is held as slightly less than that, yet gives 1.01.
// Commas group thousands except in zero-padded pictures, where 1234 stays "1234", and there a
// minus takes one of the places, as in "-05". A text wider than its picture is not cut.
const FormatCase numberCases[] = {
    {300.40, "@N13.2", "       300.40"},
    {12.60, "@N12", "          13"},
    {4.25, "@N-14.2B", "          4.25"},
    {-4.25, "@N-14.2B", "         -4.25"},
    {0.0, "@N-14.2B", std::string(14, ' ')},
    {0.004, "@N9.2B", std::string(9, ' ')},  // rounds to zero: blanks
    {-0.004, "@N9.2B", std::string(9, ' ')},
    {0.005, "@N9.2B", "     0.01"},
    {0.0, "@N15.2", "           0.00"},
    {-0.004, "@N10.2", "      0.00"},  // never "-0.00"
    {1234567.891, "@N15", "      1,234,568"},
    {-1234.5, "@N12", "      -1,235"},
    {283.15, "@N12", "         283"},
    {212.14, "@N12", "         212"},
    {106.0 / 3.0, "@N12", "          35"},
    {2.675, "@N5.2", " 2.68"},
    {0.125, "@N7.2", "   0.13"},
    {2.5, "@N12", "           3"},  // exact halves go away from zero
    {-2.5, "@N12", "          -3"},
    {0.5, "@N15", "              1"},
    {1.005, "@N7.2", "   1.01"},
    {999.994, "@N7.2", " 999.99"},
    {999.995, "@N7.2", "1,000.00"},  // too wide: shown in full
    {1234.56, "@N7.2", "1,234.56"},
    {-999999.5, "@N7.2", "-999,999.50"},
    {999.0, "@N10", "       999"},
    {1000.0, "@N10", "     1,000"},
    {-100.0, "@N10", "      -100"},
    {123456789.125, "@N13", "  123,456,789"},
    {123456789.125, "@N15.2", " 123,456,789.13"},
    {1e15, "@N15", "1,000,000,000,000,000"},
    {1e15, "@N12", "1,000,000,000,000,000"},
    {5.0, "@N03", "005"},
    {7.5, "@N03", "008"},
    {0.0, "@N03", "000"},
    {-5.0, "@N03", "-05"},
    {1234.0, "@N03", "1234"},
    {12.6, "@n12", "          13"},
    {std::nan(""), "@N12", "           0"},
    {std::numeric_limits<double>::infinity(), "@N7.2", "   0.00"},
};

// Goes through the picture as text and through the parsed one, which must agree.
TEST(Picture, FormatsNumbers) {
    for (const auto& c : numberCases) {
        EXPECT_EQ(format(c.value, c.picture), c.text) << c.value << " in " << c.picture;
        EXPECT_EQ(formatNumber(c.value, Picture::parse(c.picture)), c.text)
            << c.value << " in " << c.picture;
    }
}

// Day 1 is 28.12.1800. Times count hundredths of a second, with 1 as midnight: 4710701 less 1 is
// 47107 seconds, or 13.05.07. Values below 1 give blanks, and hours run on past 24, as in
// 5965.13.56. A text picture takes the plain number, padded or cut to its width.
TEST(Picture, FormatsDatesAndTimes) {
    const FormatCase cases[] = {
        {82185, "@D6.", "01.01.2026"},
        {82365, "@D6.", "30.06.2026"},
        {82365.9, "@D6.", "30.06.2026"},  // a real date is truncated
        {1, "@D6.", "28.12.1800"},
        {0, "@D6.", std::string(10, ' ')},
        {-5, "@D6.", std::string(10, ' ')},
        {2994627, "@D6.", "31.12.9999"},
        {2994628, "@D6.", "01.01.10000"},  // a wider year shown in full
        {std::numeric_limits<std::int32_t>::max(), "@D6.", "07.07.5881411"},
        {1, "@T4.", "00.00.00"},
        {4710701, "@T4.", "13.05.07"},
        {4710800, "@T4.", "13.05.07"},
        {4710801, "@T4.", "13.05.08"},
        {8640000, "@T4.", "23.59.59"},
        {0, "@T4.", std::string(8, ' ')},
        {-1, "@T4.", std::string(8, ' ')},
        {std::numeric_limits<std::int32_t>::max(), "@T4.", "5965.13.56"},
        {12.5, "@S6", "12.5  "},
        {1234567.0, "@S3", "123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.value, c.picture), c.text) << c.value << " in " << c.picture;
    // Subtracting one from the lowest 32-bit value would overflow, so it has to be recognised as
    // blank before such a step.
    EXPECT_EQ(formatDate(std::numeric_limits<std::int32_t>::min()), std::string(10, ' '));
    EXPECT_EQ(formatTime(std::numeric_limits<std::int32_t>::min()), std::string(8, ' '));
}

// The texts of the last days written are kept: days that share a place
// among the kept ones, written in turn and again, and days of every era,
// each give their own date, by every entry point.
TEST(Picture, KeptDatesAreTheirOwn) {
    // Works each date out afresh from civilDate, so a wrong kept text cannot hide in the expected
    // value. The year gets at least four digits and more where it needs them.
    const auto expected = [](std::int32_t day) {
        const CivilDate c = civilDate(day);
        char text[32];
        std::snprintf(text, sizeof text, "%02d.%02d.%04lld", c.day, c.month,
                      static_cast<long long>(c.year));
        return std::string(text);
    };
    std::vector<std::int32_t> days;
    for (std::int32_t day = 82185; day < 82185 + 400; ++day) days.push_back(day);
    // These days lie multiples of 16 apart, so they share a place wherever the place depends on
    // the day modulo 16. Each round comes back to 82185 after the others, which shows a stale text
    // if one is served.
    for (int round = 0; round < 3; ++round)
        for (const std::int32_t day : {82185, 82185 + 16, 82185 + 32, 82185 + 16 * 1000, 82185})
            days.push_back(day);
    // The odd step visits all remainders modulo 16, and the range runs past day 2994628, the first
    // with a five-digit year.
    for (std::int32_t day = 1; day < 3'000'000; day += 997) days.push_back(day);
    days.push_back(std::numeric_limits<std::int32_t>::max());
    days.push_back(std::numeric_limits<std::int32_t>::max() - 16);
    for (const std::int32_t day : days) {
        // The first call may leave the text kept and the next two may then use it, so all three
        // must give the same date.
        EXPECT_EQ(formatDate(day), expected(day)) << day;
        // Has to hold the widest date, the 13 characters of "07.07.5881411".
        char text[kDateSize];
        EXPECT_EQ(std::string(text, writeDate(day, text)), expected(day)) << day;
        EXPECT_EQ(format(day, "@D6."), expected(day)) << day;
    }
}

// Texts stand at the left, are padded with blanks and, unlike numbers, are cut at the width: the
// 32 characters of the second row lose two. Digits are not read as a number, so leading zeros
// stay.
TEST(Picture, FormatsTexts) {
    struct Case {
        const char* text;
        const char* picture;
        const char* expected;
    } const cases[] = {
        {"00012345", "@S12", "00012345    "},
        {"GOMEZ PEREZ ANA MARIA DEL CARMEN", "@S30", "GOMEZ PEREZ ANA MARIA DEL CARM"},
        {"", "@S2", "  "},
        {"2", "@S1", "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatText(c.text, Picture::parse(c.picture)), c.expected)
            << "\"" << c.text << "\" in " << c.picture;
}

// Blanks and commas are dropped wherever they stand, so "1, 2 3" reads as 123. What remains must
// be a number, otherwise the result is 0, as for a date with its two points.
TEST(Picture, ReadsPictureTextsBack) {
    struct Case {
        const char* text;
        double expected;
    } const cases[] = {
        {"      1,234,568", 1234568.0},
        {"      -1,235", -1235.0},
        {"       300.40", 300.4},
        {"1,000,000,000,000,000", 1e15},
        {"0.30", 0.3},
        {"005", 5.0},
        {"", 0.0},
        {"              ", 0.0},
        {"1, 2 3", 123.0},
        {"01.01.2026", 0.0},
        {"abc", 0.0},
        {"1.2.3", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readPicture(c.text), c.expected) << "\"" << c.text << "\"";
}

// A new field is blank even where the picture has no B, whereas storing 0 in "@N12" would write a
// "0".
TEST(PictureText, StartsBlankAndReadsZero) {
    for (const char* picture : {"@N12", "@N7.2", "@N-14.2B", "@N15"}) {
        const PictureText field(picture);
        EXPECT_EQ(field.text(), std::string(Picture::parse(picture).width, ' ')) << picture;
        EXPECT_EQ(field.value(), 0.0) << picture;
    }
}

TEST(PictureText, TheRoundedTextIsTheValue) {
    for (const auto& c : numberCases) {
        PictureText field(c.picture);
        field.store(c.value);
        EXPECT_EQ(field.text(), c.text) << c.value << " in " << c.picture;
        // NaN and infinity are shown as zero, so zero is also what must be read back.
        const double expected =
            std::isfinite(c.value) ? roundDecimal(c.value, field.picture().decimals) : 0.0;
        EXPECT_EQ(field.value(), expected) << c.value << " in " << c.picture;
    }
}

// A second store replaces both text and value. The blanks that B writes for zero must read as 0
// and not leave the earlier 4.25.
TEST(PictureText, KeepsTheLastStoredValue) {
    PictureText field("@N-14.2B");
    field.store(4.25);
    field.store(0.0);
    EXPECT_EQ(field.text(), std::string(14, ' '));
    EXPECT_EQ(field.value(), 0.0);
    PictureText amount("@N12");
    amount.store(12.60);
    EXPECT_EQ(amount.value(), 13.0);
    amount.store(-2.5);
    EXPECT_EQ(amount.value(), -3.0);
}

TEST(PictureText, ReadsBackEveryAmountAsItsRoundedNumber) {
    // Amounts of many sizes, including halves and values wider than the field.
    PictureText cents("@N7.2");
    PictureText whole("@N12");
    double v = 0.005;
    // The growing step takes v from half a cent to beyond 10^12, far wider than both fields. Both
    // signs are tried because halves round away from zero.
    for (int i = 0; i < 2000; ++i, v = v * 1.013 + 0.37) {
        for (const double x : {v, -v}) {
            cents.store(x);
            whole.store(x);
            // ASSERT stops at the first mismatch, as the loops make 8000 comparisons.
            ASSERT_EQ(cents.value(), roundDecimal(x, 2)) << x << " as " << cents.text();
            ASSERT_EQ(whole.value(), roundDecimal(x, 0)) << x << " as " << whole.text();
        }
    }
}

TEST(PictureText, ListedAmountsFeedTheNextStep) {
    // The worked rounding example of the per-employee sequence: every base is
    // computed from the listed, rounded amounts.
    PictureText salario("@N13.2"), dedObl("@N12"), baseSal("@N-14.2B"), slrExn("@N13.2");
    // A field reads 0 until something is stored, so each one must be stored before the next step
    // reads it.
    PictureText baseGrava("@N15"), baseGrav("@N15"), baseGravM("@N15"), exemptBase("@N15");
    salario.store(300.40);
    dedObl.store(12.60);
    baseSal.store(4.25);
    slrExn.store(70.86);
    // Only baseSal is read from its field here. The unrounded 300.40 - 12.60 - 4.25 gives 283.55
    // and so 284, while the listed 13 in the next step gives 283.15 and so 283.
    exemptBase.store(300.40 - 12.60 - baseSal.value());
    baseGrava.store(salario.value() - 0.0 - dedObl.value() - baseSal.value());
    baseGrav.store(baseGrava.value() - slrExn.value());
    // Divides the listed 212 and not 212.14; 212 / 6 is 35.33 and is shown as 35.
    baseGravM.store(baseGrav.value() / 6.0);
    EXPECT_EQ(salario.text(), "       300.40");
    EXPECT_EQ(dedObl.text(), "          13");
    EXPECT_EQ(baseSal.text(), "          4.25");
    EXPECT_EQ(baseGrava.text(), "            283");   // from 283.15
    EXPECT_EQ(baseGrav.text(), "            212");    // from 212.14
    EXPECT_EQ(baseGravM.text(), "             35");   // from 35.33
    EXPECT_EQ(exemptBase.text(), "            284");  // from the unrounded 283.55

    // The table lookup: 910 / 6 / 1.25 UVT rounds to 121 whole UVT.
    const double baseTabla = roundDecimal(910.0 / 6.0 / 1.25, 0);
    EXPECT_EQ(baseTabla, 121.0);
    PictureText rfteAct("@N7.2"), base("@N-14.2B");
    // (121 - 95) * 0.19 is 4.94, and 4.94 * 100 / 121 is 4.08 after rounding.
    rfteAct.store(((baseTabla - 95) * 0.19 + 0) * 100 / baseTabla);
    base.store(baseTabla);
    EXPECT_EQ(rfteAct.text(), "   4.08");
    EXPECT_EQ(base.text(), "        121.00");
}

// The first two pictures are valid for Picture::parse and are refused for their kind; "12" is no
// picture at all.
TEST(PictureText, NeedsANumericPicture) {
    EXPECT_THROW(PictureText("@D6."), std::invalid_argument);
    EXPECT_THROW(PictureText("@S12"), std::invalid_argument);
    EXPECT_THROW(PictureText("12"), std::invalid_argument);
}

}  // namespace
}  // namespace kolt3
