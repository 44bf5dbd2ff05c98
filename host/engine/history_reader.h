// How a database host reads an employee's payroll history: the rows of
// NOMINA_HIST of one employee over some days, into the employee's amounts.
// The host core asks for an employee's rows once, then for more days of the
// same employee as later accumulations reach beyond them.
#pragma once

#include <string>

#include "host/engine/payroll_amounts.h"

namespace kolt3::host {

class HistoryReader {
public:
    // Puts the rows of an employee (UTF-8, without trailing blanks) dated
    // within days into out, which starts again for the employee. Throws
    // DataSourceError when the query fails.
    virtual void load(const std::string& employee, DayRange days, GroupingTable& codes,
                      EmployeeAmounts& out) = 0;
    // Adds the rows of the employee in out dated within days (days beside
    // those already read).
    virtual void loadRange(const std::string& employee, DayRange days, GroupingTable& codes,
                           EmployeeAmounts& out) = 0;

protected:
    ~HistoryReader() = default;
};

}  // namespace kolt3::host
