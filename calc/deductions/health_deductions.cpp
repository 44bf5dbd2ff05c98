/*
 * Turns accumulated health payments into monthly amounts, by two separate paths over the shared
 * context. calculaDeducSL averages one grouping over the reference period and, when there is a
 * cut-off date, over the parts before and after it. DED_SAL sums another grouping over a
 * configurable window, which the seniority date may shorten, and divides by the Denom_3 in force
 * after REV_DENOM. Its steps depend on their order: the parameters are read, then defaulted, then
 * adjusted, and only then is the window summed.
 */
#include "calc/deductions/health_deductions.h"

#include <cstdint>

#include "base/text.h"
#include "calc/accumulate.h"
#include "calc/deductions/health_variable.h"
#include "calc/periods/calendar.h"
#include "calc/periods/denominator_revision.h"
#include "calc/zero_divisor.h"
#include "context/parameter_names.h"
#include "context/parameter_reading.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

// The monthly amounts of the review all use the whole-period Denom_2.
bool reviewSubPeriods(CalcContext& c, host::Host& h) {
    // Denom21 and Denom22 only decide whether a part is worked out. Sharing one divisor keeps the
    // parts comparable with wDed: 6,000,000 up to the cut-off and 3,000,000 after it, with Denom_2
    // at 3, give 2,000,000 and 1,000,000 against a whole of 3,000,000.
    if (c.Denom21 > 0) {
        c.wDed11 = accumulate(h, c.PrfAgr_Ded_SL, periodStart(c), c.PrfFechaCorte);
        trace(c, h, " wDed11$ ", c.wDed11, " de Agrupacion ", c.PrfAgr_Ded_SL, " entre el ",
              D6{c.F_I}, " y el ", D6{double(c.PrfFechaCorte)}, " divisor Denom21$ ", c.Denom21,
              " divisor ", c.Denom_2);
        if (zeroDivisor(c, h, c.Denom_2, "Denom_2")) return false;
        c.wDed11 = c.wDed11 / c.Denom_2;
    }
    if (c.Denom22 > 0) {
        // The first part includes the cut-off day and this one starts the day after, so no day is
        // counted twice.
        c.wDed12 = accumulateAfterCutOff(c, h, c.PrfAgr_Ded_SL);
        trace(c, h, " wDed12$ ", c.wDed12, " de Agrupacion ", c.PrfAgr_Ded_SL, " entre el ",
              D6{double(dayAfterCutOff(c))}, " y el ", D6{double(c.LOC_F_FIN)},
              " divisor Denom22$ ", c.Denom22, " divisor ", c.Denom_2);
        if (zeroDivisor(c, h, c.Denom_2, "Denom_2")) return false;
        c.wDed12 = c.wDed12 / c.Denom_2;
    }
    return true;
}

void readHealthParameters(CalcContext& c, host::Host& h) {
    c.PrfAgrup_Cpt_SL = readParam(h, param::PrfAgrup_Cpt_Sl);
    c.Prf_VaribSldObl = readParam(h, param::Prf_VaribSldObl);
    c.Prf_Fechaini = paramDay(readParam(h, param::Prf_Fechaini));
    c.Prf_Fechafin = paramDay(readParam(h, param::Prf_Fechafin));
    c.Prf_NoVerAnt = readParam(h, param::Prf_NoVerAnt);
    c.Prf_SldVlrCero = readParam(h, param::Prf_SldVlrCero);
    c.Prf_VerPerAct = readParam(h, param::Prf_VerPerAct);
}

// The window defaults to the reference period.
void defaultWindow(CalcContext& c) {
    // A day number of zero or less counts as not configured; each end is defaulted on its own.
    if (!(c.Prf_Fechaini > 0)) c.Prf_Fechaini = periodStart(c);
    // FechainiReal and Prf_FechainiO keep the start as it stands before seniority can move it, so
    // this function must run before seniorityAdjustment.
    c.FechainiReal = c.Prf_Fechaini;
    if (!(c.Prf_Fechafin > 0)) c.Prf_Fechafin = c.LOC_F_FIN;
    c.Prf_FechainiO = c.Prf_Fechaini;
}

// A later seniority date moves the window start. "S" in Prf:NoVerAnt (case
// as given) moves it only to a date inside the window; otherwise it moves
// always, and "S" in Prf:VerPerAct takes the end from "Prf:FechafinN" for
// an employee who joined after the window.
void seniorityAdjustment(CalcContext& c, host::Host& h, std::int32_t seniority) {
    if (sameText(c.Prf_NoVerAnt, "S")) {
        // Both comparisons are strict: in a window from day 100 to 200, a seniority of 150 moves
        // the start, while 100, 200 and 250 leave it alone.
        if (seniority > c.Prf_Fechaini && seniority < c.Prf_Fechafin) {
            c.Prf_Fechaini = seniority;
            c.LOC_MOVDENSAL = 1;
        }
        return;
    }
    // In this mode a seniority of 250 moves the start of a 100 to 200 window past its end. The
    // window then holds no days unless Prf_VerPerAct supplies a new end.
    if (!(seniority > c.Prf_Fechaini)) return;
    c.Prf_Fechaini = seniority;
    c.LOC_MOVDENSAL = 1;
    if (sameText(c.Prf_VerPerAct, "S") && seniority > c.Prf_Fechafin)
        c.Prf_Fechafin = paramDay(readParam(h, param::Prf_FechafinN));
}

}  // namespace

