#include "calc/zero_divisor.h"

#include "output/trace_log.h"

namespace kolt3 {

bool zeroDivisor(CalcContext& c, host::Host& h, double divisor, const char* name) {
    if (divisor != 0.0) return false;
    c.ERR = 2;
    logLine(h, " Empleado ", Trim{h.data.emp().EMPLEADO}, " no calculado: divisor ", name,
            " en cero ");
    return true;
}

}  // namespace kolt3
