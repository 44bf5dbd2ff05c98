// The "|"-separated text file of the listing: made new before the walk,
// a header line, one line per listed employee, closed at the end.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "context/calc_context.h"
#include "host/host.h"
#include "host/listing_columns.h"

namespace kolt3 {

// Makes the export file new under a name. A file that cannot be written
// is named in a log line; the run goes on.
void makeExportNew(host::Host& h, std::string_view name);
// The column header line.
void writeHeaderLine(host::Host& h);
// The line of the current employee.
void appendEmployeeLine(const CalcContext& c, host::Host& h);
// A line as given (the page-image index).
void appendExportLine(host::Host& h, std::string_view line);
void closeExport(host::Host& h);

// Builds a record of the 255-character line field: each column is added to
// the line without its trailing blanks, then the column text and "|".
// Returns true when the field cut characters off.
bool addColumn(std::string& line, std::string_view text);

// The header line and an employee's line as the given columns make them
// (the file writes the listing's columns); cutOff tells whether the line
// lost characters at its width.
[[nodiscard]] std::string headerLine(std::span<const host::ListingColumn> columns);
[[nodiscard]] std::string employeeLine(std::span<const host::ListingColumn> columns,
                                       const CalcContext& c, const host::EmpRecord& e,
                                       bool& cutOff);

}  // namespace kolt3
