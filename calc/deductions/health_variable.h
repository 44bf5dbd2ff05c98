// The monthly health amount stored as the employee's variable in EMV.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

void ACTUALIZA_VARI(CalcContext& c, host::Host& h);

}  // namespace kolt3
