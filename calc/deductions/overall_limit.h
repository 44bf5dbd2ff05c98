// The overall limit of the deductions and the exempt income: a share of the
// net income and a number of UVT a month, from the concept's parameters
// "RetLimGlbPor" and "RetLimGlbUVT"; off unless one of them is above 0.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

// Reads the four parameters of the limit and, when a limit is set and the
// exempt income and deductions exceed it, reduces them in the order
// SalExcento, DedDep, DedSld, DedViv, then LOC:Otros_Ing ("RetLimGlbOtr")
// and wDedObl ("RetLimGlbObl") when they count inside, storing the listed
// deductions again. Runs after CalculaSalExc, before the taxable base.
void applyOverallLimit(CalcContext& c, host::Host& h);

}  // namespace kolt3
