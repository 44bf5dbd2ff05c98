/*
 * Supplies the demo's dates, rounding and run parameters. Dates are handled as whole day numbers,
 * so that they can be subtracted and compared as integers. The two parameter lists are built from
 * one base: the second starts as a copy of the first and replaces a few values by name, so a
 * change to the base reaches both unless it is overridden.
 */
#include "cli/demo/reference_data.h"

#include "base/dates.h"
#include "context/parameter_names.h"

namespace kolt3::cli::demo {

std::int32_t day(int year, int month, int dayOfMonth) {
    return static_cast<std::int32_t>(dayNumber(year, month, dayOfMonth));
}

std::int32_t day(CivilDay d) { return day(d.year, d.month, d.day); }

// Steps back one day from the first of the following month, so month lengths and leap years need
// no table here: for June 2026 it is 1 July less one day, 30 June.
std::int32_t lastDayOfMonth(int year, int month) { return day(year, month + 1, 1) - 1; }

std::int32_t historyEnd() { return day(2026, 6, 30); }

std::int32_t raiseDay() { return day(2026, 1, 1); }

// Adding half of den before the truncating division does the rounding: share(8, 1, 3) is (8 + 1) /
// 3 = 3, and share(7, 1, 3) is (7 + 1) / 3 = 2. den must not be zero, and amount * num must fit in
// 64 bits because the product is formed first.
Money share(Money amount, Money num, Money den) { return (amount * num + den / 2) / den; }

std::vector<RunParameter> runParameters() {
    // Dates go into the parameters as day numbers in decimal text, not as ISO dates. The cut-off
    // is used for two parameters and the period's last day for two, so each pair stays equal.
    const std::string cut = std::to_string(day(kCutOff));
    const std::string first = std::to_string(day(kPeriodFirst));
    const std::string last = std::to_string(day(kPeriodLast));
    return {
        // run level
        {param::RetDebug, "0"},
        {param::RetDebugEmp, ""},
        {param::RetSemBas, "BASE"},
        {param::RetSemPen, "PENS"},
        {param::RetSemPm1Ps1, "I"},
        {param::RetSemPm1Ps2, "N"},
        {param::RetSemPm1Ps3, "A"},
        {param::RetSemDenB, "13"},
        {param::RetDen1Prop, "P"},
        {param::RetSemDenP, "12"},
        {param::RetSemDenS, "12"},
        {param::RetAgTik, "BONO"},
        {param::RetAgrupa_2, ""},
        {param::RetAgrupa_Int, "INTC"},
        {param::RetSemDenD, "13"},
        // per employee
        {param::RetSinActEMP, "N"},
        {param::RetSemPm1Ps4, "A"},
        {param::RettopProc1, "360"},
        {param::PRf_NPAG, "N"},
        {param::RetAgrupa_Otr, "OTRI"},
        {param::RetTipAu, "M"},
        {param::RteAgrup_Cpt_Au, "AUSE"},
        {param::RetFechaCorte, cut},
        {param::RetSinDivDen, "N"},
        {param::RteBaseMes, "S"},
        {param::RetVlrUVT, "52374"},
        {param::RteTopDias, "0"},
        {param::Prf_TipCld, "C"},
        {param::TopDed, ""},
        {param::PRF_Vrb_Dep, "3"},
        {param::PrfFechaCorteE, cut},
        // bonus deduction: 41 UVT a month for salaries up to 310 UVT
        {param::RetTipDivTik, "1"},
        {param::RetDivTik, "0"},
        {param::RetAgBaseTik, "BSAL"},
        {param::RetFactPres, "S"},
        {param::RetSalTopeBas, "UVT"},
        {param::RetNSalTopeBas, "310"},
        {param::RetTopTik, "0"},
        {param::RetSalTopeTik, "UVT"},
        {param::RetNSalTopeTik, "41"},
        // exempt income
        {param::Prf_TipExe, "RENTA EXENTA"},
        {param::RetExcAnt, "25"},
        {param::RetTopeExn, "0"},
        {param::RetTopeExnUVT, "0"},
        // mandatory deductions
        {param::RetTopeDedObl, "S"},
        // health
        {param::PrfAgr_Ded_Sl, "SALU"},
        {param::PrfAgrup_Cpt_Sl, "SALU"},
        {param::Prf_VaribSldObl, "SALUD_OBLIGATORIA"},
        {param::Prf_Fechaini, first},
        {param::Prf_Fechafin, last},
        {param::Prf_NoVerAnt, "N"},
        {param::Prf_SldVlrCero, "N"},
        {param::Prf_VerPerAct, "N"},
        {param::Prf_FechafinN, last},
        // declared deductions: the legal caps by default
        {param::RetAgrupBaseViv, "VIVI"},
        {param::RetTopViv, "0"},
        {param::TopSalud, "0"},
        {param::TopDepend, "0"},
        {param::PorcDep, "10"},
        {param::Ret_DenDep, "DV"},
        // the overall limit: none, as the written rules have it
        {param::RetLimGlbPor, "0"},
        {param::RetLimGlbUVT, "0"},
        {param::RetLimGlbObl, "N"},
        {param::RetLimGlbOtr, "N"},
    };
}

std::vector<RunParameter> currentLawParameters() {
    std::vector<RunParameter> params = runParameters();
    // 790 and 1,340 UVT a year, one twelfth a month; the pension grouping
    // holds the voluntary AFC contributions, so it counts inside the limit.
    const RunParameter currentLaw[] = {
        {param::RetTopeExnUVT, "65.83"}, {param::RetLimGlbPor, "40"},
        {param::RetLimGlbUVT, "111.67"}, {param::RetLimGlbObl, "S"},
        {param::RetLimGlbOtr, "N"},
    };
    // Matches by name and changes only the value, so RetLimGlbPor goes from "0" to "40" in its old
    // place. A name that runParameters() does not list is passed over silently: add a new
    // parameter there before overriding it here.
    for (const RunParameter& law : currentLaw) {
        for (RunParameter& p : params)
            if (p.name == law.name) p.value = law.value;
    }
    return params;
}

}  // namespace kolt3::cli::demo
