#include "policy/calculation_sequence.h"

#include <initializer_list>

#include "calc/deductions/declared_deductions.h"
#include "calc/deductions/health_deductions.h"
#include "calc/deductions/mandatory_deductions.h"
#include "calc/deductions/overall_limit.h"
#include "calc/income/bonus_deduction.h"
#include "calc/income/income_bases.h"
#include "calc/income/tax_table.h"
#include "calc/income/taxable_base.h"
#include "calc/periods/exempt_income.h"
#include "host/log_lines.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace words = host::log_words;

namespace {

using Operation = void (*)(CalcContext&, host::Host&);

// Runs the operations in order; false as soon as one stops the employee.
bool run(CalcContext& c, host::Host& h, std::initializer_list<Operation> operations) {
    for (Operation op : operations) {
        op(c, h);
        if (c.ERR > 0) return false;
    }
    return true;
}

// The bonus deduction leaves the income of the period; false (ERR 1) when
// nothing taxable is left.
bool subtractBonus(CalcContext& c, host::Host& h) {
    trace(c, h, " despues de calculaTIKE wDedTIK$ ", c.wDedTIK, " RteBaseMes ", c.RteBaseMes);
    trace(c, h, "DEVENGADOS AL FINAL ", c.LOC_BASEVLR, " wDedTIK$ ", c.wDedTIK, " DivisorTiket$ ",
          c.DivisorTiket);
    c.LOC_BASEVLR = c.LOC_BASEVLR - c.wDedTIK;
    trace(c, h, "");
    trace(c, h, "DEVENGADOS despues de Restar wDedTIK$ ", c.LOC_BASEVLR, " wDedTIK$ ", c.wDedTIK);
    // The dependants deduction works on the income after the bonus, not
    // on the gross income with interest that CalculabaseAcum left.
    c.LOC_ING_BRUT = c.LOC_BASEVLR;
    logLine(h, "DEVENGADOS AL FINAL ", c.LOC_BASEVLR);
    if (c.LOC_BASEVLR > 0) return true;
    c.ERR = 1;
    const host::EmpRecord& e = h.data.emp();
    logLine(h, words::kNoPayroll, e.EMPLEADO, " ", e.APELLIDOS);
    return false;
}

}  // namespace

void CalculaPolitica(CalcContext& c, host::Host& h) {
    if (!run(c, h, {CalculabaseAcum, calculaTIKE})) return;
    if (!subtractBonus(c, h)) return;
    if (!run(c, h,
             {calculaDeducObl, calculaTopDeducObl, TopeLegDeducciones, calculaDeducSL, VerPorcExc,
              DED_SAL}))
        return;
    trace(c, h, " Total Deducible Salud obligatoria ", c.wDedsld, " base ", c.RPT_BASESAL,
          " Prf:TipExe ", c.Prf_TipExe);
    if (!run(c, h, {VAR_TRAB})) return;
    listDeclaredDeductions(c, h);
    exemptIncomeBase(c, h);
    if (!run(c, h, {CalculaSalExc, applyOverallLimit})) return;
    taxableBase(c, h);
    if (c.ERR > 0) return;
    CalculaPorcentaje(c, h);
}

}  // namespace kolt3
