/*
 * Holds the one table that describes the listing's columns and turns a listed value into its
 * position, either in a line of the text file or in the detail band of the printed report. The
 * order of the rows is the order of the columns, so moving a row moves the column in both places.
 * Both lookups walk the rows they are given and keep no state. The run recorder uses the positions
 * to pick the procedure, percentage and bases out of a line it has split or a band it was handed.
 */
#include "host/listing_columns.h"

namespace kolt3::host {

namespace {
using V = ListedValue;
using K = ListedKind;
}  // namespace

// Windows-1252 texts of the report: "á" is \xE1, "ó" \xF3; the run page's
// texts are UTF-8.
const std::array<ListingColumn, 21> kListingColumns = {{
    {V::Employee, K::Text, "EMP:EMPLEADO", "EMPLEADO", nullptr, nullptr, 1, "Empleado", "@S12", 460,
     Align::Left, "Empleado", 't'},
    {V::Name, K::Text, "LOC:APENMB", "NOMBRE", nullptr, nullptr, 1, "Apellidos         Nombre",
     "@S30", 1420, Align::Left, "Nombre", 't'},
    {V::ProcedureBefore, K::Text, "LOC:PROCEDIMTO", "PTO ANTERIOR", nullptr, "Procedimiento", 2,
     "Ant.", "@S1", 280, Align::Center, "Proc. ant.", 't'},
    {V::ProcedureListed, K::Text, "LOC:PROCEDIMTO2", "PTO ACTUAL", nullptr, nullptr, 1, "Act.",
     "@S1", 280, Align::Center, "Proc. act.", 't'},
    {V::PercentageBefore, K::Amount, "RPT:RFTE_ANT", "PORC ANTERIOR", "@N5.2", "Porcentaje", 2,
     "Ant.", "@N5.2", 300, Align::Right, "% ant.", 'p'},
    {V::PercentageListed, K::Amount, "RPT:RFTE_ACT", "PORC ACTUAL", "@N5.2", nullptr, 1, "Act.",
     "@N5.2", 300, Align::Right, "% act.", 'p'},
    {V::Earned, K::Amount, "RPT:SALARIO", "BASE TOTAL DEV", "@N13", nullptr, 1, "Devengados",
     "@N15", 555, Align::Right, "Base total dev.", '$'},
    {V::OtherIncome, K::Amount, "RPT:OTROS_ING", "OTROS ING SAL", "@N13", "Cesantias e", 1,
     "Intereses", "@N13", 540, Align::Right, "Otros ing. sal.", '$'},
    {V::Pensions, K::Amount, "RPT:DED_OBL", "TOTAL PENS Y AFC", "@N12", "Ded. Pensiones", 1,
     "y AFC", "@N15", 555, Align::Right, "Total pens. y AFC", '$'},
    {V::Housing, K::Amount, "RPT:VAR_VIV", "DED. VIVIENDA", "@N10", "Variables y/o Deducciones", 4,
     "Vivienda", "@N12", 500, Align::Right, "Ded. vivienda", '$'},
    {V::HealthPlan, K::Amount, "RPT:VAR_SAL", "DED. SALUD", "@N10", nullptr, 1, "Salud Prep",
     "@N12", 500, Align::Right, "Ded. salud", '$'},
    {V::Dependants, K::Amount, "RPT:VAR_DEP", "DED. DEPEND", "@N10", nullptr, 1, "Dependiente",
     "@N12", 500, Align::Right, "Ded. depend.", '$'},
    {V::HealthBase, K::Amount, "RPT:BASESAL", "BASE SALUD", "@N12", nullptr, 1, "Salud", "@N13",
     540, Align::Right, "Base salud", '$'},
    {V::ExemptIncome, K::Amount, "RPT:OTROS_ING", "RENTA EXCENTAS", "@N13", "Rentas", 1, "Excenta",
     "@N13", 540, Align::Right, "Rentas exentas", '$'},
    {V::BaseBeforeExempt, K::Amount, "RPT:BASE_GRAVA", "BASE ", "@N15.2", nullptr, 1, "Base ",
     "@N15", 555, Align::Right, "Base", '$'},
    {V::ExemptSalary, K::Amount, "RPT:SLR_EXN", "SAL EXCENTO", "@N15", "Salario", 1, "Excento",
     "@N12", 500, Align::Right, "Sal. exento", '$'},
    {V::TaxableBase, K::Amount, "RPT:BASE_GRAV", "BASE GRAVABLE", "@N15.2", "Base ", 1, "Gravable",
     "@N15", 555, Align::Right, "Base gravable", '$'},
    {V::MonthlyBase, K::Amount, "RPT:BASE_GRAVM", "BASE MES", "@N15.2", "Base", 1, "Mes", "@N13",
     540, Align::Right, "Base mes", '$'},
    {V::BaseUvt, K::Amount, "RPT:BASE", "BASE UVT", "@N15.2", "Base", 1, "UVT", "@N9.2B", 400,
     Align::Right, "Base UVT", 'u'},
    {V::SeniorityDate, K::Date, "EMP:F_ANTIGUEDAD", "FCHA ANTIGUEDAD", nullptr, "Fecha", 1,
     "Antiguedad", "@D6.", 430, Align::Right, "Fecha antigüedad", 'f'},
    {V::Divisor, K::Amount, "FmtDenom_1", "DIV DEV", "@N5.2", nullptr, 1, nullptr, nullptr, 0,
     Align::Right, "Div. dev.", 'n'},
}};

// Searches by value, not by enumerator number, so a caller may pass a table with fewer columns or
// another order. In the default table MonthlyBase is found at 17 and Divisor at 20.
std::optional<std::size_t> lineIndex(ListedValue value, std::span<const ListingColumn> columns) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].value == value) return i;
    }
    // A position found says only where the column belongs: a line cut at its width can be shorter,
    // so the caller still compares the position with the number of columns it has.
    return std::nullopt;
}

// Counts only printed columns. In the default table the sole unprinted one, Divisor, comes last,
// so the other values get the same position as in the line; an unprinted column placed earlier
// would lower those after it by one.
std::optional<std::size_t> detailIndex(ListedValue value, std::span<const ListingColumn> columns) {
    std::size_t printed = 0;
    for (const ListingColumn& column : columns) {
        // This test comes before the comparison so that an unprinted value ends with no position,
        // instead of taking that of the next printed column.
        if (column.reportPicture == nullptr) continue;
        if (column.value == value) return printed;
        ++printed;
    }
    return std::nullopt;
}

}  // namespace kolt3::host