void calculaDeducSL(CalcContext& c, host::Host& h) {
    trace(c, h, "");
    c.PrfAgr_Ded_SL = readParam(h, param::PrfAgr_Ded_Sl);
    trace(c, h, " calculaDeducSL PrfAgr_Ded_SL ", c.PrfAgr_Ded_SL, " entre el ", D6{c.F_I},
          " y el ", D6{double(c.LOC_F_FIN)});
    // Cleared before the first return, so that a blank grouping cannot leave amounts from an
    // earlier calculation.
    c.wDed = 0;
    c.wDed11 = 0;
    c.wDed12 = 0;
    if (c.PrfAgr_Ded_SL.blank()) return;
    c.wDed = accumulatePeriod(c, h, c.PrfAgr_Ded_SL);
    trace(c, h, " calculaDeduc Deduciones Salud ", c.wDed, " de Agrupacion ", c.PrfAgr_Ded_SL,
          " entre el ", D6{c.F_I}, " y el ", D6{double(c.LOC_F_FIN)});
    // A negative total is treated as no deduction, and the parts around the cut-off are not looked
    // at either.
    if (!(c.wDed > 0)) {
        c.wDed = 0;
        return;
    }
    trace(c, h, " Antes Deduciones Salud ", c.wDed, " divisor ", c.Denom_2, " RteBaseMes ",
          c.RteBaseMes);
    if (zeroDivisor(c, h, c.Denom_2, "Denom_2")) return;
    c.wDed = c.wDed / c.Denom_2;
    trace(c, h, " Despues Deduciones Salud ", c.wDed, " divisor ", c.Denom_2, " RteBaseMes ",
          c.RteBaseMes);
    // Without a cut-off date the two parts stay at the zero set above.
    if (!(c.PrfFechaCorte > 0)) return;
    if (!reviewSubPeriods(c, h)) return;
    trace(c, h, " wDed11$ ", c.wDed11, " wDed12$ ", c.wDed12);
}

void DED_SAL(CalcContext& c, host::Host& h) {
    readHealthParameters(c, h);
    trace(c, h, " Para el Empleado ", Trim{h.data.emp().EMPLEADO}, " EN DED_SAL Prf:Fechaini ",
          D6{double(c.Prf_Fechaini)}, " Prf:Fechafin ", D6{double(c.Prf_Fechafin)}, " F_I$ ",
          D6{c.F_I}, " LOC:F_FIN ", D6{double(c.LOC_F_FIN)}, " Prf:VaribSldObl ",
          Trim{c.Prf_VaribSldObl}, " Prf:NoVerAnt ", c.Prf_NoVerAnt, " Prf:VerPerAct ",
          c.Prf_VerPerAct);
    defaultWindow(c);
    // Read once and passed on, so the adjustment and the trace below use the same date.
    const std::int32_t seniority = seniorityDate(h);
    seniorityAdjustment(c, h, seniority);
    trace(c, h, " NUEVA POR INGRESO Prf:Fechaini ", D6{double(c.Prf_Fechaini)}, " Prf:FechainiO ",
          D6{double(c.Prf_FechainiO)}, " Prf:Fechafin ", D6{double(c.Prf_Fechafin)},
          " EMP:F_ANTIGUEDAD ", D6{double(seniority)}, " LOC:MOVDENSAL  ", c.LOC_MOVDENSAL,
          " Prf:VerPerAct  ", c.Prf_VerPerAct);

    // Cleared ahead of the blank test, so an employee without a grouping ends with no deduction.
    c.wDedsld = 0;
    trace(c, h, " PrfAgrup_Cpt_SL ", c.PrfAgrup_Cpt_SL, " Prf:VaribSldObl ", c.Prf_VaribSldObl);
    if (c.PrfAgrup_Cpt_SL.blank()) return;
    c.wDedsld = accumulate(h, c.PrfAgrup_Cpt_SL, c.Prf_Fechaini, c.Prf_Fechafin);
    // The listing keeps the window total, a negative one included: the
    // sequence subtracts it from the base.
    c.RPT_BASESAL.store(c.wDedsld);
    trace(c, h, " DED_SAL Deduciones Salud wDedsld$ ", c.wDedsld, " de Agrupacion ",
          c.PrfAgrup_Cpt_SL, " entre el ", D6{double(c.Prf_Fechaini)}, " y el ",
          D6{double(c.Prf_Fechafin)});
    if (!(c.wDedsld > 0)) {
        c.wDedsld = 0;
        // Unless the parameter is S, in either case, a total that is not positive ends here and
        // neither REV_DENOM nor ACTUALIZA_VARI runs. With S, the zero goes through both.
        if (upper(c.Prf_SldVlrCero.trimmed()) != "S") return;
        trace(c, h, " DED_SAL Deduciones Salud wDedsld$ EN cERO SE continua el proceso");
    }

    trace(c, h, " Antes de REV_DENOM wDedsld$ ", c.wDedsld, " Denom_3$ ", c.Denom_3, " RteBaseMes ",
          c.RteBaseMes);
    // The divisor is tested and used only after this call, so the division takes the Denom_3 it
    // leaves: 9,000,000 over 12 gives 750,000.
    REV_DENOM(c, h);
    if (c.ERR > 0) return;
    if (zeroDivisor(c, h, c.Denom_3, "Denom_3")) return;
    c.wDedsld = c.wDedsld / c.Denom_3;
    trace(c, h, " Despues de REV_DENOM wDedsld$ ", c.wDedsld, " divisor ", c.Denom_3,
          " RteBaseMes ", c.RteBaseMes);
    // Comes last because wDedsld must already be divided; an error or a zero divisor above skips
    // it.
    ACTUALIZA_VARI(c, h);
}

}  // namespace kolt3
