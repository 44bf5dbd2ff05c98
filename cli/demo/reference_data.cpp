#include "cli/demo/reference_data.h"

#include "base/dates.h"

namespace kolt3::cli::demo {

std::int32_t day(int year, int month, int dayOfMonth) {
    return static_cast<std::int32_t>(dayNumber(year, month, dayOfMonth));
}

std::int32_t day(CivilDay d) { return day(d.year, d.month, d.day); }

std::int32_t lastDayOfMonth(int year, int month) { return day(year, month + 1, 1) - 1; }

std::int32_t historyEnd() { return day(2026, 6, 30); }

std::int32_t raiseDay() { return day(2026, 1, 1); }

Money share(Money amount, Money num, Money den) { return (amount * num + den / 2) / den; }

std::vector<RunParameter> runParameters() {
    const std::string cut = std::to_string(day(kCutOff));
    const std::string first = std::to_string(day(kPeriodFirst));
    const std::string last = std::to_string(day(kPeriodLast));
    return {
        // run level
        {"RetDebug", "0"}, {"RetDebugEmp", ""}, {"RetSemBas", "BASE"}, {"RetSemPen", "PENS"},
        {"RetSemPm1Ps1", "I"}, {"RetSemPm1Ps2", "N"}, {"RetSemPm1Ps3", "A"}, {"RetSemDenB", "13"},
        {"RetDen1Prop", "P"}, {"RetSemDenP", "12"}, {"RetSemDenS", "12"}, {"RetAgTik", "BONO"},
        {"RetAgrupa_2", ""}, {"RetAgrupa_Int", "INTC"}, {"RetSemDenD", "13"},
        // per employee
        {"RetSinActEMP", "N"}, {"RetSemPm1Ps4", "A"}, {"RettopProc1", "360"}, {"PRf:NPAG", "N"},
        {"RetAgrupa_Otr", "OTRI"}, {"RetTipAu", "M"}, {"RteAgrup_Cpt_Au", "AUSE"}, {"RetFechaCorte", cut},
        {"RetSinDivDen", "N"}, {"RteBaseMes", "S"}, {"RetVlrUVT", "52374"}, {"RteTopDias", "0"},
        {"Prf:TipCld", "C"}, {"TopDed", ""}, {"PRF:Vrb_Dep", "3"}, {"PrfFechaCorteE", cut},
        // bonus deduction: 41 UVT a month for salaries up to 310 UVT
        {"RetTipDivTik", "1"}, {"RetDivTik", "0"}, {"RetAgBaseTik", "BSAL"}, {"RetFactPres", "S"},
        {"RetSalTopeBas", "UVT"}, {"RetNSalTopeBas", "310"}, {"RetTopTik", "0"}, {"RetSalTopeTik", "UVT"},
        {"RetNSalTopeTik", "41"},
        // exempt income
        {"Prf:TipExe", "RENTA EXENTA"}, {"RetExcAnt", "25"}, {"RetTopeExn", "0"},
        // mandatory deductions
        {"RetTopeDedObl", "S"},
        // health
        {"PrfAgr_Ded_Sl", "SALU"}, {"PrfAgrup_Cpt_Sl", "SALU"}, {"Prf:VaribSldObl", "SALUD_OBLIGATORIA"},
        {"Prf:Fechaini", first}, {"Prf:Fechafin", last}, {"Prf:NoVerAnt", "N"}, {"Prf:SldVlrCero", "N"},
        {"Prf:VerPerAct", "N"}, {"Prf:FechafinN", last},
        // declared deductions: the legal caps by default
        {"RetAgrupBaseViv", "VIVI"}, {"RetTopViv", "0"}, {"TopSalud", "0"}, {"TopDepend", "0"},
        {"PorcDep", "10"}, {"Ret:DenDep", "DV"},
    };
}

}  // namespace kolt3::cli::demo
