/*
 * Turns income and deductions into the listed figures and the taxable base, total and monthly.
 * listDeclaredDeductions stores the housing, health and dependant amounts, exemptIncomeBase leaves
 * in FmtAmount15 what remains of the income before the exemption, and taxableBase subtracts the
 * listed figures. The list must therefore be stored before taxableBase runs, and again whenever
 * one of its amounts changes, as applyOverallLimit does.
 */
#include "calc/income/taxable_base.h"

#include "base/decimal.h"
#include "calc/zero_divisor.h"
#include "output/trace_log.h"

namespace kolt3 {

void listDeclaredDeductions(CalcContext& c, host::Host& h) {
    c.RPT_VAR_VIV.store(c.DedViv);
    c.RPT_VAR_SAL.store(c.DedSld);
    c.RPT_VAR_DEP.store(c.DedDep);
    trace(c, h, " Total Deducible ", Pic{c.DedSld + c.DedViv + c.DedDep, "@N12"}, " Salud ",
          c.DedSld, " Vivienda ", c.DedViv, " Dependiente ", c.DedDep);
}

void exemptIncomeBase(CalcContext& c, host::Host& h) {
    // Apart from RPT_BASESAL this subtracts the working amounts, not the listed ones, so their
    // listed precision does not affect the result.
    c.FmtAmount15.store(c.LOC_BASEVLR - c.wDedObl - c.DedViv - c.DedSld - c.DedDep -
                        c.RPT_BASESAL.value() - c.LOC_Otros_Ing);
    trace(c, h, " Base Calcular Exento ", c.FmtAmount15, " Devengados ", c.LOC_BASEVLR,
          " Deducciones obligatoria ", c.wDedObl, " Salud ", c.DedSld, " Vivienda ", c.DedViv,
          " Dependiente ", c.DedDep, " Salud obligatoria ", c.RPT_BASESAL, " Otros ing ",
          c.LOC_Otros_Ing);
}

void taxableBase(CalcContext& c, host::Host& h) {
    trace(c, h, " RteBaseMes  ", c.RteBaseMes, " SalExcento$ ", c.SalExcento, " LOC:BASEVLR ",
          c.LOC_BASEVLR, " wDedObl$ ", c.wDedObl, " wDed$ ", c.wDed, " RteBaseMes ", c.RteBaseMes,
          " Denom_1$ ", c.Denom_1);
    c.RPT_SALARIO.store(c.LOC_BASEVLR);
    trace(c, h, " Devengados ", c.RPT_SALARIO, " LOC:Otros_Ing ", c.LOC_Otros_Ing);
    // wDedObl and SalExcento must be final here, because the subtractions below read the stored
    // figures.
    c.RPT_DED_OBL.store(c.wDedObl);
    c.RPT_SLR_EXN.store(c.SalExcento);

    // Other income enters unrounded; every other term as listed.
    c.RPT_BASE_GRAVA.store(c.RPT_SALARIO.value() - c.LOC_Otros_Ing - c.RPT_DED_OBL.value() -
                           c.RPT_VAR_VIV.value() - c.RPT_VAR_SAL.value() - c.RPT_VAR_DEP.value() -
                           c.RPT_BASESAL.value());
    trace(c, h, " Base Gravable ", c.RPT_BASE_GRAVA, " Ingresos ", c.RPT_SALARIO,
          " - Otros ingresos ", c.LOC_Otros_Ing, " - Deducciones ", c.RPT_DED_OBL, " Var Vivienda ",
          c.RPT_VAR_VIV, " Var Prepagada ", c.RPT_VAR_SAL, " Variable dependiente ", c.RPT_VAR_DEP,
          " Salud obligatoria ", c.RPT_BASESAL);

    // A whole amount less a two-decimal one: rounded to its two decimals
    // first, so no binary error can move the rounding to whole units.
    c.RPT_BASE_GRAV.store(roundDecimal(c.RPT_BASE_GRAVA.value() - c.RPT_SLR_EXN.value(), 2));
    trace(c, h, " Base Gravable ", c.RPT_BASE_GRAV, " Rpt:Base_gravA ", c.RPT_BASE_GRAVA,
          " - Exento ", c.RPT_SLR_EXN);

    // A zero Denom_1 skips only the monthly figure; the totals are already stored.
    if (zeroDivisor(c, h, c.Denom_1, "Denom_1")) return;
    // Income of 60,000,000 less 13,000,000 of deductions gives 47,000,000; an exempt amount of
    // 11,000,000 leaves 36,000,000, and with Denom_1 at 12 the monthly base is 3,000,000.
    c.RPT_BASE_GRAVM.store(c.RPT_BASE_GRAV.value() / c.Denom_1);
    trace(c, h, " Base Gravable ", c.RPT_BASE_GRAV, " Ingresos ", c.RPT_SALARIO, " - Deducciones ",
          c.RPT_DED_OBL, " - Exento ", c.RPT_SLR_EXN, " Var Vivienda ", c.RPT_VAR_VIV,
          " Var Prepagada ", c.RPT_VAR_SAL, " Variable dependiente ", c.RPT_VAR_DEP,
          " Salud obligatoria ", Pic{c.wDedsld, "@N12"});
}

}  // namespace kolt3
