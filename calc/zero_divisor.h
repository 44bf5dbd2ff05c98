// A division whose divisor is zero would put an infinite or undefined amount
// into a listing field, a record or an employee variable: the employee is
// not calculated instead.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

// When divisor is 0: ERR := 2, the log line naming the employee and the
// divisor, and true (the caller stops). Otherwise false.
[[nodiscard]] bool zeroDivisor(CalcContext& c, host::Host& h, double divisor, const char* name);

}  // namespace kolt3
