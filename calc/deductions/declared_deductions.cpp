/*
 * Works out the health, housing and dependants deductions an employee declares, and leaves them in
 * DedSld, DedViv and DedDep of the shared context. VAR_TRAB starts a branch for each variable
 * number above zero; the branch reads the declared value, scales or replaces it, and holds it to a
 * cap taken from a parameter or a default. The denominators, RetVlrUVT and LOC_ING_BRUT must be
 * set beforehand, as they are only read here.
 */
#include "calc/deductions/declared_deductions.h"

#include <cstdint>

#include "calc/accumulate.h"
#include "calc/zero_divisor.h"
#include "context/parameter_names.h"
#include "context/parameter_reading.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

// LEERVRBTRB takes the variable number as one byte.
double declaredValue(host::Host& h, std::int16_t number) {
    // The cast keeps the low eight bits, so numbers up to 255 pass unchanged.
    return h.payroll.LEERVRBTRB(static_cast<std::uint8_t>(number));
}

}  // namespace

// A branch whose number is zero or less is skipped and leaves its deduction as it was in the
// context. The dependants number comes from the context, the other two from the record.
void VAR_TRAB(CalcContext& c, host::Host& h) {
    const host::PrfRecord& prf = h.data.prf();
    trace(c, h, "");
    trace(c, h, " VAR_TRAB PRF:Vrb_Sld ", prf.Vrb_Sld, " PRF:N_Var_Trab ", prf.N_Var_Trab,
          " PRF:Vrb_Dep ", c.PRF_Vrb_Dep);
    if (prf.Vrb_Sld > 0) VARIABLE_SALUD(c, h);
    if (prf.N_Var_Trab > 0) {
        VARIABLE_VIVIENDA(c, h);
        // An error in the housing branch ends the sequence, so DedDep is not worked out.
        if (c.ERR > 0) return;
    }
    if (c.PRF_Vrb_Dep > 0) VARIABLE_DEPENDIENTES(c, h);
}

void VARIABLE_SALUD(CalcContext& c, host::Host& h) {
    const std::int16_t number = h.data.prf().Vrb_Sld;
    c.DedSld = declaredValue(h, number);
    trace(c, h, " VARIABLE SALUD ", number, " VALOR ", c.DedSld);
    // A value of zero or less stays as the deduction.
    if (!(c.DedSld > 0)) return;
    // Scaled before the cap is applied, because the cap covers the same whole period: 200,000 with
    // Denom_2 at 2 becomes 400,000.
    c.DedSld = c.DedSld * c.Denom_2;
    trace(c, h, " NUEVA VARIABLE SALUD ", number, " VALOR ", c.DedSld, " DENOM_2$ ", c.Denom_2);
    TOPE_SALUD(c, h);
}

void TOPE_SALUD(CalcContext& c, host::Host& h) {
    trace(c, h, " TOPE SALUD, DedSld$ ", c.DedSld);
    if (!(c.DedSld > 0)) return;
    // A configured cap is in UVT for the whole period; the default grows
    // with the months of Denom_2.
    c.TopSalud = paramReal(readParam(h, param::TopSalud, ParamKey::TabC));
    // With Denom_2 at 2 the default is 32 UVT; at 50,000 a UVT that makes a cap of 1,600,000.
    if (!(c.TopSalud > 0)) c.TopSalud = c.Denom_2 * 16.0;
    trace(c, h, " Nuevo TopSalud ", c.TopSalud, " DENOM_2$ ", c.Denom_2);
    traceDirect(c, h, "     Variable de Salud  ", c.DedSld, " TopSalud ", c.TopSalud);
    // From here TopSalud is money, no longer UVT. It is read afresh on each call, so calling again
    // does not multiply it twice.
    c.TopSalud = c.TopSalud * c.RetVlrUVT;
    traceDirect(c, h, "     Variable de Salud  ", c.DedSld, " TopSalud ", c.TopSalud, " valor uvt ",
                c.RetVlrUVT);
    // A cap that comes out at zero, as with a RetVlrUVT of zero, limits nothing.
    if (c.TopSalud > 0 && c.TopSalud < c.DedSld) {
        c.DedSld = c.TopSalud;
        traceDirect(c, h, "     Variable de Salud despues de Tope ", c.DedSld, " TopSalud ",
                    c.TopSalud);
    }
}

void VARIABLE_VIVIENDA(CalcContext& c, host::Host& h) {
    const std::int16_t number = h.data.prf().N_Var_Trab;
    c.DedViv = declaredValue(h, number);
    trace(c, h, " VARIABLE VIVIENDA ", number, " VALOR ", c.DedViv, " Denom_1$ ", c.Denom_1);
    if (!(c.DedViv > 0)) return;
    BASE_VIVIENDA(c, h);
    if (c.ERR > 0) return;
    // Here the cap comes before the scaling, the reverse of health, because both sides are
    // monthly: 6,000,000 under a cap of 5,000,000 with Denom_2 at 2 ends as 10,000,000.
    TOPE_VIVIENDA(c, h);
    c.DedViv = c.DedViv * c.Denom_2;
    trace(c, h, " NUEVA VARIABLE VIVIENDA ", c.DedViv, " Denom_2$ ", c.Denom_2);
    trace(c, h, " Deducible Vivienda ", c.DedViv);
}

