// Rules for employees still on withholding procedure 1, and the employee
// update that writes the new percentage and procedure 2 back.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

// Stage 1, before any calculation. False when the employee is passed over.
[[nodiscard]] bool procedureStage1(CalcContext& c, host::Host& h);
// Stage 2, once the days worked are known.
void procedureStage2(CalcContext& c, host::Host& h);
// Stage 3, after the calculation and before the listing line.
void procedureStage3(CalcContext& c, host::Host& h);
// The update of the employee record, after the listing line.
void updateEmployee(CalcContext& c, host::Host& h);

}  // namespace kolt3
