// The walk of an ordered pass over the payroll history: one read of
// NOMINA_HIST in employee-code order, dated within the run's days, goes
// along with the employee walk and hands each employee's rows over as it
// reaches them. An employee far ahead, or behind, starts the pass again
// there. A database host says how the pass starts, steps and reads a row.
#pragma once

#include <string>

#include "host/engine/history_reader.h"
#include "host/engine/payroll_amounts.h"

namespace kolt3::host {

class OrderedPass : public HistoryReader {
protected:
    ~OrderedPass() = default;

    // Whether the pass, read over days, still holds every row of the
    // employee (the caller knows the pass is open).
    bool holds(const std::string& employee, DayRange days) const;
    // Takes the employee's rows into out: forward from where the pass
    // stands when ahead, over at most a few hundred rows of employees the
    // walk does not need; otherwise the pass starts again at the employee.
    void walk(const std::string& employee, DayRange days, bool ahead, GroupingTable& codes,
              EmployeeAmounts& out);

    // Starts the pass at the employee (rows of every code from it on, over
    // days), calls started() and steps to the first row.
    virtual void start(const std::string& employee, DayRange days) = 0;
    // To the next row: current_ is its code without trailing blanks;
    // atEnd_ after the last.
    virtual void step() = 0;
    // The row the pass stands on, into out.
    virtual void takeCurrent(GroupingTable& codes, EmployeeAmounts& out) = 0;
    void started(const std::string& employee, DayRange days);

    bool atEnd_ = true;
    std::string current_;        // code of the row the pass stands on
    DayRange days_;              // the days the pass reads
    std::string from_;           // the pass holds the rows of every code after this one
    bool fromIncluded_ = false;  // ... and of this one
};

}  // namespace kolt3::host
