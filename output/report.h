// The printed listing: the report's definition (bands, page header lines,
// column headings and detail columns with their pictures) and the band
// values the run hands to the host's report engine. The policy describes
// and fills the report; the engine lays out, breaks pages and draws.
#pragma once

#include <span>

#include "context/calc_context.h"
#include "host/host.h"
#include "host/listing_columns.h"
#include "host/report.h"

namespace kolt3 {

// The report as the engine opens it, measured in thousandths of an inch.
[[nodiscard]] const host::ReportDefinition& listingReport();

// The texts of the page header's fields as the globals and the context
// hold them now, in the order of the page header's field controls.
[[nodiscard]] host::BandValues pageHeaderValues(const CalcContext& c, host::Host& h);

// The texts of the detail's columns for the current employee, each
// formatted with its report picture; numbers without the blanks of their
// alignment, which the engine does by the control.
[[nodiscard]] host::BandValues detailValues(const CalcContext& c, host::Host& h);

// The detail band and its values as the given columns make them: one
// field control and one text for each column with a report picture, side
// by side (the report prints the listing's columns).
[[nodiscard]] host::ReportBand detailBand(std::span<const host::ListingColumn> columns);
[[nodiscard]] host::BandValues detailValues(std::span<const host::ListingColumn> columns,
                                            const CalcContext& c, const host::EmpRecord& e);

// Prints the current employee's detail band.
void printReportDetail(const CalcContext& c, host::Host& h);

// Ends the report's last page (a report with no detail gets its page
// header only).
void endReport(const CalcContext& c, host::Host& h);

}  // namespace kolt3
