/*
 * Sums a grouping for the employee in the current record through the host's O_SALPRO. The two
 * variants only choose the first day and pass it to accumulate; both end at LOC_F_FIN.
 */
#include "calc/accumulate.h"

#include <algorithm>
#include <limits>

#include "base/number_text.h"

namespace kolt3 {

std::int32_t periodStart(const CalcContext& c) { return truncateWhole(c.F_I); }

double accumulate(host::Host& h, const Text<4>& grouping, std::int32_t first, std::int32_t last) {
    const host::EmpRecord& e = h.data.emp();
    return h.payroll.O_SALPRO(e.ID_ALTERNO, e.TIPO_NOMINA, e.EMPLEADO.trimmed(), grouping.str(),
                              first, last, 0);
}

double accumulatePeriod(const CalcContext& c, host::Host& h, const Text<4>& grouping) {
    return accumulate(h, grouping, periodStart(c), c.LOC_F_FIN);
}

std::int64_t dayAfterCutOff(const CalcContext& c) { return std::int64_t{c.PrfFechaCorte} + 1; }

double accumulateAfterCutOff(const CalcContext& c, host::Host& h, const Text<4>& grouping) {
    // A cut-off of 2147483647 gives 2147483648 as the next day, which is held at 2147483647 so
    // that the narrowing cast cannot wrap to a negative day.
    const auto first = static_cast<std::int32_t>(
        std::min<std::int64_t>(dayAfterCutOff(c), std::numeric_limits<std::int32_t>::max()));
    return accumulate(h, grouping, first, c.LOC_F_FIN);
}

}  // namespace kolt3
