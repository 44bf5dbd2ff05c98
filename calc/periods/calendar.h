// The calendar rules the period calculations share.
#pragma once

#include <cstdint>

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

// The current employee's seniority date (EMP:F_ANTIGUEDAD) as a day number.
[[nodiscard]] std::int32_t seniorityDate(host::Host& h);

// "J" in Prf:TipCld (either case): a year of 365 real days; otherwise the
// 360-day payroll year.
[[nodiscard]] bool realDayCalendar(const CalcContext& c);

}  // namespace kolt3
