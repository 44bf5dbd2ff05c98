// Selection of the employees and the walk over them.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

// The second part of the calculation driver: selects the employees with the
// fixed conditions and the host's filter, calculates, lists and updates
// each one that takes part.
void walkEmployees(CalcContext& c, host::Host& h);

}  // namespace kolt3
