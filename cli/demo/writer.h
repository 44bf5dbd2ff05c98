// Writes the demo company into a database that has the schema.
#pragma once

#include <sqlite3.h>

#include <string>

#include "cli/demo/reference_data.h"

namespace kolt3::cli::demo {

struct DemoSummary {
    int employees = 0;        // rows written to EMP
    long historyRows = 0;     // rows written to NOMINA_HIST
    std::string conceptCode;  // the run's concept ("RF01")
    std::string from, to;     // the reference period the demo is made for (ISO)
};

// Fills an empty database that already has the schema with the demo company
// of that many employees (1 to kMaxEmployees), in one transaction: the same
// rows on every machine. Throws std::invalid_argument for a size out of
// range, std::runtime_error (and writes nothing) when the database already
// holds data, DatabaseError (and writes nothing) when a write fails.
DemoSummary createDemoCompany(sqlite3* db, int employees = kDefaultEmployees);

// What the demo command says it made, in the database `where`.
std::string summaryText(const std::string& where, const DemoSummary& summary);

}  // namespace kolt3::cli::demo
