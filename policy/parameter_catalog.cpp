#include "policy/parameter_catalog.h"

#include <array>

#include "base/text.h"

namespace kolt3 {

namespace {

using K = ParamKind;

constexpr std::array<ParameterInfo, 59> kParameters{{
    {"RetDebug", "No", K::Number, "traza activa (1) o no (0)"},
    {"RetDebugEmp", "No", K::Text, "código del único empleado a trazar; cualquier texto no vacío activa la traza del proceso"},
    {"RetSemBas", "AG", K::Text, "agrupación de la base gravable"},
    {"RetSemPen", "AG", K::Text, "agrupación de pensiones y AFC"},
    {"RetSemPm1Ps1", "No", K::Text, "I = reducir la base del salario integral"},
    {"RetSemPm1Ps2", "No", K::Text, "E = usar el factor prestacional del empleado"},
    {"RetSemPm1Ps3", "No", K::Text, "A = revisar ausencias"},
    {"RetSemDenB", "No", K::Number, "denominador 1 (base); 0 deja a todo empleado sin calcular"},
    {"RetDen1Prop", "No", K::Text, "modo proporcional: P, PM, PC u otro"},
    {"RetSemDenP", "No", K::Number, "denominador 2 (deducciones)"},
    {"RetSemDenS", "No", K::Number, "denominador 3 (salud)"},
    {"RetAgTik", "No", K::Text, "agrupación de bonos"},
    {"RetAgrupa_2", "No", K::Text, "agrupación de la base 2"},
    {"RetAgrupa_Int", "No", K::Text, "agrupación de intereses"},
    {"RetSemDenD", "No", K::Number, "denominador 4 (tope de exentos)"},
    {"RetSinActEMP", "No", K::Text, "S = no actualizar empleado ni variable; V = no actualizar empleado"},
    {"RetSemPm1Ps4", "No", K::Text, "regla para procedimiento 1: S, C, N, A o E"},
    {"RettopProc1", "No", K::Number, "días mínimos de la regla A (360 si 0)"},
    {"PRf:NPAG", "No", K::Text, "S = no calcular"},
    {"RetAgrupa_Otr", "No", K::Text, "agrupación de otros ingresos"},
    {"RetTipAu", "No", K::Text, "tipo de ausencia (M si vacío)"},
    {"RteAgrup_Cpt_Au", "AG", K::Text, "agrupación de conceptos de ausencia"},
    {"RetFechaCorte", "No", K::Date, "fecha de corte del período"},
    {"RetSinDivDen", "No", K::Text, "S = denominadores completos en ambos subperíodos"},
    {"RteBaseMes", "No", K::Text, "opción de base mensual (solo en la traza)"},
    {"RetVlrUVT", "No", K::Real, "valor de la UVT por empleado; 0 deja a todo empleado sin calcular"},
    {"RteTopDias", "No", K::Number, "días mínimos en el período (0 = sin control)"},
    {"Prf:TipCld", "No", K::Text, "J = calendario de 365 días"},
    {"TopDed", "No", K::Real, "tope legal de deducciones en UVT (3800 si 0)"},
    {"PRF:Vrb_Dep", "No", K::Number, "variable del trabajador de dependientes"},
    {"PrfFechaCorteE", "No", K::Date, "fecha de corte de exentos"},
    {"RetTipDivTik", "No", K::Text, "divisor de bonos: 2, 3 u otro"},
    {"RetDivTik", "No", K::Real, "divisor fijo de bonos"},
    {"RetAgBaseTik", "No", K::Text, "agrupación de la base salarial de bonos"},
    {"RetFactPres", "No", K::Text, "S = reducir la base de bonos del salario integral"},
    {"RetSalTopeBas", "No", K::Text, "unidad del tope de base de bonos"},
    {"RetNSalTopeBas", "No", K::Real, "número de unidades del tope de base (310 si 0)"},
    {"RetTopTik", "No", K::Real, "valor informado de los topes (dividido por 100)"},
    {"RetSalTopeTik", "No", K::Text, "unidad del tope de bonos"},
    {"RetNSalTopeTik", "No", K::Real, "número de unidades del tope de bonos (41 si 0)"},
    {"Prf:TipExe", "No", K::Text, "tipo de exento (solo en la traza)"},
    {"RetExcAnt", "No", K::Real, "porcentaje exento anterior (solo en la traza)"},
    {"RetTopeExn", "No", K::Real, "tope de exentos por mes (x100); 240 UVT si 0"},
    {"RetTopeDedObl", "No", K::Text, "S = tope porcentual de deducciones obligatorias"},
    {"PrfAgr_Ded_Sl", "No", K::Text, "agrupación de salud revisada"},
    {"PrfAgrup_Cpt_Sl", "No", K::Text, "agrupación de salud obligatoria"},
    {"Prf:VaribSldObl", "No", K::Text, "variable del empleado para la salud mensual"},
    {"Prf:Fechaini", "No", K::Date, "inicio de la ventana de salud"},
    {"Prf:Fechafin", "No", K::Date, "fin de la ventana de salud"},
    {"Prf:NoVerAnt", "No", K::Text, "S = ajuste restringido por antigüedad"},
    {"Prf:SldVlrCero", "No", K::Text, "S = continuar con salud en cero"},
    {"Prf:VerPerAct", "No", K::Text, "S = fin de ventana alterno para ingresos tardíos"},
    {"Prf:FechafinN", "No", K::Date, "fin alterno de la ventana de salud"},
    {"RetAgrupBaseViv", "No", K::Text, "agrupación de intereses de vivienda"},
    {"RetTopViv", "No", K::Real, "tope mensual de vivienda en pesos (100 UVT si 0)"},
    {"TopSalud", "No", K::Real, "tope de salud prepagada en UVT"},
    {"TopDepend", "No", K::Real, "tope de dependientes en UVT"},
    {"PorcDep", "No", K::Real, "porcentaje de dependientes (10 si 0)"},
    {"Ret:DenDep", "No", K::Text, "opción de dependientes (solo en la traza)"},
}};

}  // namespace

std::span<const ParameterInfo> policyParameters() {
    return kParameters;
}

const ParameterInfo* findParameter(std::string_view name) {
    for (const ParameterInfo& p : policyParameters()) {
        if (sameTextNoCase(p.name, name)) return &p;
    }
    return nullptr;
}

}  // namespace kolt3
