// The payroll history read in one ordered pass alongside the employee
// walk, as the SQLite host does it: inside the run's transaction a cursor
// walks NOMINA_HIST by employee code (trailing blanks ignored, byte order)
// and is fetched from in blocks; an employee the pass has gone by costs one
// query of its own, one far ahead a new cursor. Outside a run each employee
// is one query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/engine/ordered_pass.h"
#include "host/engine/payroll_amounts.h"
#include "host/postgres/connection.h"

namespace kolt3::postgres {

class OrderedHistory final : public host::OrderedPass {
public:
    explicit OrderedHistory(Connection& db) : db_(db) {}

    // The cursor's blocks, or a query of its own for an employee the pass
    // has gone by and for the days beside those read.
    void load(const std::string& employee, host::DayRange days, host::GroupingTable& codes,
              host::EmployeeAmounts& out) override;
    void loadRange(const std::string& employee, host::DayRange days, host::GroupingTable& codes,
                   host::EmployeeAmounts& out) override;
    // The cursor is gone (the transaction or the savepoint it was opened in
    // ended): the next load opens another.
    void forget();

private:
    // A new cursor.
    void start(const std::string& employee, host::DayRange days) override;
    void step() override;
    void takeCurrent(host::GroupingTable& codes, host::EmployeeAmounts& out) override {
        take(block_, row_, codes, out);
    }
    bool fetch();  // the next block; false at the end of the cursor
    void take(const Result& r, int row, host::GroupingTable& codes, host::EmployeeAmounts& out);

    Connection& db_;
    std::string cursor_;  // name of the open cursor; empty: none
    long cursors_ = 0;
    Result block_;
    int row_ = 0;
    std::int64_t order_ = 0;  // rows in the order they came
};

}  // namespace kolt3::postgres
