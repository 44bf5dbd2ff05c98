// Proportional denominator over F_I to FechaFinal under the calendar in force.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

void PROPDENO_(CalcContext& c, host::Host& h);

}  // namespace kolt3