// Runs only when the declared value is positive, so the accumulated amount can replace a
// declaration but not stand in for a missing one. A blank grouping, or a sum that is not positive,
// keeps the declared value.
void BASE_VIVIENDA(CalcContext& c, host::Host& h) {
    c.RetAgrupBaseViv = readParam(h, param::RetAgrupBaseViv);
    if (c.RetAgrupBaseViv.blank()) return;
    c.wVivieda = accumulatePeriod(c, h, c.RetAgrupBaseViv);
    // The accumulated monthly average replaces the declared value.
    if (!(c.wVivieda > 0)) return;
    if (zeroDivisor(c, h, c.Denom_1, "Denom_1")) return;
    // 12,000,000 accumulated with Denom_1 at 12 gives a monthly 1,000,000.
    c.DedViv = c.wVivieda / c.Denom_1;
    trace(c, h, " Buscar Base de Vivienda por Agrupacion ", c.RetAgrupBaseViv, " wVivieda$ ",
          c.wVivieda, " DedViv$ ", c.DedViv, " Denom_1$ ", c.Denom_1);
}

void TOPE_VIVIENDA(CalcContext& c, host::Host& h) {
    if (!(c.DedViv > 0)) return;
    // The cap is monthly money: a configured value is not multiplied by the
    // UVT value.
    c.PrfTopViv = paramReal(readParam(h, param::RetTopViv));
    // The default is 100 UVT in money: 5,000,000 at 50,000 a UVT.
    if (!(c.PrfTopViv > 0)) c.PrfTopViv = c.RetVlrUVT * 100.0;
    trace(c, h, " TOPE DE VIVIENDA, DedViv$ ", c.DedViv, " PrfTopViv ", c.PrfTopViv);
    if (c.PrfTopViv < c.DedViv) {
        c.DedViv = c.PrfTopViv;
        trace(c, h, " DESPUES DE VERIFICAR TOPE DE VIVIENDA, DedViv$ ", c.DedViv, " RetTopViv ",
              c.PrfTopViv);
    }
}

void VARIABLE_DEPENDIENTES(CalcContext& c, host::Host& h) {
    c.DedDep = declaredValue(h, c.PRF_Vrb_Dep);
    traceDirect(c, h, " VARIABLE DEPENDIENTES ", c.PRF_Vrb_Dep, " Valor ", c.DedDep);
    // A positive value only marks that there are dependants.
    if (!(c.DedDep > 0)) return;
    c.TopDepend = paramReal(readParam(h, param::TopDepend, ParamKey::TabC));
    c.PorcDep = paramDiv100(readParam(h, param::PorcDep, ParamKey::TabC));
    c.Ret_DenDep = readParam(h, param::Ret_DenDep, ParamKey::TabC);
    traceDirect(c, h, " RteBaseMes ", c.RteBaseMes, " TopDepend ", c.TopDepend, " DENOM_4$ ",
                c.Denom_4);
    // The default is in UVT and grows with Denom_2: 32 for one, 64 for two. It becomes money only
    // further down.
    if (!(c.TopDepend > 0)) c.TopDepend = c.Denom_2 * 32.0;
    trace(c, h, " Nuevo TopDepend ", c.TopDepend, " DENOM_2$ ", c.Denom_2);
    // PorcDep multiplies income directly, so the default of ten per cent is written as a fraction.
    if (!(c.PorcDep > 0)) c.PorcDep = 0.1;
    if (c.Ret_DenDep.blank()) c.Ret_DenDep = "DV";
    traceDirect(c, h, "    Total de Ingresos Brutos  ", c.LOC_ING_BRUT, " DENOM_1$ ", c.Denom_1,
                " DENOM_2$ ", c.Denom_2, " DENOM_3$ ", c.Denom_3, " DENOM_4$ ", c.Denom_4,
                " Ret:DenDep ", c.Ret_DenDep);
    // The declared amount is overwritten: income of 30,000,000 at 0.1 gives 3,000,000, which a cap
    // of 32 UVT at 50,000 then cuts to 1,600,000.
    c.DedDep = c.LOC_ING_BRUT * c.PorcDep;
    traceDirect(c, h, "    Variable de Dependientes  ", c.DedDep, " TopDepend ", c.TopDepend,
                " Ingresos brutos ", c.LOC_ING_BRUT, " PorcDep ", c.PorcDep);
    c.TopDepend = c.TopDepend * c.RetVlrUVT;
    traceDirect(c, h, "    Variable de Dependientes  ", c.DedDep, " TopDepend ", c.TopDepend,
                " valor uvt ", c.RetVlrUVT);
    if (c.TopDepend > 0 && c.TopDepend < c.DedDep) {
        c.DedDep = c.TopDepend;
        traceDirect(c, h, "    Variable de Dependientes Final despues de Tope ", c.DedDep,
                    " TopDepend ", c.TopDepend);
    }
}

}  // namespace kolt3
