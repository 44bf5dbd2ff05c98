// The values the listing's columns carry, read from the calculation's
// context and the employee record: the one place that ties each column of
// the table of columns to its field.
#pragma once

#include <string_view>

#include "base/dates.h"
#include "context/calc_context.h"
#include "host/listing_columns.h"
#include "host/records.h"

namespace kolt3 {

// A column's value: its text as stored (not trimmed), its amount or its
// date, as the column's kind says.
struct ListedField {
    std::string_view text;
    const PictureText* amount = nullptr;
    const PackedDate* date = nullptr;
};

[[nodiscard]] ListedField listedField(host::ListedValue value, const CalcContext& c,
                                      const host::EmpRecord& e);

}  // namespace kolt3
