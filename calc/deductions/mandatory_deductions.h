// Mandatory deductions with the percentage cap and the legal maximum in UVT.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

void calculaDeducObl(CalcContext& c, host::Host& h);
void calculaTopDeducObl(CalcContext& c, host::Host& h);
void TopeLegDeducciones(CalcContext& c, host::Host& h);

}  // namespace kolt3
