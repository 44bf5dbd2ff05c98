// The run's payroll history read ahead on threads of their own: while the
// run calculates one employee, each thread walks NOMINA_HIST in employee
// code order (the ordered pass's statement and walk) for its share of the
// employees the selection holds next, and hands over each one's rows,
// decoded, a block of employees at a time. The threads take the blocks in
// turn: with two, one reads the 1st, 3rd, 5th... block of employees, the
// other the 2nd, 4th...; the run takes them in the selection's order.
//
// Each thread reads through a read-only connection of its own to the
// file. They start inside the run's write transaction, so no other
// connection can change the file while they read, and the run never
// writes NOMINA_HIST: they read exactly the rows the run's own connection
// would. In a file with a rollback journal their read locks keep the run's
// connection from writing pages to the file before the commit, so the run
// keeps them in memory meanwhile (the caller watches how much).
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/engine/code_list.h"
#include "host/engine/payroll_amounts.h"

namespace kolt3::sqlite {

class HistoryPrefetch {
public:
    // How many threads read when the machine has this many processors:
    // one, or two where there are processors to spare for both.
    static std::size_t readersFor(unsigned processors);

    // Starts reading the rows of codes[from] on, dated within days, from
    // the file of run (whose connection is in a write transaction), with
    // readers threads. None when a connection cannot be opened or run is
    // not writing. codes must not change while the prefetch lives.
    static std::unique_ptr<HistoryPrefetch> start(sqlite3* run, const host::CodeList& codes,
                                                  std::size_t from, host::DayRange days,
                                                  std::size_t readers);
    // Stops the threads and closes their connections.
    ~HistoryPrefetch();
    HistoryPrefetch(const HistoryPrefetch&) = delete;
    HistoryPrefetch& operator=(const HistoryPrefetch&) = delete;

    host::DayRange days() const { return days_; }
    // The place in the selection of the next employee it can hand over.
    std::size_t next() const { return next_; }

    // Adds the rows of the employee at place (next() or after) to out,
    // their concepts numbered by codes; the employees between are passed
    // by. False when the reading stopped before that employee (a read
    // error): the caller reads the rows another way.
    bool take(std::size_t place, host::GroupingTable& codes, host::EmployeeAmounts& out);
    // Statements the threads started (seeks of their passes).
    long statements() const;

private:
    class Reader;

    // A row as a thread decodes it; concept numbers are the thread's own.
    struct Row {
        std::int32_t day = 0;
        std::uint32_t conceptNo = 0;
        double amount = 0.0;
        std::int64_t order = 0;
    };
    // The rows of the employees of a few places of the selection, one after
    // another: the i-th employee's rows end at ends[i].
    struct Block {
        std::size_t first = 0;  // place of the first employee
        std::vector<std::uint32_t> ends;
        std::vector<Row> rows;
        std::vector<std::string> newConcepts;  // texts of the thread's next concept numbers
        bool failed = false;                   // the reading stopped after these employees
    };

    HistoryPrefetch(std::vector<std::unique_ptr<Reader>> readers, std::size_t from,
                    host::DayRange days);

    std::vector<std::unique_ptr<Reader>> readers_;
    host::DayRange days_;
    std::size_t from_;
    std::size_t next_;

    Block held_;
    bool holding_ = false;
    std::size_t heldNumber_ = 0;  // the block's number: its first place is from_ + number * size
    std::size_t nextNumber_ = 0;  // of the block to take next
    // Each thread's concept numbers as the run's (0 is no code).
    std::vector<std::vector<std::uint32_t>> conceptIds_;
};

}  // namespace kolt3::sqlite
