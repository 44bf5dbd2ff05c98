#include "calc/periods/absences.h"

#include "base/number_text.h"
#include "base/text.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

bool reviewEnabled(const CalcContext& c) { return upper(c.RetSemPm1Ps3.trimmed()) == "A"; }

// The employee's payroll type must have a TNM record. The buffer keeps the
// last record found, so a run of employees of one type looks it up once.
bool payrollTypeDefined(CalcContext& c, host::Host& h) {
    const std::string type = cut(h.data.emp().TIPO_NOMINA, 4);
    if (c.tnmLoaded && sameText(c.tnmLoadedType, type)) return true;
    h.data.clear(host::File::TNM);
    h.data.tnm().TIPO_NOMINA = type;
    h.data.get(host::File::TNM);
    if (h.data.errorCode() != 0) {
        c.tnmLoaded = false;
        logLine(h, "Empleado sin Nomina Definida ", h.data.emp().EMPLEADO);
        return false;
    }
    c.tnmLoaded = true;
    c.tnmLoadedType = type;
    return true;
}

// The denominator scaled to the days present out of the days it stands for.
void reduce(CalcContext& c, host::Host& h, double& denominator, std::int32_t days,
            const char* denominatorLabel, const char* daysLabel, const char* newLabel) {
    trace(c, h, " wDiaAus$ ", c.wDiaAus, denominatorLabel, denominator, daysLabel, days);
    denominator = ((days - c.wDiaAus) * denominator) / days;
    trace(c, h, newLabel, denominator);
}

}  // namespace

void RevisaAusencias(CalcContext& c, host::Host& h) {
    c.DiaAus = 0;
    trace(c, h, " RevisaAusencias RetSemPm1Ps3 ", c.RetSemPm1Ps3, " RetTipAu ", c.RetTipAu,
          " RteAgrup_Cpt_Au ", c.RteAgrup_Cpt_Au);
    if (!reviewEnabled(c)) return;
    if (!payrollTypeDefined(c, h)) return;
    if (c.RetTipAu.blank()) c.RetTipAu = "M";

    c.wDiaAus = h.payroll.O_REVAPE(c.RteAgrup_Cpt_Au.str(), truncateWhole(c.F_I), c.LOC_F_FIN,
                                   c.RetTipAu.str(), c.RetDebug);
    trace(c, h, " wDiaAus$ ", c.wDiaAus, " RetTipAu ", c.RetTipAu, " RteAgrup_Cpt_Au ",
          c.RteAgrup_Cpt_Au, " F_I$ ", D6{c.F_I}, " LOC:F_FIN ", D6{double(c.LOC_F_FIN)});

    // A day count of zero or less would divide by zero: a year stands in.
    if (c.DIASDEN1 <= 0) c.DIASDEN1 = 360;
    if (c.DIASDEN2 <= 0) c.DIASDEN2 = 360;
    if (c.DIASDEN4 <= 0) c.DIASDEN4 = 360;
    if (c.wDiaAus <= 0) return;
    reduce(c, h, c.Denom_1, c.DIASDEN1, " Denom_1$ ", " DIASDEN1 ", " Nuevo Denom_1$ ");
    reduce(c, h, c.Denom_2, c.DIASDEN2, " Denom_2$ ", " DIASDEN2 ", " Nuevo Denom_2$ ");
    reduce(c, h, c.Denom_4, c.DIASDEN4, " Denom_4$ ", " DIASDEN4 ", " Nuevo Denom_4$ ");
}

}  // namespace kolt3
