// An employee walk's payroll rows read ahead on threads of their own: while
// the run calculates one employee, each thread reads the rows of its share
// of the employees the selection holds next and hands each one's rows over,
// decoded, a block of employees at a time. The threads take the blocks in
// turn: with two, one reads the 1st, 3rd, 5th... block of employees, the
// other the 2nd, 4th...; the run takes them in the selection's order. A
// database host says how a thread reads its rows (a Source).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/engine/payroll_amounts.h"

namespace kolt3::host {

struct AheadBlock;

class RowsAhead {
public:
    // Employees a block.
    static constexpr std::size_t kBlockEmployees = 32;

    // How many threads read when the machine has this many processors:
    // one, two where there are processors to spare for both, three on a
    // machine of eight or more.
    static std::size_t readersFor(unsigned processors);
    // As many as the processors this process may run on call for.
    static std::size_t readers();
    // Whether place lies in the share of the thread index of count, of the
    // places from from on.
    static bool inShare(std::size_t place, std::size_t from, std::size_t index, std::size_t count) {
        return ((place - from) / kBlockEmployees) % count == index;
    }

    // What a thread keeps of the rows it reads.
    class Filler {
    public:
        // A row of the current employee (concept code without trailing
        // blanks); order: its place among the employee's rows of a day.
        void add(std::int32_t day, std::string_view conceptCode, double amount, std::int64_t order);
        // The current employee's rows are all added; the next one's follow.
        void endEmployee();

    private:
        friend class RowsAhead;
        AheadBlock* block_ = nullptr;
        GroupingTable concepts_;  // numbers the concepts as the thread meets them
        std::uint32_t known_ = 0;
    };

    // How a thread reads; called on the thread only, between its start and
    // its end.
    class Source {
    public:
        virtual ~Source() = default;
        // The rows of the employees at places first to end (not included),
        // one employee after another, into filler; the places of its share
        // come in order. Throws what stops the reading: the run meets it
        // at the first employee not read.
        virtual void read(std::size_t first, std::size_t end, Filler& filler) = 0;
        // The reading is done (or stopped): what it holds may go.
        virtual void finish() {}
    };

    // Starts a thread on each source, the index-th reading the share index
    // of the places from from to end.
    RowsAhead(std::vector<std::unique_ptr<Source>> sources, std::size_t from, std::size_t end);
    // Stops the threads; then the sources go.
    ~RowsAhead();
    RowsAhead(const RowsAhead&) = delete;
    RowsAhead& operator=(const RowsAhead&) = delete;

    // The place in the selection of the next employee it can hand over.
    std::size_t next() const { return next_; }
    // Adds the rows of the employee at place (next() or after, before the
    // end) to out, their concepts numbered by codes; the employees between
    // are passed by. False when the reading stopped before that employee:
    // failure() says why.
    bool take(std::size_t place, GroupingTable& codes, EmployeeAmounts& out);
    std::exception_ptr failure() const { return failure_; }

    struct Row {
        std::int32_t day = 0;
        std::uint32_t conceptNo = 0;  // the thread's own numbers
        double amount = 0.0;
        std::int64_t order = 0;
    };

private:
    class Worker;

    std::vector<std::unique_ptr<Worker>> workers_;
    std::size_t from_;
    std::size_t next_;
    std::exception_ptr failure_;

    std::unique_ptr<AheadBlock> held_;
    bool holding_ = false;
    std::size_t heldNumber_ = 0;  // the block's number: its first place is from_ + number * size
    std::size_t nextNumber_ = 0;  // of the block to take next
    // Each thread's concept numbers as the run's (0 is no code).
    std::vector<std::vector<std::uint32_t>> conceptIds_;
};

// The rows of the employees of a few places of the selection, one after
// another: the i-th employee's rows end at ends[i].
struct AheadBlock {
    std::size_t first = 0;  // place of the first employee
    std::vector<std::uint32_t> ends;
    std::vector<RowsAhead::Row> rows;
    std::vector<std::string> newConcepts;  // texts of the thread's next concept numbers
    std::exception_ptr failure;            // the reading stopped after these employees
};

}  // namespace kolt3::host
