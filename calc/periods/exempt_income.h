// Exempt income and its cap in UVT; the split at the exempt cut-off date.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

void VerPorcExc(CalcContext& c, host::Host& h);
void CalculaSalExc(CalcContext& c, host::Host& h);
void VerTope(CalcContext& c, host::Host& h);
void FECHA_CORTE(CalcContext& c, host::Host& h);

// Whether CalculaSalExc split the employee's cap at the exempt cut-off
// (a cut-off date and a previous year's UVT): then DenomExc1, DenomExc2
// and RetVlrUVT1 are the employee's.
[[nodiscard]] bool tookSplitCap(const CalcContext& c);

}  // namespace kolt3
