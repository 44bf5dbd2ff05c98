// Accumulated income bases of the period.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

void CalculabaseAcum(CalcContext& c, host::Host& h);
void OTRO_ING(CalcContext& c, host::Host& h);
void CalculaBase2(CalcContext& c, host::Host& h);
void BASEINT(CalcContext& c, host::Host& h);

}  // namespace kolt3
