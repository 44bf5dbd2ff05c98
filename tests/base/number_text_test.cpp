/*
 * Checks number-to-text and text-to-number conversion in both directions. Doubles and 64-bit
 * integers are written in plain decimal form, without an exponent, and compared with fixed tables
 * and with std::to_chars; texts are read as a double or as a 32-bit whole number and compared with
 * tables and with std::from_chars. Hand-picked values pin the edges, while random values from a
 * fixed seed cover the ground between them. The tests share nothing but constants and a reference
 * writer, so their order is free.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kolt3 {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// The expected text is the shortest one that still identifies the double: 0.1 + 0.2 needs its 17
// digits to differ from 0.3. Negative zero loses its sign, and infinities and NaN are written as
// "0".
TEST(NumberText, PlainNumberOfReals) {
    struct Case {
        double value;
        const char* expected;
    } const cases[] = {
        {100.0, "100"},
        {283.55, "283.55"},
        {-4.25, "-4.25"},
        {106.0 / 3.0, "35.333333333333336"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e22, "10000000000000000000000"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {-0.001, "-0.001"},
        {1e-7, "0.0000001"},
        {123456789012.5, "123456789012.5"},
        {inf, "0"},
        {-inf, "0"},
        {std::nan(""), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(plainNumber(c.value), c.expected) << "value " << c.value;
}

// Takes the longest forms a double can have: the largest has 309 digits before the point, the
// smallest subnormal has 323 zeros after it before its only digit.
TEST(NumberText, PlainNumberReadsBackAsTheSameDouble) {
    const double values[] = {std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             2.675,
                             1.005,
                             82185.0 / 7.0};
    for (const double v : values) {
        const std::string text = plainNumber(v);
        // An exponent would break the way back, since the reader takes "1e5" for no number and
        // gives 0.
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        EXPECT_EQ(textToReal(text), v) << text;
    }
}

// The reference: the general shortest conversion in fixed notation.
std::string generalPlain(double value) {
    // std::to_chars would write "inf", "nan" and "-0", where plainNumber gives "0", so these are
    // settled before the reference conversion.
    if (!std::isfinite(value) || value == 0.0) return "0";
    // kPlainNumberSize has to hold the longest fixed form, such as the largest double with its
    // sign.
    char text[kPlainNumberSize];
    return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr};
}

// plainNumber takes a short way for values of few digits: every form of
// value (whole, a few places, a tie of the last digit, fifteen and sixteen
// significant digits, next to a power of ten, tiny, huge, subnormal) gives
// the text of the general conversion, through every entry point.
TEST(NumberText, PlainNumberMatchesTheGeneralConversion) {
    // Many of these sit at a limit: 9.999999999999998 has 16 digits just below ten, 1e15 is the
    // first whole number of 16 digits, and 4503599627370495.5 is the last double with a half,
    // because from 2^52 on doubles are whole.
    std::vector<double> values = {1.0,
                                  9.999999999999998,
                                  10.0,
                                  0.1,
                                  0.3,
                                  0.1 + 0.2,
                                  1.0 / 3.0,
                                  2.0 / 3.0,
                                  0.000001,
                                  1.5e-7,
                                  123456789012345.0,
                                  999999999999999.0,
                                  999999999999999.9,
                                  1e15,
                                  1e15 + 1,
                                  1e15 - 0.5,
                                  123456789012345.6,
                                  12345678901234.56,
                                  0.123456789012345,
                                  0.1234567890123456,
                                  4503599627370495.5,
                                  9007199254740993.0,
                                  2147483647.5,
                                  95381000.0,
                                  13823550.0,
                                  0.25,
                                  6.5,
                                  5e-324,
                                  2.2250738585072014e-308,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::epsilon(),
                                  std::nextafter(1.0, 2.0),
                                  std::nextafter(1.0, 0.0),
                                  std::nextafter(0.1, 1.0),
                                  std::nextafter(1e15, 0.0),
                                  std::nextafter(1e-15, 0.0)};
    // Moves the point through the same digits: 125 with three places is 0.125, with sixteen
    // 0.0000000000000125.
    for (int places = 0; places <= 16; ++places) {
        const double power = std::pow(10.0, places);
        for (const double digits : {1.0, 5.0, 7.0, 15.0, 25.0, 125.0, 333.0, 999.0, 1001.0})
            values.push_back(digits / power);
    }
    // Hundredths and thousandths stand for ordinary amounts with short texts. The products with
    // 0.07 carry binary error, so k = 100 gives 7.000000000000001 instead of 7, and the
    // thirteenths need long texts unless k is a multiple of 13.
    for (std::int64_t k = 0; k < 20000; ++k) {
        values.push_back(static_cast<double>(k) / 100.0);
        values.push_back(static_cast<double>(k) / 1000.0 + 52374.0);
        values.push_back(static_cast<double>(k) * 0.07);
        values.push_back(static_cast<double>(k * 7919) / 13.0);
    }
    // The fixed seed keeps the generated sequence the same, so a failing value can be met again.
    std::mt19937_64 random(17);
    for (int i = 0; i < 50000; ++i) {
        std::uint64_t bits = random();
        double any;
        // Random bits taken as a double reach all exponents, and with them subnormals, infinities
        // and NaN. Copying the bytes is the defined way to reinterpret them.
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
        // The scale runs from 10^-4 to 10^15.
        const double scale = std::pow(10.0, static_cast<double>(random() % 20) - 4.0);
        // The shift leaves 53 random bits, as many as a double holds exactly, and ldexp brings
        // them into the range from 0 up to but not including 1.
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), -53) * scale);
        // A whole number of at most 10^8 divided by a power of ten up to 10^8, which makes random
        // values of few digits.
        values.push_back(std::round(std::ldexp(static_cast<double>(random() >> 11), -53) * 1e8) /
                         std::pow(10.0, static_cast<double>(random() % 9)));
    }
    // Loops over a copy, because push_back may reallocate the vector and would leave iterators
    // into it invalid.
    for (const double magnitude : std::vector<double>(values)) values.push_back(-magnitude);
    for (const double v : values) {
        const std::string expected = generalPlain(v);
        // Hexfloat shows the exact value in a failure message; the default output rounds to six
        // digits and would make neighbouring doubles look alike.
        EXPECT_EQ(plainNumber(v), expected) << "bits " << std::hexfloat << v;
        // The leading "x" shows that appending keeps what the string already holds.
        std::string appended = "x";
        appendPlainNumber(appended, v);
        EXPECT_EQ(appended, "x" + expected) << "bits " << std::hexfloat << v;
        char text[kPlainNumberSize];
        // The string is bounded by what writePlainNumber returns, so no terminating zero is relied
        // on.
        EXPECT_EQ(std::string(text, writePlainNumber(v, text)), expected)
            << "bits " << std::hexfloat << v;
    }
}

// The lowest 64-bit value has no positive counterpart in its type, so writing a minus and then the
// negated number would overflow.
TEST(NumberText, PlainNumberOfIntegers) {
    struct Case {
        std::int64_t value;
        const char* expected;
    } const cases[] = {
        {0, "0"},
        {-7, "-7"},
        {82185, "82185"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plainNumber(c.value), c.expected) << "value " << c.value;
        std::string appended = "x";
        appendPlainNumber(appended, c.value);
        EXPECT_EQ(appended, std::string("x") + c.expected) << "value " << c.value;
    }
}

// Numeric texts with their value as a real and as a whole number.
struct TextCase {
    const char* text;
    // Where this is false, both readers give 0 instead of failing.
    bool number;
    double real;
    // The fraction is cut toward zero and the rest wrapped modulo 2^32 into the signed range:
    // 4294967297 is 2^32 + 1 and gives 1.
    std::int32_t whole;
};

// A number is an optional sign directly followed by digits, then optionally a point with at least
// one digit after it; blanks may surround it but not stand inside. The row of 2^64 + 5 shows that
// the whole number comes from the digits: as a double the text rounds to 2^64, which would wrap to
// 0 instead of 5.
const TextCase textCases[] = {
    {"0", true, 0.0, 0},
    {"100", true, 100.0, 100},
    {"  283.55  ", true, 283.55, 283},
    {"-4.25", true, -4.25, -4},
    {"+4.25", true, 4.25, 4},
    {"-2.9", true, -2.9, -2},
    {"2.9", true, 2.9, 2},
    {"-0.5", true, -0.5, 0},
    {"007", true, 7.0, 7},
    {"82185", true, 82185.0, 82185},
    {"2147483647", true, 2147483647.0, 2147483647},
    {"2147483648", true, 2147483648.0, std::numeric_limits<std::int32_t>::min()},
    {"-2147483648", true, -2147483648.0, std::numeric_limits<std::int32_t>::min()},
    {"4294967297", true, 4294967297.0, 1},
    {"-4294967297", true, -4294967297.0, -1},
    {"4294967297.99", true, 4294967297.99, 1},
    {"18446744073709551621", true, 18446744073709551621.0, 5},  // 2^64 + 5
    {"", false, 0.0, 0},
    {"   ", false, 0.0, 0},
    {"-", false, 0.0, 0},
    {"+", false, 0.0, 0},
    {".5", false, 0.0, 0},
    {"5.", false, 0.0, 0},
    {"1.2.3", false, 0.0, 0},
    {"1,5", false, 0.0, 0},
    {"1 000", false, 0.0, 0},
    {"- 5", false, 0.0, 0},
    {"+-5", false, 0.0, 0},
    {"1e5", false, 0.0, 0},
    {"0x10", false, 0.0, 0},
    {"inf", false, 0.0, 0},
    {"nan", false, 0.0, 0},
    {"abc", false, 0.0, 0},
    {"12abc", false, 0.0, 0},
    {"\t5", false, 0.0, 0},  // only ' ' counts as a blank
    {"N", false, 0.0, 0},
};

TEST(NumberText, NumericTexts) {
    for (const auto& c : textCases) {
        EXPECT_EQ(isNumberText(c.text), c.number) << "\"" << c.text << "\"";
        EXPECT_EQ(textToReal(c.text), c.real) << "\"" << c.text << "\"";
        EXPECT_EQ(textToWhole(c.text), c.whole) << "\"" << c.text << "\"";
    }
}

// Every text gives the double std::from_chars gives, to the bit (the sign
// of a zero included): short texts of up to 15 digits, which are read
// without it, and those just past that length, which are not.
TEST(NumberText, ShortAndLongTextsReadAsTheNearestDouble) {
    const auto nearest = [](const std::string& text) {
        // std::from_chars accepts a minus but no plus, so a plus is stepped over. front() needs a
        // text that is not empty, which holds for all texts below.
        const char* from = text.data() + (text.front() == '+' ? 1 : 0);
        double v = 0.0;
        std::from_chars(from, text.data() + text.size(), v);
        return v;
    };
    // Comparing with == would let 0.0 pass for -0.0, so the bytes are compared.
    const auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.00",
                                      "0.1",
                                      "0.3",
                                      "2.675",
                                      "-1.005",
                                      "999999999999999",
                                      "99999999999999.9",
                                      "0.00000000000001",
                                      "9007199254740993",
                                      "0.000000000000001",
                                      "123456789012345.6",
                                      "+5.25"};
    std::mt19937_64 random(17);
    for (int i = 0; i < 200000; ++i) {
        // One to 17 digits, to fall on both sides of the 15-digit limit.
        const int digits = 1 + static_cast<int>(random() % 17);
        std::string text = random() % 2 != 0 ? "-" : "";
        // The number of decimals, always less than the number of digits, so that a digit stands
        // before the point; 0 means no point. With five digits and two decimals the point goes in
        // before index 3, as in 123.45.
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits));
        for (int d = 0; d < digits; ++d) {
            if (d == digits - point && point > 0) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        ASSERT_TRUE(isNumberText(text)) << text;
        EXPECT_TRUE(sameBits(textToReal(text), nearest(text)))
            << text << " gives " << textToReal(text) << ", not " << nearest(text);
    }
}

// Too large a value is held at the largest double with its sign, and too small a one becomes zero.
// The value decides and not the length: 403 zeros before ".5" still read as 0.5.
TEST(NumberText, TextBeyondTheRangeOfADoubleIsHeldFinite) {
    const std::string huge = "1" + std::string(400, '0');
    EXPECT_TRUE(isNumberText(huge));
    EXPECT_EQ(textToReal(huge), std::numeric_limits<double>::max());
    EXPECT_EQ(textToReal("-" + huge + ".5"), -std::numeric_limits<double>::max());
    EXPECT_EQ(textToReal("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_EQ(textToReal("-0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_EQ(textToReal("000" + std::string(400, '0') + ".5"), 0.5);
    // The whole number still wraps exactly: 10^400 mod 2^32.
    EXPECT_EQ(textToWhole(huge), 0);
    // Through a double the twenty nines would round to 10^20 and give 1661992960, one too many.
    EXPECT_EQ(textToWhole(std::string(20, '9')), 1661992959);  // (10^20 - 1) mod 2^32
}

// The fraction goes first, then the whole part wraps: -2147483649 plus 2^32 is 2147483647. A plain
// cast of a double outside the 32-bit range is undefined in C++, so these results depend on
// truncateWhole reducing the value itself.
TEST(NumberText, TruncateWhole) {
    struct Case {
        double value;
        std::int32_t expected;
    } const cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {2147483647.9, 2147483647},
        {-2147483648.9, std::numeric_limits<std::int32_t>::min()},
        {-2147483647.9, -2147483647},
        {2147483648.0, std::numeric_limits<std::int32_t>::min()},
        {-2147483649.0, 2147483647},
        {4294967297.5, 1},
        {-4294967297.5, -1},
        {1e20, 1661992960},  // 10^20 mod 2^32
        {-1e20, -1661992960},
        {inf, 0},
        {-inf, 0},
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(truncateWhole(c.value), c.expected) << "value " << c.value;
}

}  // namespace
}  // namespace kolt3
