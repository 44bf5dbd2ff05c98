#include "base/dates.h"

#include <algorithm>
#include <cstdio>

namespace kolt3 {

namespace {

// Days since 1 March of year 0 shifted to the civil epoch 1970-01-01, for
// any year (the usual era arithmetic of the proleptic Gregorian calendar).
constexpr std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    date.year = yoe + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

// Day 1 is 28 December 1800.
constexpr std::int64_t epoch = daysFromCivil(1800, 12, 28) - 1;

// Day numbers far beyond any calendar use are held at this bound so that
// the arithmetic cannot overflow (years stay below 10^16).
constexpr std::int64_t dayLimit = std::int64_t{1} << 60;
constexpr std::int64_t yearLimit = dayLimit / 366;

bool leapYear(std::int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int daysInMonth(std::int64_t y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

bool validDate(std::int64_t y, int m, int d) {
    return m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

std::int64_t days360Between(CivilDate a, CivilDate b) {
    return (b.year - a.year) * 360 + (b.month - a.month) * 30 + (b.day - a.day) + 1;
}

}  // namespace

// A month outside 1..12 carries into the year and a day outside the month
// counts on from its first day, so every triple names some day.
std::int64_t dayNumber(std::int64_t year, int month, int day) {
    const std::int64_t months = static_cast<std::int64_t>(month) - 1;
    const std::int64_t y = std::clamp(year, -yearLimit, yearLimit) + floorDiv(months, 12);
    const int m = static_cast<int>(months - floorDiv(months, 12) * 12) + 1;
    return daysFromCivil(y, m, 1) + (static_cast<std::int64_t>(day) - 1) - epoch;
}

CivilDate civilDate(std::int64_t day) {
    return civilFromDays(std::clamp(day, -dayLimit, dayLimit) + epoch);
}

std::int64_t yearOf(std::int64_t day) { return civilDate(day).year; }
int monthOf(std::int64_t day) { return civilDate(day).month; }
int dayOf(std::int64_t day) { return civilDate(day).day; }

std::int32_t packedToDay(PackedDate date) {
    // Year 0 is no year of a packed date: it marks an empty one.
    if (date.year == 0 || !validDate(date.year, date.month, date.day)) return 0;
    return static_cast<std::int32_t>(dayNumber(date.year, date.month, date.day));
}

PackedDate dayToPacked(std::int32_t day) {
    if (day <= 0) return {};
    const CivilDate c = civilDate(day);
    if (c.year > 0xFFFF) return {};
    return {static_cast<std::uint8_t>(c.day), static_cast<std::uint8_t>(c.month),
            static_cast<std::uint16_t>(c.year)};
}

std::int64_t days360(std::int64_t a, std::int64_t b) {
    return days360Between(civilDate(a), civilDate(b));
}

std::int64_t days360EndCapped(std::int64_t a, std::int64_t b) {
    CivilDate end = civilDate(b);
    end.day = std::min(end.day, 30);
    return days360Between(civilDate(a), end);
}

std::optional<std::int32_t> isoToDay(std::string_view iso) {
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return std::nullopt;
    auto number = [&](std::size_t from, std::size_t count) -> int {
        int n = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (iso[i] < '0' || iso[i] > '9') return -1;
            n = n * 10 + (iso[i] - '0');
        }
        return n;
    };
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (y < 0 || m < 0 || d < 0 || !validDate(y, m, d)) return std::nullopt;
    return static_cast<std::int32_t>(dayNumber(y, m, d));
}

std::string dayToIso(std::int64_t day) {
    CivilDate c = civilDate(day);
    if (c.year < 0) c = {0, 1, 1};
    if (c.year > 9999) c = {9999, 12, 31};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", static_cast<int>(c.year), c.month,
                  c.day);
    return buffer;
}

}  // namespace kolt3
