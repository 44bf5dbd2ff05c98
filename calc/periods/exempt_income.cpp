#include "calc/periods/exempt_income.h"

#include "base/dates.h"
#include "base/decimal.h"
#include "base/number_text.h"
#include "context/parameter_names.h"
#include "context/parameter_reading.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

// The cap per month is 240 UVT unless "RetTopeExnUVT" gives a number
// above 0.
constexpr double kCapUvtPerMonth = 240;

double capUvtPerMonth(const CalcContext& c) {
    return c.RetTopeExnUVT > 0 ? c.RetTopeExnUVT : kCapUvtPerMonth;
}

// The year before the run's, SYF:ANO - 1 in decimal: a four-character
// number has at most two decimals, so rounding there drops any binary error.
double previousYear(host::Host& h) {
    return roundDecimal(textToReal(h.data.globals().SYF_ANO.str()) - 1, 2);
}

// The cap split at the exempt cut-off: the months before it at the previous
// year's UVT, the months after it at the current one. "RetTopeExn" plays
// no part here.
void splitCap(CalcContext& c, host::Host& h) {
    FECHA_CORTE(c, h);
    c.PrfTopeExn1 = capUvtPerMonth(c) * c.RetVlrUVT1;
    c.PrfTopeExn2 = capUvtPerMonth(c) * c.RetVlrUVT;
    trace(c, h, " PrfTopeExn1 ", c.PrfTopeExn1, " RetVlrUVT1 ", c.RetVlrUVT1, " PrfTopeExn2 ",
          c.PrfTopeExn2, " RetVlrUVT ", c.RetVlrUVT, " DenomExc1$ ", c.DenomExc1, " DenomExc2$ ",
          c.DenomExc2);
    c.PrfTopeExn1 = c.PrfTopeExn1 * c.DenomExc1;
    c.PrfTopeExn2 = c.PrfTopeExn2 * c.DenomExc2;
    c.RetTopeExn = c.PrfTopeExn1 + c.PrfTopeExn2;
    trace(c, h, " PrfTopeExn1 ", c.PrfTopeExn1, " PrfTopeExn2 ", c.PrfTopeExn2, " RetVlrUVT ",
          c.RetVlrUVT, " DenomExc1$ ", c.DenomExc1, " DenomExc2$ ", c.DenomExc2, " PrfTopeExn ",
          c.RetTopeExn);
}

// Without the previous year's UVT the whole period is capped at the
// current one; the employee is still calculated.
void capWithCutOff(CalcContext& c, host::Host& h) {
    const std::string year = plainNumber(previousYear(h));
    c.RetVlrUVT1 = h.payroll.LEERESSO_P("UVT", year, 1, 0);
    trace(c, h, " VerTope RetVlrUVT1 ", c.RetVlrUVT1, " SYF:ANO - 1 ", year);
    if (c.RetVlrUVT1 <= 0) {
        logDirect(h, "Tabla ESSO RetVlrUVT1 No encontrado , para el A\xD1O SYF:ANO - 1  ", year);
        VerTope(c, h);
    } else {
        splitCap(c, h);
    }
    trace(c, h, " RetTopeExn ", c.RetTopeExn, " RetVlrUVT ", c.RetVlrUVT, " RteBaseMes ",
          c.RteBaseMes, " Denom_2$ ", c.Denom_2, " Denom_4$ ", c.Denom_4);
}

}  // namespace

void VerPorcExc(CalcContext& c, host::Host& h) {
    c.Prf_TipExe = readParam(h, param::Prf_TipExe);
    c.wPrcExn = 0;
    c.wPrcExn11 = 0;
    // The default applies to the record held for the run; the file keeps its value.
    host::PrfRecord& prf = h.data.prf();
    if (prf.Exn_Sem <= 0) prf.Exn_Sem = 25;
    trace(c, h, "");
    trace(c, h, " VerPorcExc Prf:Exn_Sem ", prf.Exn_Sem, " Prf:TipExe ", c.Prf_TipExe);
    c.wPrcExn = prf.Exn_Sem / 100;
    if (c.PrfFechaCorte > 0) {
        // The earlier percentage is shown only; nothing uses it.
        c.wPrcExn12 = c.wPrcExn;
        c.PrfRetExcAnt = paramDiv100(readParam(h, param::RetExcAnt));
        c.wPrcExn11 = c.PrfRetExcAnt;
        trace(c, h, " VerPorcExc PrfRetExcAnt ", c.PrfRetExcAnt, " wPrcExn$ ", c.wPrcExn,
              " wPrcExn11$ ", c.wPrcExn11, " wPrcExn12$ ", c.wPrcExn12);
    }
}

