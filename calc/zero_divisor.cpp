/*
 * Flags an employee as not calculated when a divisor equals zero exactly, -0.0 included; negative
 * or tiny divisors pass and leave ERR untouched.
 */
#include "calc/zero_divisor.h"

#include "host/log_lines.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace words = host::log_words;

bool zeroDivisor(CalcContext& c, host::Host& h, double divisor, const char* name) {
    if (divisor != 0.0) return false;
    c.ERR = 2;
    logLine(h, words::kEmployee, Trim{h.data.emp().EMPLEADO}, words::kNotCalculated, "divisor ",
            name, " en cero ");
    return true;
}

}  // namespace kolt3
