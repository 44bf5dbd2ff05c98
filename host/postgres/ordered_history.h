// The payroll history read in one pass alongside the employee walk. Inside
// a run whose selection is known, the rows come in the selection's order
// from streams on connections of their own on the run's snapshot
// (host/postgres/history_stream.h), read on threads of their own
// (host/engine/rows_ahead.h), once the first employees have settled
// the days the run reads; an employee the stream has gone by, and the first
// employees, cost a query of their own. Where no second connection can be
// had, a cursor walks NOMINA_HIST by employee code (trailing blanks
// ignored, byte order), as the SQLite host does it, and is fetched from in
// blocks; an employee the pass has gone by costs one query of its own, one
// far ahead a new cursor. Outside a run each employee is one query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/engine/code_list.h"
#include "host/engine/ordered_pass.h"
#include "host/engine/payroll_amounts.h"
#include "host/engine/rows_ahead.h"
#include "host/postgres/connection.h"
#include "host/postgres/history_stream.h"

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
    // A run begins (its transaction exported snapshot; empty: none) or ends
    // (the stream closes with it).
    void beginRun(std::string snapshot);
    void endRun();
    // The run's employee selection, in order (codes as the lookups compare
    // them); none: the history is not streamed.
    void selection(const host::CodeList* codes);

private:
    // Takes the employee's rows from the stream, opening it when the days
    // have settled; false when the stream cannot serve the run.
    // Where there are processors to spare, two streams on two connections
    // read alternate blocks of the selection.
    bool streamed(const std::string& employee, host::DayRange days, host::GroupingTable& codes,
                  host::EmployeeAmounts& out);
    // The streams of the selection from place from on, over days; throws
    // DataSourceError when not even one can be had.
    std::unique_ptr<host::RowsAhead> openStreams(std::size_t from, host::DayRange days) const;
    // The employee's next place in the selection from place from on.
    std::optional<std::size_t> place(const std::string& employee, std::size_t from) const;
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

    std::string snapshot_;
    const host::CodeList* selection_ = nullptr;
    std::unique_ptr<host::RowsAhead> stream_;  // the streams, read on threads of their own
    host::DayRange streamDays_;
    bool streamRefused_ = false;              // no second connection this run
    std::optional<host::DayRange> lastDays_;  // the days the last employee asked for
    std::size_t next_ = 0;                    // the first place of the selection not yet read
};

}  // namespace kolt3::postgres
