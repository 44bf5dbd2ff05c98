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

TEST(NumberText, PlainNumberReadsBackAsTheSameDouble) {
    const double values[] = {std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             2.675,
                             1.005,
                             82185.0 / 7.0};
    for (const double v : values) {
        const std::string text = plainNumber(v);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        EXPECT_EQ(textToReal(text), v) << text;
    }
}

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
    for (const auto& c : cases) EXPECT_EQ(plainNumber(c.value), c.expected) << "value " << c.value;
}

// Numeric texts with their value as a real and as a whole number.
struct TextCase {
    const char* text;
    bool number;
    double real;
    std::int32_t whole;
};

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
        const char* from = text.data() + (text.front() == '+' ? 1 : 0);
        double v = 0.0;
        std::from_chars(from, text.data() + text.size(), v);
        return v;
    };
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
        const int digits = 1 + static_cast<int>(random() % 17);
        std::string text = random() % 2 != 0 ? "-" : "";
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
    EXPECT_EQ(textToWhole(std::string(20, '9')), 1661992959);  // (10^20 - 1) mod 2^32
}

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
