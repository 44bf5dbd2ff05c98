// The arithmetic of the calculation sequence between its operations: the
// taxable base is built from the listing fields, whose pictures round the
// amounts, so the rounded listed values are the ones that enter the base.
#pragma once

#include "context/calc_context.h"
#include "host/host.h"

namespace kolt3 {

// The declared deductions into the listing (whole units), with their trace.
void listDeclaredDeductions(CalcContext& c, host::Host& h);

// FmtAmount15, the base of the exempt income: the unrounded income less the
// unrounded deductions and the listed mandatory health deduction.
void exemptIncomeBase(CalcContext& c, host::Host& h);

// The listed income and deductions, the taxable base of the period and the
// monthly taxable base. A zero Denom_1 stops the employee (ERR 2).
void taxableBase(CalcContext& c, host::Host& h);

}  // namespace kolt3
