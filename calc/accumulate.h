// Accumulation of a grouping for the current employee: O_SALPRO in its
// standard form.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

// The first day of the reference period: F_I truncated to a whole day.
[[nodiscard]] std::int32_t periodStart(const CalcContext& c);

// Amount of the grouping paid to the current employee from day first to day
// last, both included (0 for a blank grouping: the host does not sum it).
[[nodiscard]] double accumulate(host::Host& h, const Text<4>& grouping, std::int32_t first,
                                std::int32_t last);

// The same over the whole reference period, F_I to LOC:F_FIN.
[[nodiscard]] double accumulatePeriod(const CalcContext& c, host::Host& h, const Text<4>& grouping);

// The day after the cut-off date, in 64 bits: a cut-off on the last day
// number has no day after it.
[[nodiscard]] std::int64_t dayAfterCutOff(const CalcContext& c);

// The same from the day after the cut-off date to LOC:F_FIN; an empty range
// when no day follows the cut-off (never a first day wrapped round).
[[nodiscard]] double accumulateAfterCutOff(const CalcContext& c, host::Host& h,
                                           const Text<4>& grouping);

}  // namespace kolt3
