// The calculation of one employee, in its fixed order of operations.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

void CalculaPolitica(CalcContext& c, host::Host& h);

}  // namespace kolt3
