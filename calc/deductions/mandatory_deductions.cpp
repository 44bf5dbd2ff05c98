/*
 * Works out the mandatory deductions of a period and holds them under two maximums.
 * calculaDeducObl fills wDedObl with the whole period and, when a cut-off date splits it,
 * wDedObl11 and wDedObl12 with the parts. calculaTopDeducObl then limits these to a percentage of
 * income, and TopeLegDeducciones limits wDedObl to an amount in UVT. They change the same context
 * fields in turn, so they depend on that order, and the income bases must be ready before the
 * percentage cap.
 */
#include "calc/deductions/mandatory_deductions.h"

#include "calc/accumulate.h"
#include "context/parameter_names.h"
#include "context/parameter_reading.h"
#include "output/trace_log.h"

namespace kolt3 {

// The totals start at 0, so a blank RetSemPen or a sub-period without a denominator keeps no
// amount from an earlier calculation.
void calculaDeducObl(CalcContext& c, host::Host& h) {
    c.wDedObl = 0;
    c.wDedObl11 = 0;
    c.wDedObl12 = 0;
    if (c.RetSemPen.blank()) return;
    trace(c, h, "");
    c.wDedObl = accumulatePeriod(c, h, c.RetSemPen);
    trace(c, h, " calculaDeducObl Deduciones Obligatorias ", c.wDedObl, " de Agrupacion ",
          c.RetSemPen, " entre el ", D6{c.F_I}, " y el ", D6{double(c.LOC_F_FIN)});
    if (!(c.wDedObl > 0)) {
        c.wDedObl = 0;
        return;
    }
    trace(c, h, " Deduciones Obligatorias ", c.wDedObl);
    if (!(c.PrfFechaCorte > 0)) return;
    // The sub-periods are raw totals; Denom21 and Denom22 only say whether
    // each one exists.
    if (c.Denom21 > 0) {
        // The first part ends on the cut-off date and the second starts the day after, so the
        // cut-off day belongs to the first part only.
        c.wDedObl11 = accumulate(h, c.RetSemPen, periodStart(c), c.PrfFechaCorte);
        trace(c, h, " wDedObl11$ ", c.wDedObl11, " de Agrupacion ", c.RetSemPen, " entre el ",
              D6{c.F_I}, " y el ", D6{double(c.PrfFechaCorte)}, " divisor Denom21$ ", c.Denom21,
              " divisor ", c.Denom_2);
    }
    if (c.Denom22 > 0) {
        c.wDedObl12 = accumulateAfterCutOff(c, h, c.RetSemPen);
        trace(c, h, " wDedObl12$ ", c.wDedObl12, " de Agrupacion ", c.RetSemPen, " entre el ",
              D6{double(dayAfterCutOff(c))}, " y el ", D6{double(c.LOC_F_FIN)},
              " divisor Denom22$ ", c.Denom22, " divisor ", c.Denom_2);
    }
    trace(c, h, " wDedObl11$ ", c.wDedObl11, " wDedObl12$ ", c.wDedObl12);
}

void calculaTopDeducObl(CalcContext& c, host::Host& h) {
    const double prcObl = h.data.prf().Prc_Obl;
    trace(c, h, "");
    trace(c, h, " calculaTopDeducObl LOC:BASEVLR ", c.LOC_BASEVLR, " W_VLRAGDEV$ ", c.W_VLRAGDEV);
    c.BASEVLR = c.LOC_BASEVLR;
    c.RetTopeDedObl = readParam(h, param::RetTopeDedObl);
    // A blank parameter leaves the cap on; it takes another value, or a percentage that is not
    // positive, to skip it.
    if (c.RetTopeDedObl.blank()) c.RetTopeDedObl = "S";
    trace(c, h, " W_VLRAGDEV$ ", c.W_VLRAGDEV, " PRF:Prc_Obl ", prcObl, " RetTopeDedObl ",
          c.RetTopeDedObl, " LOC:BASEVLR ", c.LOC_BASEVLR);
    // Only an upper-case "S" switches the percentage cap on.
    if (c.RetTopeDedObl.str() != "S" || !(prcObl > 0)) return;

    c.TopeDeducObl = c.BASEVLR * prcObl / 100.0;
    trace(c, h, " Inicia calculaTopDeducObl Tope Maximo DeducObl ", c.TopeDeducObl, " Base ",
          c.LOC_BASEVLR, " Base BASEVLR$ ", c.BASEVLR, " Porcentaje Maximo DeducObl  ",
          prcObl / 100.0, " Deducciones Obligatoria ", c.wDedObl);
    if (c.TopeDeducObl < c.wDedObl) c.wDedObl = c.TopeDeducObl;
    trace(c, h, " Tope Maximo DeducObl ", c.TopeDeducObl, " Deducciones Obligatoria ", c.wDedObl);
    if (!(c.PrfFechaCorte > 0)) return;

    // Room left in one part is not passed to the other. At 40 percent, incomes of 10,000,000 and
    // 2,000,000 give caps of 4,000,000 and 800,000, so deductions of 3,000,000 and 1,000,000 end
    // as 3,800,000 together, although a cap on the whole 12,000,000 would be 4,800,000.
    c.MxmObl11 = c.W_VLR11 * prcObl / 100.0;
    c.MxmObl12 = c.W_VLR12 * prcObl / 100.0;
    trace(c, h, " Calcula Tope MxmObl11$ ", c.MxmObl11, " W_VLR11$ ", c.W_VLR11, " wDedObl11$ ",
          c.wDedObl11, " Calcula Tope MxmObl12$ ", c.MxmObl12, " W_VLR12$ ", c.W_VLR12,
          " wDedObl12$ ", c.wDedObl12, " Porc Maximo DeducObl  ", prcObl / 100.0);
    if (c.MxmObl11 < c.wDedObl11) c.wDedObl11 = c.MxmObl11;
    if (c.MxmObl12 < c.wDedObl12) c.wDedObl12 = c.MxmObl12;
    trace(c, h, " Tope Maximo MxmObl11$ ", c.MxmObl11, " wDedObl11$ ", c.wDedObl11,
          " Tope Maximo MxmObl12$ ", c.MxmObl12, " wDedObl12$ ", c.wDedObl12);
    // With a split period the capped sub-periods replace the whole-period cap.
    c.wDedObl = c.wDedObl11 + c.wDedObl12;
}

void TopeLegDeducciones(CalcContext& c, host::Host& h) {
    trace(c, h, "");
    trace(c, h, " Inicia TopeLegDeducciones ", 0, " TopDed ", c.TopDed, " valor uvt ", c.RetVlrUVT);
    // Without a positive TopDed the maximum is 3800 UVT: at a UVT of 40,000 that is 152,000,000.
    // RetVlrUVT must be set by now, since 0 would make the maximum 0 and cut any deduction to 0.
    if (!(c.TopDed > 0)) {
        c.TopDed = 3800.0;
        trace(c, h, " TopDed ", c.TopDed, " RteBaseMes ", c.RteBaseMes);
    }
    // TopDed enters as UVT and leaves as money; the driver reads it again
    // for every employee.
    c.TopDed = c.TopDed * c.RetVlrUVT;
    trace(c, h, " Deduciones ", c.wDedObl, " TopDed ", c.TopDed);
    if (c.TopDed < c.wDedObl) {
        c.wDedObl = c.TopDed;
        trace(c, h, " Deducciones con tope Comparado Con Maximo Legal Obligatorio wDedTop$ ",
              c.wDedObl, " Tope Maximo Legaol ", c.TopDed);
    }
    trace(c, h, " Deducciones final ", c.wDedObl);
}

}  // namespace kolt3
