/*
 * Finds the field behind a listed value and returns it as a text, an amount or a date, with the
 * other two members left empty or null. Nothing is formatted here: amounts and dates come back as
 * pointers into the context and the employee record, so both must outlive the result.
 */
#include "output/listed_values.h"

namespace kolt3 {

ListedField listedField(host::ListedValue value, const CalcContext& c, const host::EmpRecord& e) {
    using V = host::ListedValue;
    // The member filled here must match the kind the column table gives the value: detailValues
    // and employeeLine choose by kind and dereference amount or date directly. A new value
    // therefore needs its case here and a matching kind in the table.
    switch (value) {
        case V::Employee: return {e.EMPLEADO.str()};
        case V::Name: return {c.LOC_APENMB.str()};
        case V::ProcedureBefore: return {c.LOC_PROCEDIMTO.str()};
        case V::ProcedureListed: return {c.LOC_PROCEDIMTO2.str()};
        case V::PercentageBefore: return {{}, &c.RPT_RFTE_ANT};
        case V::PercentageListed: return {{}, &c.RPT_RFTE_ACT};
        case V::Earned: return {{}, &c.RPT_SALARIO};
        case V::OtherIncome: return {{}, &c.RPT_OTROS_ING};
        case V::Pensions: return {{}, &c.RPT_DED_OBL};
        case V::Housing: return {{}, &c.RPT_VAR_VIV};
        case V::HealthPlan: return {{}, &c.RPT_VAR_SAL};
        case V::Dependants: return {{}, &c.RPT_VAR_DEP};
        case V::HealthBase: return {{}, &c.RPT_BASESAL};
        case V::ExemptIncome: return {{}, &c.RPT_OTROS_ING};
        case V::BaseBeforeExempt: return {{}, &c.RPT_BASE_GRAVA};
        case V::ExemptSalary: return {{}, &c.RPT_SLR_EXN};
        case V::TaxableBase: return {{}, &c.RPT_BASE_GRAV};
        case V::MonthlyBase: return {{}, &c.RPT_BASE_GRAVM};
        case V::BaseUvt: return {{}, &c.RPT_BASE};
        case V::SeniorityDate: return {{}, nullptr, &e.F_ANTIGUEDAD};
        case V::Divisor: return {{}, &c.FmtDenom_1};
    }
    return {};
}

}  // namespace kolt3
