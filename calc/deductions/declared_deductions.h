// Declared deductions: prepaid health, housing interest and dependants.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

void VAR_TRAB(CalcContext& c, host::Host& h);
void VARIABLE_SALUD(CalcContext& c, host::Host& h);
void TOPE_SALUD(CalcContext& c, host::Host& h);
void VARIABLE_VIVIENDA(CalcContext& c, host::Host& h);
void BASE_VIVIENDA(CalcContext& c, host::Host& h);
void TOPE_VIVIENDA(CalcContext& c, host::Host& h);
void VARIABLE_DEPENDIENTES(CalcContext& c, host::Host& h);

}  // namespace kolt3
