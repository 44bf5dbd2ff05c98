// Monthly bonus deduction under the salary and deduction ceilings.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

void calculaTIKE(CalcContext& c, host::Host& h);
void INTEGRAL(CalcContext& c, host::Host& h);

}  // namespace kolt3
