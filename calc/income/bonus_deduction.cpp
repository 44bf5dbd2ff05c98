#include "calc/income/bonus_deduction.h"

#include <string>

#include "base/text.h"
#include "calc/accumulate.h"
#include "calc/zero_divisor.h"
#include "context/parameter_names.h"
#include "context/parameter_reading.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

// A ceiling of `number` units: a minimum salary, a reported amount or UVT.
// An unknown unit gives no room at all.
double ceiling(const CalcContext& c, host::Host& h, std::string_view unit, double number) {
    const host::VsyRecord& vsy = h.data.vsy();
    if (sameTextNoCase(unit, "Convencional")) return vsy.SAL_MIN_CONV * number;
    if (sameTextNoCase(unit, "Legal")) return vsy.SAL_MIN_LEGA * number;
    if (sameTextNoCase(unit, "Empresa")) return vsy.SAL_MIN_EMPR * number;
    if (sameTextNoCase(unit, "Informado"))
        return c.RetTopTik > 0 ? c.RetTopTik * number : vsy.SAL_MIN_CONV * number;
    if (sameTextNoCase(unit, "UVT")) return c.RetVlrUVT * number;
    return 0.0;
}

// Option "2" divides by Denom_2; option "3" by the employee's configured
// health denominator, since Denom_3 is computed only later in the sequence
// and would still hold the previous employee's value; anything else by
// Denom_1.
double bonusDivisor(const CalcContext& c) {
    const std::string option = upper(c.RetTipDivTik.trimmed());
    if (option == "2") return c.Denom_2;
    if (option == "3") return c.PrfDenomina_3 > 0 ? c.PrfDenomina_3 : c.PrfDenomina_1;
    return c.Denom_1;
}

// The ceiling values shared by the traces of both ceilings.
template <class... P> void traceCeiling(const CalcContext& c, host::Host& h, const P&... head) {
    const host::VsyRecord& vsy = h.data.vsy();
    trace(c, h, head..., " Vsy:SAL_MIN_CONV ", vsy.SAL_MIN_CONV, " Vsy:SAL_MIN_LEGA ",
          vsy.SAL_MIN_LEGA, " Vsy:SAL_MIN_EMPR ", vsy.SAL_MIN_EMPR, " wBaseTIK$ ", c.wBaseTIK,
          " TopBase$ ", c.TopBase, " wDedTIK$ ", c.wDedTIK, " RetTopTik ", c.RetTopTik,
          " RetVlrUVT ", c.RetVlrUVT);
}

// The monthly bonus, or false when there is none (or the divisor is zero).
bool monthlyBonus(CalcContext& c, host::Host& h) {
    c.wDedTIK = accumulatePeriod(c, h, c.RetAgTik);
    trace(c, h, " Bono wDedTIK$  ", c.wDedTIK, " RetAgTik ", c.RetAgTik, " F_I$ ", D6{c.F_I},
          " LOC:F_FIN ", D6{double(c.LOC_F_FIN)});
    if (!(c.wDedTIK > 0)) {
        c.wDedTIK = 0;
        return false;
    }
    c.RetTipDivTik = readParam(h, param::RetTipDivTik);
    c.DivisorTiket = bonusDivisor(c);
    trace(c, h, " Bono wDedTIK$  ", c.wDedTIK, " DivisorTiket$ ", c.DivisorTiket, " RetTipDivTik ",
          c.RetTipDivTik, " Denom_1$ ", c.Denom_1, " Denom_2$ ", c.Denom_2, " Denom_3$ ",
          c.Denom_3);
    c.RetDivTik = paramReal(readParam(h, param::RetDivTik));
    if (c.RetDivTik > 0) c.DivisorTiket = c.RetDivTik;
    trace(c, h, " Bonos anual Tiket ", c.wDedTIK, " de Agrupacion ", c.RetAgTik, " entre el ",
          D6{c.F_I}, " y el ", D6{double(c.LOC_F_FIN)}, " RetDivTik ", c.RetDivTik);
    if (zeroDivisor(c, h, c.DivisorTiket, "DivisorTiket")) return false;
    c.wDedTIK = c.wDedTIK / c.DivisorTiket;
    trace(c, h, " Base Tiket ", c.wDedTIK, " divisor ", c.Denom_1, " RetDivTik ", c.RetDivTik,
          " DivisorTiket$ ", c.DivisorTiket);
    if (!(c.wDedTIK > 0)) {
        c.wDedTIK = 0;
        return false;
    }
    return true;
}

