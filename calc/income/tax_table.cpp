/*
 * Turns the period's taxable base into a withholding percentage. CalculaPorcentaje divides
 * RPT_BASE_GRAV by Denom_1 and hands the monthly amount to Ubica_RFT through wBaseconvertir; the
 * rate comes back in Tarifa and is listed beside the employee's current one. taxableBase must have
 * stored RPT_BASE_GRAV first.
 */
#include "calc/income/tax_table.h"

#include "base/decimal.h"
#include "calc/zero_divisor.h"
#include "output/trace_log.h"

namespace kolt3 {

void CalculaPorcentaje(CalcContext& c, host::Host& h) {
    // Stored before the divisor test, so the current percentage is listed even when the employee
    // stops here.
    c.RPT_RFTE_ANT.store(h.data.emp().PORC_RET);
    if (zeroDivisor(c, h, c.Denom_1, "Denom_1")) return;
    // The lookup takes the monthly base unrounded, not RPT:BASE_GRAVM.
    c.wBaseconvertir = c.RPT_BASE_GRAV.value() / c.Denom_1;
    Ubica_RFT(c, h);
    if (c.ERR > 0) return;
    c.RPT_BASE.store(c.BaseTabla);
    c.RPT_RFTE_ACT.store(c.Tarifa);
    const host::TimRecord& t = h.data.tim();
    trace(c, h, " Ubica_RFT % Retencion  ", c.RPT_RFTE_ACT, " tasa marginal Variable 1 Tabla ",
          t.ratePercent, " el descuento de UVT Variable 2 Tabla ", t.lessUvt,
          " las UVT a adicionar Variable 3 Tabla ", t.plusUvt, " Impuesto$ ", c.Impuesto,
          " RPT:Base ", c.RPT_BASE);
}

void Ubica_RFT(CalcContext& c, host::Host& h) {
    c.TasaMarginal = 0.0;
    c.DescuentoUVT = 0.0;
    c.AdicionUVT = 0.0;
    c.Tarifa = 0.0;
    c.Impuesto = 0.0;
    if (zeroDivisor(c, h, c.RetVlrUVT, "RetVlrUVT")) return;
    // The table is keyed by whole UVT, rounded in decimal.
    c.BaseTabla = roundDecimal(c.wBaseconvertir / c.RetVlrUVT, 0);
    const std::string& tableClass = h.data.prf().Clase_TImp;
    c.w_TImp = h.payroll.O_TABIMP(tableClass, c.BaseTabla);
    traceDirect(c, h, " Base de Tabla ", c.BaseTabla, " wBaseconvertir$  ", c.wBaseconvertir,
                " w_TImp#  ", c.w_TImp, " PRF:Clase_TImp ", tableClass, " VlrUVT ", c.RetVlrUVT);
    // Without a table row the rate and tax stay at the zeros set above, and CalculaPorcentaje
    // lists a zero percentage.
    if (c.w_TImp <= 0) return;
    const host::TimRecord& t = h.data.tim();
    c.TasaMarginal = t.ratePercent / 100.0;
    c.DescuentoUVT = t.lessUvt;
    c.AdicionUVT = t.plusUvt;
    // The tax is in UVT: a base of 200, less 150, at 28 percent, plus 10 gives 24, and so a Tarifa
    // of 12 percent.
    c.Impuesto = (c.BaseTabla - c.DescuentoUVT) * c.TasaMarginal + c.AdicionUVT;
    // A small monthly base can round to 0 UVT.
    if (zeroDivisor(c, h, c.BaseTabla, "BaseTabla")) return;
    c.Tarifa = c.Impuesto / c.BaseTabla * 100.0;
    traceDirect(c, h, " Base de Tabla ", c.BaseTabla, " Tasa Marginal  ", c.TasaMarginal,
                " Descuento UVT  ", c.DescuentoUVT, " Adicion UVT ", c.AdicionUVT, " Impuesto$ ",
                c.Impuesto, " Tarifa ", c.Tarifa, " VlrUVT ", c.RetVlrUVT);
}

}  // namespace kolt3
