// Period denominators of the current employee.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

void calculaDenominadores(CalcContext& c, host::Host& h);

}  // namespace kolt3
