// Absence review: denominators reduced by the employee's absence days.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

void RevisaAusencias(CalcContext& c, host::Host& h);

}  // namespace kolt3
