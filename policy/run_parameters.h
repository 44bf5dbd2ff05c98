// Run parameters of the policy's concept, the UVT of the run's year and the
// checks that stop a run; the policy record.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

// The first part of the calculation driver. False when the run stops
// because the period dates or the UVT value are missing.
[[nodiscard]] bool readRunParameters(CalcContext& c, host::Host& h);

// Per-employee parameters: the first group ("RetSinActEMP" to
// "RetAgrupa_Otr") and the second ("RetTipAu" to "PrfFechaCorteE").
void readEmployeeParametersFirst(CalcContext& c, host::Host& h);
void readEmployeeParametersSecond(CalcContext& c, host::Host& h);

}  // namespace kolt3
