#include "calc/accumulate.h"

#include "base/number_text.h"

namespace kolt3 {

std::int32_t periodStart(const CalcContext& c) { return truncateWhole(c.F_I); }

double accumulate(host::Host& h, const Text<4>& grouping, std::int32_t first,
                  std::int32_t last) {
    const host::EmpRecord& e = h.data.emp();
    return h.novcalc.O_SALPRO(e.ID_ALTERNO, e.TIPO_NOMINA, e.EMPLEADO.trimmed(), grouping.str(),
                              first, last, 0);
}

double accumulatePeriod(const CalcContext& c, host::Host& h, const Text<4>& grouping) {
    return accumulate(h, grouping, periodStart(c), c.LOC_F_FIN);
}

}  // namespace kolt3
