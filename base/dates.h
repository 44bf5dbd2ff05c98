// Day numbers, calendar parts, packed dates and the 360-day day count.
// Day 1 is 28 December 1800; 0 means no date. Years, months and days of any
// 32-bit day number follow the proleptic Gregorian calendar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolt3 {

struct CivilDate {
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
};

// A host's packed date: day (byte), month (byte), year (16 bits).
struct PackedDate {
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint16_t year = 0;
    bool operator==(const PackedDate&) const = default;
};

std::int64_t dayNumber(std::int64_t year, int month, int day);
CivilDate civilDate(std::int64_t day);
std::int64_t yearOf(std::int64_t day);
int monthOf(std::int64_t day);
int dayOf(std::int64_t day);

// The packed date as a day number; 0 for an empty or invalid date.
std::int32_t packedToDay(PackedDate date);
// The day number as a packed date; an empty packed date for 0 or less, or
// for a year that does not fit 16 bits.
PackedDate dayToPacked(std::int32_t day);

// 360-day count between day numbers a and b, both ends included:
// (year(b) - year(a)) * 360 + (month(b) - month(a)) * 30 + (day(b) - day(a)) + 1.
std::int64_t days360(std::int64_t a, std::int64_t b);
// The same with the day of b capped at 30.
std::int64_t days360EndCapped(std::int64_t a, std::int64_t b);

// "YYYY-MM-DD" to a day number; nothing for a text that is not a valid date.
std::optional<std::int32_t> isoToDay(std::string_view iso);
// A day number as "YYYY-MM-DD" (years outside 0..9999 are clamped to the
// first or last day of that range, so ISO texts still compare in order).
std::string dayToIso(std::int64_t day);

}  // namespace kolt3
