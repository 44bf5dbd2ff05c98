// Accumulation of a grouping for the current employee: O_SALPRO in its
// standard form.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

// The first day of the reference period: F_I truncated to a whole day.
std::int32_t periodStart(const CalcContext& c);

// Amount of the grouping paid to the current employee from day first to day
// last, both included (0 for a blank grouping: the host does not sum it).
double accumulate(host::Host& h, const Text<4>& grouping, std::int32_t first,
                  std::int32_t last);

// The same over the whole reference period, F_I to LOC:F_FIN.
double accumulatePeriod(const CalcContext& c, host::Host& h, const Text<4>& grouping);

}  // namespace kolt3
