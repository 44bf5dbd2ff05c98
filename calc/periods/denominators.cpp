#include "calc/periods/denominators.h"

#include "base/dates.h"
#include "base/number_text.h"
#include "base/text.h"
#include "calc/accumulate.h"
#include "calc/periods/absences.h"
#include "calc/periods/calendar.h"
#include "calc/periods/proportional_denominator.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

bool keepWholeDenominators(const CalcContext& c) { return upper(c.RetSinDivDen.trimmed()) == "S"; }

void configuredDenominators(CalcContext& c) {
    c.Denom_1 = c.PrfDenomina_1;
    c.Denom_2 = c.PrfDenomina_2 > 0 ? c.PrfDenomina_2 : c.PrfDenomina_1;
    // A non-positive PrfDenomina_2 is taken as configured; the fallbacks catch it.
    c.Denom_4 = c.PrfDenomina_4 > 0 ? c.PrfDenomina_4 : c.PrfDenomina_2;
    c.FmtDenom_1.store(c.Denom_1);
}

// One denominator made proportional over F_I to the period end; its day
// count becomes the base of the absence ratio.
void proportional(CalcContext& c, host::Host& h, double& denominator, std::int32_t& days) {
    c.DENOMG = denominator;
    c.FechaFinal = c.LOC_F_FIN;
    PROPDENO_(c, h);
    days = truncateWhole(c.DIAS);
    denominator = c.DENOMG;
}

// An employee who joined after the period start is averaged from the
// seniority date on.
void joinedDuringPeriod(CalcContext& c, host::Host& h) {
    const double seniority = seniorityDate(h);
    if (seniority > c.LOC_F_INI) {
        c.LOC_MOVDEN = 1;
        c.F_I = seniority;
        proportional(c, h, c.Denom_1, c.DIASDEN1);
        c.FmtDenom_1.store(c.Denom_1);
        proportional(c, h, c.Denom_2, c.DIASDEN2);
        proportional(c, h, c.Denom_4, c.DIASDEN4);
    }
    trace(c, h, " Prf:TipCld ", c.Prf_TipCld, " DIASDEN1 ", c.DIASDEN1, " DIASDEN2 ", c.DIASDEN2,
          " F_I$ ", D6{c.F_I});
}

// Months of one sub-period and the share of the denominator they carry;
// a share of zero or less counts as none.
double subPeriodShare(CalcContext& c, std::int64_t first, std::int64_t last, double denominator) {
    c.DIAS = static_cast<double>(days360(first, last));
    c.Meses = c.DIAS / 30;
    const double share = (c.Meses * denominator) / 12;
    return share > 0 ? share : 0.0;
}

void firstSubPeriod(CalcContext& c, host::Host& h) {
    c.Denom11 = subPeriodShare(c, truncateWhole(c.F_I), c.PrfFechaCorte, c.Denom_1);
    c.Denombase11 = c.Meses;
    c.Denom12 = c.Denom_1 - c.Denom11;
    trace(c, h, " Meses$ ", c.Meses, " DIAS$ ", c.DIAS, " PrfFechaCorte ",
          D6{double(c.PrfFechaCorte)}, " f_I$ ", D6{c.F_I}, " Denom_1$ ", c.Denom_1, " Denom11$ ",
          c.Denom11, " Denom12$ ", c.Denom12);
    if (keepWholeDenominators(c)) {
        c.Denom11 = c.Denom_1;
        c.Denom12 = c.Denom_1;
        trace(c, h, " RetSinDivDen ", c.RetSinDivDen, " Denom11$ ", c.Denom11, " Denom12$ ",
              c.Denom12);
    }
}

// The deductions' share of the second sub-period is taken from Denom_1's
// months, as the first one is.
void secondSubPeriod(CalcContext& c, host::Host& h) {
    c.Denom21 = subPeriodShare(c, dayAfterCutOff(c), c.LOC_F_FIN, c.Denom_1);
    c.Denombase21 = c.Meses;
    c.Denom22 = c.Denom_2 - c.Denom21;
    trace(c, h, " Meses$ ", c.Meses, " DIAS$ ", c.DIAS, " PrfFechaCorte ",
          D6{double(c.PrfFechaCorte)}, " f_I$ ", D6{c.F_I}, " Denom_1$ ", c.Denom_1, " Denom21$ ",
          c.Denom21, " Denom_2$ ", c.Denom_2, " Denom22$ ", c.Denom22);
    if (keepWholeDenominators(c)) {
        c.Denom21 = c.Denom_2;
        c.Denom22 = c.Denom_2;
        trace(c, h, " RetSinDivDen ", c.RetSinDivDen, " Denom21$ ", c.Denom21, " Denom22$ ",
              c.Denom22);
    }
    trace(c, h, " RetSinDivDen ", c.RetSinDivDen, " Denom11$ ", c.Denom11, " Denom12$ ", c.Denom12);
}

}  // namespace

void calculaDenominadores(CalcContext& c, host::Host& h) {
    trace(c, h, "");
    trace(c, h, " Inicia calculaDenominadores PrfDenomina_1 ", c.PrfDenomina_1, " PrfDenomina_2 ",
          c.PrfDenomina_2, " PrfDenomina_3 ", c.PrfDenomina_3, " PrfDenomina_4 ", c.PrfDenomina_4);
    configuredDenominators(c);
    trace(c, h, " CalculaDenominadores antes de EMP:F_ANTIGUEDAD ", D6{double(seniorityDate(h))},
          " LOC:F_INI ", D6{double(c.LOC_F_INI)}, " Prf:TipCld ", c.Prf_TipCld, " DENOM_1$ ",
          c.Denom_1, " Denom_2$ ", c.Denom_2, " PrfDen1Prop ", c.PrfDen1Prop, " Denom_4$ ",
          c.Denom_4);

    const std::int32_t yearDays = realDayCalendar(c) ? 365 : 360;
    c.DIASDEN1 = yearDays;
    c.DIASDEN2 = yearDays;
    c.DIASDEN4 = yearDays;
    trace(c, h, " EMP:F_ANTIGUEDAD ", D6{double(seniorityDate(h))}, " LOC:F_INI ",
          D6{double(c.LOC_F_INI)}, " F_I$ ", D6{c.F_I});

    joinedDuringPeriod(c, h);

    if (c.Denom_2 <= 0) c.Denom_2 = c.Denom_1;
    if (c.Denom_4 <= 0) c.Denom_4 = c.Denom_1;

    RevisaAusencias(c, h);

    // Denom_3 is the one REV_DENOM left for the previous employee.
    trace(c, h, " Fin calculaDenominadores DENOM_1$ ", c.Denom_1, " DENOM_2$ ", c.Denom_2,
          " DENOM_3$ ", c.Denom_3, " Denom_4$ ", c.Denom_4, " RetDen1Prop ", c.PrfDen1Prop,
          " DIAS$ ", c.DIAS, " RetSemDenB ", c.PrfDenomina_1);
    c.FmtDenom_1.store(c.Denom_1);

    if (c.PrfFechaCorte > 0) {
        firstSubPeriod(c, h);
        secondSubPeriod(c, h);
    }
    trace(c, h, " DENOM_1$ ", c.Denom_1, " DENOM_2$ ", c.Denom_2, " Denom11$ ", c.Denom11,
          " Denom12$ ", c.Denom12, " Denom21$ ", c.Denom21, " Denom22$ ", c.Denom22,
          " RetSinDivDen ", c.RetSinDivDen, " Denombase11$ ", c.Denombase11, " Denombase21$ ",
          c.Denombase21);
}

}  // namespace kolt3
