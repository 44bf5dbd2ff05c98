// Day numbers for the tests: from calendar dates, and the days of the
// first half of 2026 the tests' periods are built on.
#pragma once

#include <cstdint>

#include "base/dates.h"

namespace kolt3::testing {

inline std::int32_t day(int y, int m, int d) {
    return static_cast<std::int32_t>(dayNumber(y, m, d));
}

inline constexpr std::int32_t kJan1 = 82185;   // 1 January 2026
inline constexpr std::int32_t kMar31 = 82274;  // 31 March 2026, the tests' usual cut-off date
inline constexpr std::int32_t kJun30 = 82365;  // 30 June 2026

}  // namespace kolt3::testing
