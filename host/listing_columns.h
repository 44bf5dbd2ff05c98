// The listing's columns, described once: the text file's header line and
// pictures, the printed report's headings, widths and pictures, the run
// page's headings and how it shows each column, and which listed value
// each column carries. The text file, the report's detail band, the run
// page and the run recorder all read this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "host/report.h"

namespace kolt3::host {

// The value a column lists, one per column (two columns may show the
// same field of the calculation under different headings).
enum class ListedValue {
    Employee,
    Name,
    ProcedureBefore,
    ProcedureListed,
    PercentageBefore,
    PercentageListed,
    Earned,
    OtherIncome,
    Pensions,
    Housing,
    HealthPlan,
    Dependants,
    HealthBase,
    ExemptIncome,
    BaseBeforeExempt,
    ExemptSalary,
    TaxableBase,
    MonthlyBase,
    BaseUvt,
    SeniorityDate,
    Divisor,
};

// How a column's value is written: a text, an amount or a date.
enum class ListedKind { Text, Amount, Date };

struct ListingColumn {
    ListedValue value;
    ListedKind kind;
    const char* field;           // the report's field control ("RPT:SALARIO")
    const char* textHeading;     // the text file's header line
    const char* textPicture;     // the text file's picture of an amount
    const char* reportHeading1;  // nullptr: none (or spanned by a neighbour's)
    int reportSpan;              // columns the first heading covers
    const char* reportHeading2;
    const char* reportPicture;  // nullptr: not printed in the report
    std::int32_t reportWidth;
    Align align;
    const char* pageHeading;  // the run page's heading
    // How the run page shows and sorts it: t text, f date (DD.MM.YYYY),
    // p percentage, $ pesos, u UVT, n number.
    char pageKind;
};

// The listing's columns, in the order of its text file.
extern const std::array<ListingColumn, 21> kListingColumns;

// Where a value stands in a listing line built from columns (by default,
// the listing's), and in the report's detail band built from them (the
// columns with a report picture). Empty when the value is not there.
std::optional<std::size_t> lineIndex(ListedValue value,
                                     std::span<const ListingColumn> columns = kListingColumns);
std::optional<std::size_t> detailIndex(ListedValue value,
                                       std::span<const ListingColumn> columns = kListingColumns);

}  // namespace kolt3::host
