#include "calc/periods/denominator_revision.h"

#include "base/number_text.h"
#include "base/text.h"
#include "calc/periods/calendar.h"
#include "calc/periods/proportional_denominator.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

// With "Prf:NoVerAnt" = "S" (as written, not upper-cased) only an employee
// who joined strictly inside the unmoved health window is proportional;
// otherwise any join after the window start or any moved period counts.
std::int32_t moveDenominator3(const CalcContext& c, double seniority) {
    if (rtrim(c.Prf_NoVerAnt.str()) == "S") {
        return seniority > c.Prf_FechainiO && seniority < c.Prf_Fechafin ? 1 : 0;
    }
    return seniority > c.Prf_Fechaini || c.LOC_MOVDEN == 1 || c.LOC_MOVDENSAL == 1 ? 1 : 0;
}

// Denom_3 proportional from the later of the window start and the
// seniority date to the window end.
void proportionalOverWindow(CalcContext& c, host::Host& h, double seniority) {
    c.DENOMG = c.Denom_3;
    if (c.F_I < seniority) c.F_I = seniority;
    c.FechaFinal = c.Prf_Fechafin;
    PROPDENO_(c, h);
    c.DIASDEN3 = truncateWhole(c.DIAS);
    c.Denom_3 = c.DENOMG;
}

}  // namespace

void REV_DENOM(CalcContext& c, host::Host& h) {
    const double seniority = seniorityDate(h);
    trace(c, h, " -------REVISA DENOMINADOR 3 EMP:F_ANTIGUEDAD ", D6{seniority}, " Prf:Fechaini ",
          D6{double(c.Prf_Fechaini)}, " Prf:TipCld ", c.Prf_TipCld, " PrfDenomina_3 ",
          c.PrfDenomina_3, " PrfDenomina_1 ", c.PrfDenomina_1, " PrfDen1Prop ", c.PrfDen1Prop);
    c.Denom_3 = c.PrfDenomina_3 > 0 ? c.PrfDenomina_3 : c.PrfDenomina_1;
    c.DIASDEN3 = realDayCalendar(c) ? 365 : 360;
    trace(c, h, " calculaDenominadores en REV_DENOM EMP:F_ANTIGUEDAD ", D6{seniority},
          " Prf:Fechaini ", D6{double(c.Prf_Fechaini)}, " Prf:FechainiO ",
          D6{double(c.Prf_FechainiO)}, " Prf:Fechafin ", D6{double(c.Prf_Fechafin)}, " Prf:TipCld ",
          c.Prf_TipCld, " DENOM_1$ ", c.Denom_1, " Denom_3$ ", c.Denom_3, " PrfDen1Prop ",
          c.PrfDen1Prop, " Prf:TipCld ", c.Prf_TipCld, " DENOM_1$ ", c.Denom_1, " Denom_3$ ",
          c.Denom_3, " PrfDen1Prop ", c.PrfDen1Prop, " DiaAus# ", c.DiaAus, " LOC:MOVDEN ",
          c.LOC_MOVDEN, " Prf:NoVerAnt ", c.Prf_NoVerAnt);

    c.moverden3 = moveDenominator3(c, seniority);
    const double periodStart = c.F_I;
    c.F_I = c.FechainiReal;
    trace(c, h, " ---calculaDenominadores en REV_DENOM EMP:F_ANTIGUEDAD ", D6{seniority},
          " Prf:FechainiO ", D6{double(c.Prf_FechainiO)}, " Prf:Fechaini ",
          D6{double(c.Prf_Fechaini)}, " moverden3# ", c.moverden3, " Prf:NoVerAnt ", c.Prf_NoVerAnt,
          " F_I$ ", D6{c.F_I}, " Denom_3$ ", c.Denom_3);
    if (c.moverden3 == 1) proportionalOverWindow(c, h, seniority);
    c.F_I = periodStart;

    // No absence reduction of Denom_3: the absence review never counts
    // DiaAus, so the health denominator is the configured or proportional one.
    if (c.Denom_3 <= 0) c.Denom_3 = c.Denom_1;
    trace(c, h, " FINAL REVISA DENOMINADOR 3  DENOM_1$ ", c.Denom_1, " DENOM_2$ ", c.Denom_2,
          " DENOM_3$ ", c.Denom_3, " RetDen1Prop ", c.PrfDen1Prop, " DIAS$ ", c.DIAS,
          " RetSemDenB ", c.PrfDenomina_1, " LOC:F_FIN ", D6{double(c.LOC_F_FIN)});
}

}  // namespace kolt3
