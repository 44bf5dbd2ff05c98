// Withholding-table lookup in UVT and the new withholding percentage.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

void CalculaPorcentaje(CalcContext& c, host::Host& h);
void Ubica_RFT(CalcContext& c, host::Host& h);

}  // namespace kolt3
