/*
 * Checks rounding on the decimal form of a double and the shifting of a decimal point in text.
 * roundCases feeds two tests, one for the text of roundedDecimal and one for the number of
 * roundDecimal, so each new row counts for both. Input that is not finite, not a number or out of
 * range still has to give a finite result.
 */
#include "base/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kolt3 {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// The text has to be readable by std::stod, since the second test takes its expected number from
// it.
struct RoundCase {
    double value;
    int decimals;
    const char* text;
};

// As a double, 2.675 lies just below the half, at 2.67499999999999982. Its 15-digit form is
// 2.67500000000000, which rounds to 2.68.
const RoundCase roundCases[] = {
    // Halves away from zero on the 15-digit form, not on the binary value.
    {2.675, 2, "2.68"},
    {0.125, 2, "0.13"},
    {1.005, 2, "1.01"},
    {-2.675, 2, "-2.68"},
    {-1.005, 2, "-1.01"},
    {0.005, 2, "0.01"},
    {0.5, 0, "1"},
    {-0.5, 0, "-1"},
    {2.5, 0, "3"},
    {121.5, 0, "122"},
    {-121.5, 0, "-122"},
    {1.45, 1, "1.5"},
    {9.995, 2, "10.00"},
    {999999.995, 2, "1000000.00"},
    // Below the half.
    {283.15, 0, "283"},
    {212.14, 0, "212"},
    {106.0 / 3.0, 0, "35"},
    {0.1 + 0.2, 2, "0.30"},
    {2.67499, 2, "2.67"},
    // Zeros never carry a sign.
    {0.0, 2, "0.00"},
    {-0.0, 0, "0"},
    {-0.004, 2, "0.00"},
    {-0.4, 0, "0"},
    {1e-20, 2, "0.00"},
    // Only 15 digits take part.
    {1234567890123456.0, 0, "1234567890123460"},
    {1e22, 2, "10000000000000000000000.00"},
    {-1234.5, 0, "-1235"},
    // Places to the left of the point.
    {1234.5678, -2, "1200"},
    {1250.0, -2, "1300"},
    {50.0, -2, "100"},
    {49.0, -2, "0"},
    // Values that are not finite show as zero.
    {std::nan(""), 2, "0.00"},
    {inf, 0, "0"},
    {-inf, 2, "0.00"},
};

TEST(Decimal, RoundedDecimal) {
    for (const auto& c : roundCases)
        EXPECT_EQ(roundedDecimal(c.value, c.decimals), c.text)
            << c.value << " to " << c.decimals << " places";
}

TEST(Decimal, RoundDecimalIsTheNumberOfTheRoundedText) {
    for (const auto& c : roundCases)
        EXPECT_EQ(roundDecimal(c.value, c.decimals), std::stod(c.text))
            << c.value << " to " << c.decimals;
    EXPECT_EQ(roundDecimal(2.675, 2), 2.68);
    EXPECT_EQ(roundDecimal(-1.005, 2), -1.01);
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign has to be asked for separately.
    EXPECT_FALSE(std::signbit(roundDecimal(-0.001, 2)));
}

TEST(Decimal, RoundingTheExtremesDoesNotFail) {
    const double max = std::numeric_limits<double>::max();
    // The 15-digit form rounds up past the largest double, so the value has to come back unchanged
    // instead of as infinity.
    EXPECT_EQ(roundDecimal(max, 2), max);  // 1.79769313486232e308 is beyond the range
    EXPECT_EQ(roundDecimal(-max, 0), -max);
    EXPECT_EQ(roundedDecimal(std::numeric_limits<double>::denorm_min(), 2), "0.00");
    EXPECT_EQ(roundedDecimal(1.5, 100000), "1.5" + std::string(399, '0'));  // places held at 400
    EXPECT_EQ(roundedDecimal(1.5, -100000), "0");
}

// The point is moved in the text and converted once, which avoids the error of a multiplication.
// The power alone may be out of range while the result is not: 29 places shifted by 330 give
// 1e301. Text with an exponent is not taken as a number and gives 0.
TEST(Decimal, ShiftedNumber) {
    struct Case {
        std::string text;
        int power;
        double expected;
    } const cases[] = {
        {"20", -2, 0.2},
        {"500", -2, 5.0},
        {"5", 2, 500.0},
        {"0.29", 2, 29.0},  // 0.29 * 100 in doubles is 28.999999999999996
        {"1.15", 2, 115.0},
        {"33.3", -2, 0.333},
        {" 1.5 ", 1, 15.0},
        {"-0.07", 2, -7.0},
        {"+3", 0, 3.0},
        {"12.5", 0, 12.5},
        {"abc", 2, 0.0},
        {"", 2, 0.0},
        {"1e2", 0, 0.0},
        {"1", 400, std::numeric_limits<double>::max()},  // beyond the range of a double
        {"-1", 400, -std::numeric_limits<double>::max()},
        {"1", -400, 0.0},  // below its smallest step
        {"1", std::numeric_limits<int>::max(), std::numeric_limits<double>::max()},
        {"0.00000000000000000000000000001", 330, 1e301},
        {"0." + std::string(500, '0') + "1", 501, 1.0},
        {"1", std::numeric_limits<int>::min(), 0.0},
        {"0", std::numeric_limits<int>::max(), 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shiftedNumber(c.text, c.power), c.expected)
            << "\"" << c.text << "\" shifted " << c.power;
}

}  // namespace
}  // namespace kolt3
