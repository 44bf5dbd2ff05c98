/*
 * Builds the income figures that later steps rely on: the period base LOC_BASEVLR, the gross
 * income LOC_ING_BRUT and the sub-period incomes W_VLR11 and W_VLR12. CalculabaseAcum drives the
 * rest: it totals RetSemBas, has OTRO_ING, CalculaBase2 and BASEINT fill one amount each, then
 * adds base 2 to the period base and interest to the gross income. The reduction for an integral
 * salary comes last, so that it covers base 2 and the sub-periods too. Denom_1, Denom11 and
 * Denom12 must be set beforehand.
 */
#include "calc/income/income_bases.h"

#include "base/text.h"
#include "calc/accumulate.h"
#include "calc/zero_divisor.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

// The RetSemBas totals before and after the cut-off date, taken as returned.
void accumulateSubPeriods(CalcContext& c, host::Host& h) {
    // Without a cut-off date, or for a part whose denominator is not positive, the 0 set at the
    // start of CalculabaseAcum stays.
    if (c.PrfFechaCorte <= 0) return;
    if (c.Denom11 > 0) {
        c.W_VLR11 = accumulate(h, c.RetSemBas, periodStart(c), c.PrfFechaCorte);
        trace(c, h, " W_VLR11$ ", c.W_VLR11, " de Agrupacion ", c.RetSemBas, " entre el ",
              D6{c.F_I}, " y el ", D6{double(c.PrfFechaCorte)}, " DENOM_1$ ", c.Denom_1);
    }
    if (c.Denom12 > 0) {
        c.W_VLR12 = accumulateAfterCutOff(c, h, c.RetSemBas);
        trace(c, h, " W_VLR12$ ", c.W_VLR12, " de Agrupacion ", c.RetSemBas, " entre el ",
              D6{double(dayAfterCutOff(c))}, " y el ", D6{double(c.LOC_F_FIN)}, " DENOM_1$ ",
              c.Denom_1);
    }
}

// An integral salary includes its benefits: only the salary part is taxed.
void reduceIntegralSalary(CalcContext& c, host::Host& h) {
    const host::EmpRecord& e = h.data.emp();
    const host::VsyRecord& v = h.data.vsy();
    // A blank integral-salary code marks nobody (else every blank code would match).
    c.SalarioIntegral = !rtrim(v.Rel_SalIn).empty() && sameText(e.Rel_Laboral, v.Rel_SalIn);
    if (c.SalarioIntegral == 0) return;
    // A matching code alone does not reduce the base: RetSemPm1Ps1 must also be "I", in either
    // case. SalarioIntegral is set regardless.
    if (upper(c.RetSemPm1Ps1.trimmed()) != "I") return;
    c.PorcPrestacional = v.Porc_Sal_Int;
    if (c.RetSemPm1Ps2.str() == "E" && e.Fact_Prest > 0) c.PorcPrestacional = e.Fact_Prest;
    // With a percentage of 30, k is 0.7 and a base of 20,000,000 becomes 14,000,000. Both
    // sub-periods take the same k, so the percentage caps on mandatory deductions follow the
    // reduced income.
    const double k = 1.0 - c.PorcPrestacional / 100.0;
    c.LOC_BASEVLR = k * c.LOC_BASEVLR;
    trace(c, h, " Base Acumulada LOC:BASEVLR ", c.LOC_BASEVLR, " % Prestacional Integral ",
          c.PorcPrestacional);
    c.W_VLR11 = k * c.W_VLR11;
    c.W_VLR12 = k * c.W_VLR12;
    trace(c, h, " LOC:BASEVLR ", c.LOC_BASEVLR, " W_VLR11$ ", c.W_VLR11, " W_VLR12$ ", c.W_VLR12);
}

}  // namespace

