// Health contributions: the review of the period and the health window.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

void calculaDeducSL(CalcContext& c, host::Host& h);
void DED_SAL(CalcContext& c, host::Host& h);

}  // namespace kolt3
