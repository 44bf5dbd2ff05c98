// The demo company: a realistic sample Colombian company for `kolt3 demo`,
// with thirteen months of payroll history and the run's concept configured.
#pragma once

#include <sqlite3.h>

#include <string>

namespace kolt3::cli {

struct DemoSummary {
    int employees = 0;        // rows written to EMP
    int historyRows = 0;      // rows written to NOMINA_HIST
    std::string conceptCode;  // the run's concept ("RF01")
    std::string from, to;     // the reference period the demo is made for (ISO)
};

// Fills an empty database that already has the schema with the demo company,
// in one transaction: the same rows on every machine. Throws
// std::runtime_error (and writes nothing) when the database already holds a
// company or a write fails.
DemoSummary createDemoCompany(sqlite3* db);

}  // namespace kolt3::cli