void CalculabaseAcum(CalcContext& c, host::Host& h) {
    trace(c, h, "");
    c.W_VLR11 = 0.0;
    c.W_VLR12 = 0.0;
    c.W_VLRAG2 = 0.0;
    c.LOC_BASEVLR = accumulatePeriod(c, h, c.RetSemBas);
    // Gross income starts from the same total but takes neither base 2 nor the integral-salary
    // reduction; only interest is added to it below.
    c.LOC_ING_BRUT = c.LOC_BASEVLR;
    trace(c, h, " Inicia CalculabaseAcum LOC:BASEVLR ", c.LOC_BASEVLR, " de Agrupacion ",
          c.RetSemBas, " entre el ", D6{c.F_I}, " y el ", D6{double(c.LOC_F_FIN)}, " DENOM_1$ ",
          c.Denom_1);
    if (!(c.LOC_BASEVLR > 0)) {
        c.LOC_BASEVLR = 0.0;
        return;
    }
    trace(c, h, " ANTES Base Acumulada ", c.LOC_BASEVLR, " divisor ", c.Denom_1, " RteBaseMes ",
          c.RteBaseMes);

    OTRO_ING(c, h);
    c.LOC_Otros_Ing = c.W_OTROING;
    c.RPT_OTROS_ING.store(c.W_OTROING);
    trace(c, h, " DESPUES BUSCAR OTRO INGRESO ACUMULADO ", c.W_OTROING, " Otros_Ing ",
          c.LOC_Otros_Ing, " rpt:Otros_ing ", c.RPT_OTROS_ING);

    CalculaBase2(c, h);
    // CalculaBase2 returns nothing, so ERR has to tell of a failure. On a zero Denom_1 it leaves
    // W_VLRAG2 undivided, and going on would add the whole amount to the base.
    if (c.ERR > 0) return;
    trace(c, h, " DESPUES Base Acumulada ", c.LOC_BASEVLR, " W_VLRAG2$ ", c.W_VLRAG2,
          " BASE DEVENGADO ", c.W_VLRAGDEV);
    c.LOC_BASEVLR = c.LOC_BASEVLR + c.W_VLRAG2;
    trace(c, h, " Base Total Acumulada LOC:BASEVLR ", c.LOC_BASEVLR, " W_VLRAG2$ ", c.W_VLRAG2);

    BASEINT(c, h);
    c.LOC_ING_BRUT = c.LOC_ING_BRUT + c.W_VLRAGint;
    trace(c, h, " Base Ingresos brutos Total LOC:ING_BRUT ", c.LOC_ING_BRUT, " valor intereses ",
          c.W_VLRAGint);

    // Must come before reduceIntegralSalary, which scales these totals as well. They hold
    // RetSemBas alone, so base 2 is part of LOC_BASEVLR but of neither sub-period.
    accumulateSubPeriods(c, h);
    trace(c, h, " LOC:BASEVLR ", c.LOC_BASEVLR, " W_VLR11$ ", c.W_VLR11, " W_VLR12$ ", c.W_VLR12);
    reduceIntegralSalary(c, h);
}

// Other income stays an undivided period total and is not added to LOC_BASEVLR; exemptIncomeBase
// and taxableBase subtract it from that base.
void OTRO_ING(CalcContext& c, host::Host& h) {
    c.W_OTROING = 0.0;
    trace(c, h, " OTRO_ING RetAgrupa_Otr ", c.RetAgrupa_Otr);
    if (c.RetAgrupa_Otr.blank()) return;
    c.W_OTROING = accumulatePeriod(c, h, c.RetAgrupa_Otr);
    trace(c, h, " Calcula Otro Ingreso Acumulada W_OTROING$ ", c.W_OTROING,
          " de Agrupacion RetAgrupa_Otr ", c.RetAgrupa_Otr, " entre el ", D6{c.F_I}, " y el ",
          D6{double(c.LOC_F_FIN)});
    if (!(c.W_OTROING > 0)) c.W_OTROING = 0.0;
}

void CalculaBase2(CalcContext& c, host::Host& h) {
    c.W_VLRAG2 = 0.0;
    if (c.RetAgrupa_2.blank()) return;
    c.W_VLRAG2 = accumulatePeriod(c, h, c.RetAgrupa_2);
    trace(c, h, " Calcula Base 2 Acumulada W_VLRAG2$ ", c.W_VLRAG2, " de Agrupacion ",
          c.RetAgrupa_2, " entre el ", D6{c.F_I}, " y el ", D6{double(c.LOC_F_FIN)},
          " LOC:DIASLAB ", c.LOC_DIASLAB);
    if (!(c.W_VLRAG2 > 0)) {
        c.W_VLRAG2 = 0.0;
        return;
    }
    // Base 2 enters the period total as a monthly average.
    if (zeroDivisor(c, h, c.Denom_1, "Denom_1")) return;
    // A base 2 total of 12,000,000 with Denom_1 at 12 adds 1,000,000 to LOC_BASEVLR.
    c.W_VLRAG2 = c.W_VLRAG2 / c.Denom_1;
    trace(c, h, " RteBaseMes ", c.RteBaseMes, " LOC:DIASLAB ", c.LOC_DIASLAB, " W_VLRAG2$ ",
          c.W_VLRAG2);
}

void BASEINT(CalcContext& c, host::Host& h) {
    c.W_VLRAGint = 0.0;
    trace(c, h, " BASEINT RetAgrupa_Int ", c.RetAgrupa_Int);
    if (c.RetAgrupa_Int.blank()) return;
    c.W_VLRAGint = accumulatePeriod(c, h, c.RetAgrupa_Int);
    trace(c, h, " Calcula Base Intereses Acumulada W_VLRAGint$ ", c.W_VLRAGint, " de Agrupacion ",
          c.RetAgrupa_Int, " entre el ", D6{c.F_I}, " y el ", D6{double(c.LOC_F_FIN)},
          " LOC:DIASLAB ", c.LOC_DIASLAB);
    // A negative total counts as no interest, so it cannot lower the gross income.
    if (!(c.W_VLRAGint > 0)) {
        c.W_VLRAGint = 0.0;
        return;
    }
    trace(c, h, " RteBaseMes ", c.RteBaseMes, " LOC:DIASLAB ", c.LOC_DIASLAB, " W_VLRAGint$ ",
          c.W_VLRAGint, " DENOM_1$ ", c.Denom_1);
}

}  // namespace kolt3