void CalculaSalExc(CalcContext& c, host::Host& h) {
    const double base = c.FmtAmount15.value();
    c.SalExcento = base * c.wPrcExn;
    c.PrfTopeExn1 = 0;
    c.PrfTopeExn2 = 0;
    trace(c, h, " CalculaSalExc Exento ", c.SalExcento, " Base ", c.FmtAmount15, " % exento ",
          c.wPrcExn);
    c.RetTopeExn = paramTimes100(readParam(h, param::RetTopeExn));
    c.RetTopeExnUVT = paramNumber(readParam(h, param::RetTopeExnUVT));
    trace(c, h, " VerTope RetTopeExn ", c.RetTopeExn, " Base ", c.FmtAmount15, " SalExcento$ ",
          c.SalExcento, " PrfTopeExn1 ", c.PrfTopeExn1, " PrfTopeExn2 ", c.PrfTopeExn2);
    // Only a cap in UVT of the concept's own shows; the written one does not.
    if (c.RetTopeExnUVT > 0) trace(c, h, " VerTope RetTopeExnUVT ", c.RetTopeExnUVT);
    if (c.PrfFechaCorteE <= 0) {
        VerTope(c, h);
    } else {
        capWithCutOff(c, h);
    }
    if (base <= 0) return;
    if (c.RetTopeExn <= c.SalExcento) c.SalExcento = c.RetTopeExn;
    trace(c, h, " Fin CalculaSalExc Exento Total ", c.SalExcento, " Base Exento ", c.FmtAmount15,
          " tipo Tope : RetTpTopeExn ", c.RetTpTopeExn, " % exento ", c.wPrcExn);
}

void VerTope(CalcContext& c, host::Host& h) {
    if (c.RetTopeExn <= 0) c.RetTopeExn = capUvtPerMonth(c) * c.RetVlrUVT;
    trace(c, h, " RetTopeExn ", c.RetTopeExn, " RetVlrUVT ", c.RetVlrUVT, " RteBaseMes ",
          c.RteBaseMes, " Denom_2$ ", c.Denom_2, " Denom_4$ ", c.Denom_4);
    c.RetTopeExn = c.RetTopeExn * c.Denom_4;
    trace(c, h, " CONVERTIDO ANUAL PrfTopeExn ", c.RetTopeExn);
}

bool tookSplitCap(const CalcContext& c) { return c.PrfFechaCorteE > 0 && c.RetVlrUVT1 > 0; }

void FECHA_CORTE(CalcContext& c, host::Host& h) {
    c.DenomExc1 = 0;
    c.DenomExc2 = 0;
    trace(c, h, " FECHA_CORTE PrfFechaCorteE ", D6{double(c.PrfFechaCorteE)}, " F_I$ ", D6{c.F_I},
          " LOC:F_FIN ", D6{double(c.LOC_F_FIN)}, " Denom_4$ ", c.Denom_4);
    c.DIAS = static_cast<double>(days360(truncateWhole(c.F_I), c.PrfFechaCorteE));
    c.MesesExc1 = c.DIAS / 30;
    c.DenomExc1 = (c.MesesExc1 * c.Denom_4) / 12;
    if (c.DenomExc1 <= 0) c.DenomExc1 = 0;
    c.DenomExc2 = c.Denom_4 - c.DenomExc1;
    trace(c, h, " MesesExc1$ ", c.MesesExc1, " DIAS$ ", c.DIAS, " PrfFechaCorteE ",
          D6{double(c.PrfFechaCorteE)}, " F_I$ ", D6{c.F_I}, " Denom_4$ ", c.Denom_4,
          " DenomExc1$ ", c.DenomExc1, " DenomExc2$ ", c.DenomExc2);
}

}  // namespace kolt3
