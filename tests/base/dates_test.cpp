/*
 * Checks the conversions between day numbers, civil dates, packed dates and ISO text, and the two
 * 360-day counts. Day 1 is 28 December 1800 throughout, on a Gregorian calendar carried back
 * through year 0 and below. The tables for carrying and for 360-day counts build their dates with
 * dayNumber, so when civilCases fails, look there first. In the packed form 0 stands for no date,
 * while for ISO text day 0 is a real day.
 */
#include "base/dates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace kolt3 {
namespace {

// One day written both ways. The year needs more than 16 bits: the last two rows of the table are
// the ends of the 32-bit day range, in the years 5881411 and -5877810.
struct CivilCase {
    std::int64_t year;
    int month;
    int day;
    std::int64_t number;
};

// Expected day numbers counted independently (Python's proleptic calendar).
const CivilCase civilCases[] = {
    {1800, 12, 28, 1},           {1800, 12, 27, 0},
    {1800, 12, 26, -1},          {2026, 1, 1, 82185},
    {2026, 6, 30, 82365},        {2000, 2, 29, 72747},
    {1900, 2, 28, 36222},        {1900, 3, 1, 36223},  // 1900 is not a leap year
    {2024, 2, 29, 81513},        {1600, 3, 1, -73349},
    {1, 1, 1, -657431},          {0, 1, 1, -657797},
    {-4713, 11, 24, -2378857},   {9999, 12, 31, 2994627},
    {65535, 12, 31, 23278734},   {65536, 1, 1, 23278735},
    {5881411, 7, 7, 2147483647}, {-5877810, 6, 17, -2147483648LL},
};

// Goes both ways for each row, and holds yearOf, monthOf and dayOf to the same answer as
// civilDate.
TEST(Dates, DayNumberAndCivilDateAgree) {
    for (const auto& c : civilCases) {
        EXPECT_EQ(dayNumber(c.year, c.month, c.day), c.number)
            << c.year << "-" << c.month << "-" << c.day;
        const CivilDate civil = civilDate(c.number);
        EXPECT_EQ(civil.year, c.year) << "day " << c.number;
        EXPECT_EQ(civil.month, c.month) << "day " << c.number;
        EXPECT_EQ(civil.day, c.day) << "day " << c.number;
        EXPECT_EQ(yearOf(c.number), c.year) << "day " << c.number;
        EXPECT_EQ(monthOf(c.number), c.month) << "day " << c.number;
        EXPECT_EQ(dayOf(c.number), c.day) << "day " << c.number;
    }
}

TEST(Dates, ConsecutiveDaysStepThroughTheCalendar) {
    // Across several 400-year cycles on both sides of day 1, each day is the
    // day after the previous one.
    CivilDate previous = civilDate(-400000);
    // ASSERT instead of EXPECT ends the test at the first wrong day; one slip would otherwise
    // repeat over up to 800000 days.
    for (std::int64_t n = -400000 + 1; n <= 400000; ++n) {
        const CivilDate c = civilDate(n);
        const bool nextDay =
            c.year == previous.year && c.month == previous.month && c.day == previous.day + 1;
        const bool nextMonth =
            c.year == previous.year && c.month == previous.month + 1 && c.day == 1;
        const bool nextYear = c.year == previous.year + 1 && c.month == 1 && c.day == 1 &&
                              previous.month == 12 && previous.day == 31;
        ASSERT_TRUE(nextDay || nextMonth || nextYear) << "day " << n;
        ASSERT_EQ(dayNumber(c.year, c.month, c.day), n) << "day " << n;
        previous = c;
    }
}

// Months are carried into years, then days are counted on from there. Month 0 of 2026 is December
// 2025 and month -11 is January 2025; day 0 of March is the last of February, and day 366 of 2026,
// a year of 365 days, is 1 January 2027.
TEST(Dates, DayNumberCarriesMonthsAndDaysOutOfRange) {
    struct Case {
        std::int64_t year;
        int month, day;
        std::int64_t expected;
    } const cases[] = {
        {2025, 13, 1, dayNumber(2026, 1, 1)},  {2026, 0, 1, dayNumber(2025, 12, 1)},
        {2026, -11, 1, dayNumber(2025, 1, 1)}, {2026, 3, 0, dayNumber(2026, 2, 28)},
        {2026, 2, 29, dayNumber(2026, 3, 1)},  {2026, 1, 366, dayNumber(2027, 1, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dayNumber(c.year, c.month, c.day), c.expected)
            << c.year << " " << c.month << " " << c.day;
}

// No exact date is expected at the ends of the 64-bit range, only a month and day within bounds
// and a year on the right side of zero. A sum that wrapped around would show as a wrong sign.
TEST(Dates, ExtremeArgumentsGiveSomeValidDate) {
    constexpr auto maxI64 = std::numeric_limits<std::int64_t>::max();
    constexpr auto minI64 = std::numeric_limits<std::int64_t>::min();
    for (const std::int64_t n : {maxI64, minI64, maxI64 / 2, minI64 / 2}) {
        const CivilDate c = civilDate(n);
        EXPECT_GE(c.month, 1) << n;
        EXPECT_LE(c.month, 12) << n;
        EXPECT_GE(c.day, 1) << n;
        EXPECT_LE(c.day, 31) << n;
        EXPECT_EQ(c.year > 0, n > 0) << n;
    }
    EXPECT_GT(dayNumber(maxI64, 12, std::numeric_limits<int>::max()), 0);
    EXPECT_LT(dayNumber(minI64, std::numeric_limits<int>::min(), std::numeric_limits<int>::min()),
              0);
}

// Fields are in the order day, month, year. An impossible date gives 0, the same as an empty one,
// and is not carried over as dayNumber would do. 27.12.1800 has the number 0 itself, so callers
// cannot tell it from an empty date.
TEST(Dates, PackedToDay) {
    struct Case {
        PackedDate packed;
        std::int32_t expected;
    } const cases[] = {
        {{0, 0, 0}, 0},  // empty
        {{1, 1, 2026}, 82185},
        {{30, 6, 2026}, 82365},
        {{28, 12, 1800}, 1},
        {{29, 2, 2024}, 81513},
        {{29, 2, 2026}, 0},  // no 29 February in 2026
        {{30, 2, 2026}, 0},
        {{31, 4, 2026}, 0},
        {{0, 1, 2026}, 0},
        {{1, 0, 2026}, 0},
        {{1, 13, 2026}, 0},
        {{255, 255, 2026}, 0},
        {{1, 1, 0}, 0},  // year 0 marks an empty date
        {{31, 12, 65535}, 23278734},
        {{1, 1, 1}, -657431},  // a valid date before day 1 keeps its number
    };
    for (const auto& c : cases)
        EXPECT_EQ(packedToDay(c.packed), c.expected)
            << int(c.packed.day) << "." << int(c.packed.month) << "." << c.packed.year;
}

// Not a full inverse of packedToDay: 0 and the negative days tried here give the empty date,
// although packedToDay keeps the negative number of 1.1.1. Days past the year 65535 also come back
// empty instead of with a cut-off year.
TEST(Dates, DayToPacked) {
    struct Case {
        std::int32_t day;
        PackedDate expected;
    } const cases[] = {
        {0, {}},
        {-1, {}},
        {std::numeric_limits<std::int32_t>::min(), {}},
        {1, {28, 12, 1800}},
        {82185, {1, 1, 2026}},
        {82365, {30, 6, 2026}},
        {23278734, {31, 12, 65535}},
        {23278735, {}},  // year 65536 does not fit 16 bits
        {std::numeric_limits<std::int32_t>::max(), {}},
    };
    for (const auto& c : cases) {
        const PackedDate p = dayToPacked(c.day);
        EXPECT_EQ(p, c.expected) << "day " << c.day << " gave " << int(p.day) << "." << int(p.month)
                                 << "." << p.year;
    }
}

// Years count 360 and months 30, the days are taken as they stand, and 1 is added because both
// ends count. 15 March to 30 June is 3 * 30 + 15 + 1 = 106. With nothing capped, a full calendar
// year gives 11 * 30 + 30 + 1 = 361.
TEST(Dates, Days360) {
    struct Case {
        std::int64_t a, b, expected;
    } const cases[] = {
        {dayNumber(2026, 3, 15), dayNumber(2026, 6, 30), 106},
        {dayNumber(2026, 1, 31), dayNumber(2026, 2, 28), 28},
        {dayNumber(2026, 1, 1), dayNumber(2026, 6, 30), 180},
        {dayNumber(2026, 1, 1), dayNumber(2026, 12, 31), 361},
        {dayNumber(2026, 7, 1), dayNumber(2026, 12, 31), 181},
        {dayNumber(2026, 1, 1), dayNumber(2026, 1, 1), 1},
        {dayNumber(2026, 6, 30), dayNumber(2026, 1, 1), -178},  // reversed ends
        {dayNumber(2025, 12, 1), dayNumber(2026, 1, 31), 61},
        {dayNumber(2024, 2, 29), dayNumber(2024, 3, 1), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(days360(c.a, c.b), c.expected) << dayToIso(c.a) << " to " << dayToIso(c.b);
}

// An end day of 31 counts as 30, so 1 July to 31 December is 5 * 30 + 29 + 1 = 180 where days360
// gives 181. A start day of 31 stays: 31 January to 30 June is 5 * 30 - 1 + 1 = 150.
TEST(Dates, Days360EndCapped) {
    struct Case {
        std::int64_t a, b, expected;
    } const cases[] = {
        {dayNumber(2026, 7, 1), dayNumber(2026, 12, 31), 180},
        {dayNumber(2026, 3, 16), dayNumber(2026, 12, 31), 285},
        {dayNumber(2026, 1, 31), dayNumber(2026, 6, 30), 150},
        {dayNumber(2026, 1, 1), dayNumber(2026, 6, 30), 180},
        {dayNumber(2026, 1, 31), dayNumber(2026, 2, 28), 28},  // only the end day is capped
        {dayNumber(2026, 1, 1), dayNumber(2026, 1, 31), 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(days360EndCapped(c.a, c.b), c.expected)
            << dayToIso(c.a) << " to " << dayToIso(c.b);
}

TEST(Dates, Days360OfExtremeDaysStaysFinite) {
    constexpr auto maxI32 = std::numeric_limits<std::int32_t>::max();
    constexpr auto minI32 = std::numeric_limits<std::int32_t>::min();
    // 5881411-07-07 minus -5877810-06-17.
    const std::int64_t expected = (5881411LL + 5877810LL) * 360 + (7 - 6) * 30 + (7 - 17) + 1;
    // The result is above 4.2 thousand million, so it has to be computed in 64 bits although both
    // day numbers fit 32.
    EXPECT_EQ(days360(minI32, maxI32), expected);
    // Only the difference changes sign, not the added 1: with expected = d + 1, the reversed count
    // is -d + 1 = -expected + 2.
    EXPECT_EQ(days360(maxI32, minI32), -expected + 2);
}

// Accepts exactly four, two and two digits with hyphens, and nothing around them. The result is an
// optional because 0 is a valid answer, for 1800-12-27. The row "-026-01-01" has the right length,
// so it catches a parser that takes a sign for a digit.
TEST(Dates, IsoToDay) {
    struct Case {
        const char* iso;
        std::optional<std::int32_t> expected;
    } const cases[] = {
        {"2026-01-01", 82185},
        {"2026-06-30", 82365},
        {"1800-12-28", 1},
        {"1800-12-27", 0},
        {"2024-02-29", 81513},
        {"0000-01-01", -657797},
        {"9999-12-31", 2994627},
        {"2026-02-30", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"2026-04-31", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-00-10", std::nullopt},
        {"2026-01-00", std::nullopt},
        {"2026-1-01", std::nullopt},
        {"2026-01-01 ", std::nullopt},
        {" 2026-01-01", std::nullopt},
        {"2026/01/01", std::nullopt},
        {"abcd-01-01", std::nullopt},
        {"2026-0a-01", std::nullopt},
        {"-026-01-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto day = isoToDay(c.iso);
        EXPECT_EQ(day, c.expected)
            << "\"" << c.iso << "\" gave " << (day ? std::to_string(*day) : "nothing");
    }
}

// Years are held to 0000 to 9999 so that the text keeps its ten characters. A clamped day does not
// lead back to the same number through isoToDay.
TEST(Dates, DayToIso) {
    struct Case {
        std::int64_t day;
        const char* expected;
    } const cases[] = {
        {82185, "2026-01-01"},
        {82365, "2026-06-30"},
        {1, "1800-12-28"},
        {0, "1800-12-27"},
        {-657797, "0000-01-01"},
        {-657798, "0000-01-01"},  // clamped to the first day of year 0
        {2994627, "9999-12-31"},
        {2994628, "9999-12-31"},  // clamped to the last day of 9999
        {std::numeric_limits<std::int32_t>::max(), "9999-12-31"},
        {std::numeric_limits<std::int32_t>::min(), "0000-01-01"},
        {std::numeric_limits<std::int64_t>::max(), "9999-12-31"},
        {std::numeric_limits<std::int64_t>::min(), "0000-01-01"},
    };
    for (const auto& c : cases) EXPECT_EQ(dayToIso(c.day), c.expected) << "day " << c.day;
}

// The step of 997 samples about 3700 days instead of all. The range reaches past both ends on
// purpose: dayToIso is still called there, but the comparison is skipped because the text is
// clamped.
TEST(Dates, IsoRoundTrip) {
    for (std::int32_t day = -700000; day <= 3000000; day += 997) {
        const std::string iso = dayToIso(day);
        if (day < -657797 || day > 2994627) continue;
        EXPECT_EQ(isoToDay(iso), day) << iso;
    }
}

}  // namespace
}  // namespace kolt3
