/*
 * Holds a fixed table describing the policy's parameters and looks entries up by name. Each entry
 * joins a name constant from context/parameter_names.h with the text an undefined parameter
 * arrives as, the kind of value and a Spanish explanation for payroll staff. policyParameters
 * gives a read-only view of the whole table, and findParameter searches that same view, so a
 * listing and a lookup cannot disagree. Nothing here reads or changes a parameter's value. The
 * table is constant and lives as long as the program, so the views and pointers handed out stay
 * valid and callers own nothing.
 */
#include "policy/parameter_catalog.h"

#include <array>

#include "base/text.h"
#include "context/parameter_names.h"

namespace kolt3 {

namespace {

using K = ParamKind;

// The size is written out and must follow the rows. A row too many does not compile, but a row
// removed without lowering the 64 leaves a last entry whose name is a null pointer, which
// findParameter would then pass to the comparison. The second column is text whatever the kind: a
// Number or Date row also arrives as "No" when undefined, while the three rows with "AG" are
// groupings. Defaults and limits named in the meanings are only words for the reader. The 360 days
// of RettopProc1, for example, are applied in policy/employee_loop.cpp, so a change there needs
// the same change in this text.
constexpr std::array<ParameterInfo, 64> kParameters{{
    {param::RetDebug, "No", K::Number, "traza activa (1) o no (0)"},
    {param::RetDebugEmp, "No", K::Text,
     "código del único empleado a trazar; cualquier texto no vacío activa la traza del proceso"},
    {param::RetSemBas, "AG", K::Text, "agrupación de la base gravable"},
    {param::RetSemPen, "AG", K::Text, "agrupación de pensiones y AFC"},
    {param::RetSemPm1Ps1, "No", K::Text, "I = reducir la base del salario integral"},
    {param::RetSemPm1Ps2, "No", K::Text, "E = usar el factor prestacional del empleado"},
    {param::RetSemPm1Ps3, "No", K::Text, "A = revisar ausencias"},
    {param::RetSemDenB, "No", K::Number,
     "denominador 1 (base); 0 deja a todo empleado sin calcular"},
    {param::RetDen1Prop, "No", K::Text, "modo proporcional: P, PM, PC u otro"},
    {param::RetSemDenP, "No", K::Number, "denominador 2 (deducciones)"},
    {param::RetSemDenS, "No", K::Number, "denominador 3 (salud)"},
    {param::RetAgTik, "No", K::Text, "agrupación de bonos"},
    {param::RetAgrupa_2, "No", K::Text, "agrupación de la base 2"},
    {param::RetAgrupa_Int, "No", K::Text, "agrupación de intereses"},
    {param::RetSemDenD, "No", K::Number, "denominador 4 (tope de exentos)"},
    {param::RetSinActEMP, "No", K::Text,
     "S = no actualizar empleado ni variable; V = no actualizar empleado"},
    {param::RetSemPm1Ps4, "No", K::Text, "regla para procedimiento 1: S, C, N, A o E"},
    {param::RettopProc1, "No", K::Number, "días mínimos de la regla A (360 si 0)"},
    {param::PRf_NPAG, "No", K::Text, "S = no calcular"},
    {param::RetAgrupa_Otr, "No", K::Text, "agrupación de otros ingresos"},
    {param::RetTipAu, "No", K::Text, "tipo de ausencia (M si vacío)"},
    {param::RteAgrup_Cpt_Au, "AG", K::Text, "agrupación de conceptos de ausencia"},
    {param::RetFechaCorte, "No", K::Date, "fecha de corte del período"},
    {param::RetSinDivDen, "No", K::Text, "S = denominadores completos en ambos subperíodos"},
    {param::RteBaseMes, "No", K::Text, "opción de base mensual (solo en la traza)"},
    {param::RetVlrUVT, "No", K::Real,
     "valor de la UVT por empleado; 0 deja a todo empleado sin calcular"},
    {param::RteTopDias, "No", K::Number, "días mínimos en el período (0 = sin control)"},
    {param::Prf_TipCld, "No", K::Text, "J = calendario de 365 días"},
    {param::TopDed, "No", K::Real, "tope legal de deducciones en UVT (3800 si 0)"},
    {param::PRF_Vrb_Dep, "No", K::Number, "variable del trabajador de dependientes"},
    {param::PrfFechaCorteE, "No", K::Date, "fecha de corte de exentos"},
    {param::RetTipDivTik, "No", K::Text, "divisor de bonos: 2, 3 u otro"},
    {param::RetDivTik, "No", K::Real, "divisor fijo de bonos"},
    {param::RetAgBaseTik, "No", K::Text, "agrupación de la base salarial de bonos"},
    {param::RetFactPres, "No", K::Text, "S = reducir la base de bonos del salario integral"},
    {param::RetSalTopeBas, "No", K::Text, "unidad del tope de base de bonos"},
    {param::RetNSalTopeBas, "No", K::Real, "número de unidades del tope de base (310 si 0)"},
    {param::RetTopTik, "No", K::Real, "valor informado de los topes (dividido por 100)"},
    {param::RetSalTopeTik, "No", K::Text, "unidad del tope de bonos"},
    {param::RetNSalTopeTik, "No", K::Real, "número de unidades del tope de bonos (41 si 0)"},
    {param::Prf_TipExe, "No", K::Text, "tipo de exento (solo en la traza)"},
    {param::RetExcAnt, "No", K::Real, "porcentaje exento anterior (solo en la traza)"},
    {param::RetTopeExn, "No", K::Real,
     "tope de exentos por mes (x100); si 0, RetTopeExnUVT o 240 UVT"},
    {param::RetTopeExnUVT, "No", K::Real,
     "tope de exentos en UVT por mes en lugar de 240 (0 = 240; ley 2277: 65.83)"},
    {param::RetTopeDedObl, "No", K::Text, "S = tope porcentual de deducciones obligatorias"},
    {param::PrfAgr_Ded_Sl, "No", K::Text, "agrupación de salud revisada"},
    {param::PrfAgrup_Cpt_Sl, "No", K::Text, "agrupación de salud obligatoria"},
    {param::Prf_VaribSldObl, "No", K::Text, "variable del empleado para la salud mensual"},
    {param::Prf_Fechaini, "No", K::Date, "inicio de la ventana de salud"},
    {param::Prf_Fechafin, "No", K::Date, "fin de la ventana de salud"},
    {param::Prf_NoVerAnt, "No", K::Text, "S = ajuste restringido por antigüedad"},
    {param::Prf_SldVlrCero, "No", K::Text, "S = continuar con salud en cero"},
    {param::Prf_VerPerAct, "No", K::Text, "S = fin de ventana alterno para ingresos tardíos"},
    {param::Prf_FechafinN, "No", K::Date, "fin alterno de la ventana de salud"},
    {param::RetAgrupBaseViv, "No", K::Text, "agrupación de intereses de vivienda"},
    {param::RetTopViv, "No", K::Real, "tope mensual de vivienda en pesos (100 UVT si 0)"},
    {param::TopSalud, "No", K::Real, "tope de salud prepagada en UVT"},
    {param::TopDepend, "No", K::Real, "tope de dependientes en UVT"},
    {param::PorcDep, "No", K::Real, "porcentaje de dependientes (10 si 0)"},
    {param::Ret_DenDep, "No", K::Text, "opción de dependientes (solo en la traza)"},
    {param::RetLimGlbPor, "No", K::Real,
     "límite global de exentos y deducciones, % del ingreso neto (0 = sin límite; ley 2277: 40)"},
    {param::RetLimGlbUVT, "No", K::Real,
     "límite global de exentos y deducciones en UVT por mes (0 = sin límite; ley 2277: 111.67)"},
    {param::RetLimGlbObl, "No", K::Text,
     "S = las deducciones de pensiones y AFC cuentan dentro del límite global"},
    {param::RetLimGlbOtr, "No", K::Text,
     "S = los otros ingresos (rentas exentas) cuentan dentro del límite global"},
}};

}  // namespace

// The span refers to the table itself, without a copy, and keeps the order of the rows; moving a
// row therefore moves it for every caller that walks the span.
std::span<const ParameterInfo> policyParameters() { return kParameters; }

// The pointer leads into the table, so it needs no release and can be kept. Since case is ignored,
// "rettopproc1" finds the row of RettopProc1, and the caller can take the exact spelling from the
// name field of the result.
const ParameterInfo* findParameter(std::string_view name) {
    // The loop variable has to stay a reference: with a copy, the address returned below would
    // point to a local that is gone after the return. The first match wins, so of two names
    // differing only in case the later row could never be found.
    for (const ParameterInfo& p : policyParameters()) {
        if (sameTextNoCase(p.name, name)) return &p;
    }
    // An unknown name is an ordinary result, not an error, so callers must test for null before
    // using the entry.
    return nullptr;
}

}  // namespace kolt3
