// Health denominator Denom_3, proportional over the health window.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

void REV_DENOM(CalcContext& c, host::Host& h);

}  // namespace kolt3