// The monthly salary base of the ceiling test, or false when there is no
// salary-base grouping (the bonus stays uncapped), no positive base (no
// deduction) or a zero divisor.
bool monthlySalaryBase(CalcContext& c, host::Host& h) {
    c.wBaseTIK = 0;
    c.RetAgBaseTik = readParam(h, param::RetAgBaseTik);
    trace(c, h, " Agrupacion base bonos RetAgBaseTik ", c.RetAgBaseTik);
    if (c.RetAgBaseTik.blank()) return false;
    c.RetFactPres = readParam(h, param::RetFactPres);
    if (c.RetFactPres.blank()) c.RetFactPres = "S";
    c.wBaseTIK = accumulatePeriod(c, h, c.RetAgBaseTik);
    trace(c, h, " Tope de los devengos wBaseTIK$ ", c.wBaseTIK, " de Agrupacion ", c.RetAgBaseTik,
          " entre el ", D6{c.F_I}, " y el ", D6{double(c.LOC_F_FIN)});
    INTEGRAL(c, h);
    if (zeroDivisor(c, h, c.DivisorTiket, "DivisorTiket")) return false;
    c.wBaseTIK = c.wBaseTIK / c.DivisorTiket;
    trace(c, h, " Tope de los devengos Mensual wBaseTIK$ ", c.wBaseTIK, " divisor ", c.Denom_1,
          " RetDivTik ", c.RetDivTik, " DivisorTiket$ ", c.DivisorTiket);
    if (!(c.wBaseTIK > 0)) {
        c.wDedTIK = 0;
        return false;
    }
    return true;
}

// The salary-base ceiling; false when the base is above it (no deduction).
bool withinSalaryCeiling(CalcContext& c, host::Host& h) {
    c.TopBase = 0;
    c.RetSalTopeBas = readParam(h, param::RetSalTopeBas, ParamKey::Concept0);
    if (c.RetSalTopeBas.blank()) c.RetSalTopeBas = "UVT";
    c.RetNSalTopeBas = paramReal(readParam(h, param::RetNSalTopeBas, ParamKey::TabC));
    if (!(c.RetNSalTopeBas > 0)) c.RetNSalTopeBas = 310.0;
    c.RetTopTik = paramDiv100(readParam(h, param::RetTopTik));
    c.TopBase = ceiling(c, h, c.RetSalTopeBas, c.RetNSalTopeBas);
    traceCeiling(c, h, " TopBase$ ", c.TopBase, " RetSalTopeBas ", c.RetSalTopeBas,
                 " RetNSalTopeBas ", c.RetNSalTopeBas);
    if (c.wBaseTIK > c.TopBase) {
        c.wDedTIK = 0;
        return false;
    }
    return true;
}

void capBonus(CalcContext& c, host::Host& h) {
    c.TopTik = 0;
    c.RetSalTopeTik = readParam(h, param::RetSalTopeTik, ParamKey::Concept0);
    if (c.RetSalTopeTik.blank()) c.RetSalTopeTik = "UVT";
    c.RetNSalTopeTik = paramReal(readParam(h, param::RetNSalTopeTik, ParamKey::TabC));
    if (!(c.RetNSalTopeTik > 0)) c.RetNSalTopeTik = 41.0;
    c.TopTik = ceiling(c, h, c.RetSalTopeTik, c.RetNSalTopeTik);
    traceCeiling(c, h, " TopTik$ ", c.TopTik, " RetSalTopeTik ", c.RetSalTopeTik,
                 " RetNSalTopeTik ", c.RetNSalTopeTik);
    if (c.wDedTIK > c.TopTik) c.wDedTIK = c.TopTik;
    trace(c, h, " wDedTIK$ ", c.wDedTIK, " TopTik$ ", c.TopTik);
}

}  // namespace

void calculaTIKE(CalcContext& c, host::Host& h) {
    c.wDedTIK = 0;
    trace(c, h, " calculaTIKE RetAgTik ", c.RetAgTik);
    if (c.RetAgTik.blank()) return;
    if (!monthlyBonus(c, h)) return;
    if (!monthlySalaryBase(c, h)) return;
    if (!withinSalaryCeiling(c, h)) return;
    capBonus(c, h);
}

void INTEGRAL(CalcContext& c, host::Host& h) {
    const host::EmpRecord& e = h.data.emp();
    const host::VsyRecord& vsy = h.data.vsy();
    trace(c, h, " INTEGRAL EMP:Rel_Laboral ", e.Rel_Laboral, " VSY:Rel_SalIn ", vsy.Rel_SalIn,
          "RetFactPres ", c.RetFactPres, " EMP:Fact_Prest ", e.Fact_Prest, " VSY:Porc_Sal_Int ",
          vsy.Porc_Sal_Int);
    // A blank integral-salary code marks no employee as integral.
    if (rtrim(vsy.Rel_SalIn).empty() || !sameText(e.Rel_Laboral, vsy.Rel_SalIn)) return;
    if (!sameText(c.RetFactPres, "S")) return;
    // Here the employee's own factor, when positive, always wins.
    c.PorcPrestacional = vsy.Porc_Sal_Int;
    if (e.Fact_Prest > 0) c.PorcPrestacional = e.Fact_Prest;
    if (c.PorcPrestacional > 0) {
        c.wBaseTIK = (1.0 - c.PorcPrestacional / 100.0) * c.wBaseTIK;
        trace(c, h, "      Tope de los devengos Integral wBaseTIK$ ", c.wBaseTIK,
              " Factor Prestacional ", c.PorcPrestacional / 100.0);
    }
}

}  // namespace kolt3
