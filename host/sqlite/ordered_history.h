// The payroll history read in one ordered pass alongside the employee
// walk: one statement walks NOMINA_HIST by employee code (trailing blanks
// ignored) and hands each employee's rows over as the walk reaches them.
// An employee that comes out of order, or far ahead, costs one seek of the
// index; employees in code order cost nothing beyond reading their rows.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/engine/code_list.h"
#include "host/engine/ordered_pass.h"
#include "host/engine/payroll_amounts.h"
#include "host/sqlite/database.h"
#include "host/sqlite/history_prefetch.h"

namespace kolt3::sqlite {

// What the SQLite passes share: the statement that walks a table by
// employee code, the one that reads one employee's rows beside it, and the
// count of the statements started.
class SqlitePass : public host::OrderedPass {
public:
    // Statements started (seeks of the pass and range reads).
    long statements() const { return statements_; }
    void close();

protected:
    explicit SqlitePass(sqlite3* db) : db_(db) {}
    ~SqlitePass() = default;

    // The pass's statement, prepared from sql the first time and reset;
    // the caller binds it, then calls begin().
    Statement& pass(const std::string& sql);
    // The pass, bound, starts at the employee over days.
    void begin(const std::string& employee, host::DayRange days);
    // The range read's statement, prepared from sql the first time, reset
    // and counted; the caller binds and steps it.
    Statement& range(const std::string& sql);
    void step() override;

    sqlite3* db_;
    Statement pass_;
    Statement range_;
    bool open_ = false;
    long statements_ = 0;
};

// Once the days the employees ask for settle, the rows of the employees
// the selection holds next are read ahead on a thread of their own
// (history_prefetch.h); the pass on the run's connection reads them when
// that cannot be, and for the first employees.
class OrderedHistory final : public SqlitePass {
public:
    // place: the current employee's place in the selection, if any.
    OrderedHistory(sqlite3* db, std::function<std::optional<std::size_t>()> place);

    // The codes of the run's selection, in order (UTF-8, without trailing
    // blanks), the employees read ahead; none: no reading ahead. They must
    // not change until the next call or close().
    void selection(const host::CodeList* codes);
    // The selection has no more employees: the reading ahead ends.
    void selectionEnded();
    // Ends the reading ahead and the pass; the next run may read ahead again.
    void close();
    long statements() const;
    // Ends the reading ahead when the run's changes have filled the
    // memory they may wait in (checked before each employee's rows too).
    void watchCache();
    // Employees whose rows came from the reading ahead.
    long employeesReadAhead() const { return readAhead_; }

    // The pass; the days beside those read, by a query of their own.
    void load(const std::string& employee, host::DayRange days, host::GroupingTable& codes,
              host::EmployeeAmounts& out) override;
    void loadRange(const std::string& employee, host::DayRange days, host::GroupingTable& codes,
                   host::EmployeeAmounts& out) override;

private:
    void start(const std::string& employee, host::DayRange days) override;
    void takeCurrent(host::GroupingTable& codes, host::EmployeeAmounts& out) override;
    void take(sqlite3_stmt* s, host::GroupingTable& codes, host::EmployeeAmounts& out);
    // Takes the employee's rows from the reading ahead, starting it when
    // the days have settled; false when the pass must read them.
    bool prefetched(const std::string& employee, host::DayRange days, host::GroupingTable& codes,
                    host::EmployeeAmounts& out);
    // The place in the selection of the employee asked for.
    std::optional<std::size_t> placeOf(const std::string& employee) const;
    // Ends the reading ahead; refuse: for the rest of the run. The run's
    // changes may then go to the file again, unless it may still start.
    void endPrefetch(bool refuse);
    // Whether the run's changes stay in its connection's cache.
    void keepChangesInCache(bool keep);
    // Whether that cache holds more than the reading ahead lets it.
    bool cacheFull() const;

    std::string dateText_;  // the last date read, and its day
    std::optional<std::int32_t> date_;

    std::function<std::optional<std::size_t>()> place_;
    const host::CodeList* selection_ = nullptr;
    std::atomic<long> prefetchSeeks_{0};  // statements the reading ahead started
    std::unique_ptr<host::RowsAhead> prefetch_;
    host::DayRange prefetchDays_;
    std::optional<host::DayRange> lastDays_;  // the days the employee before asked for
    bool refused_ = false;
    bool keepingChanges_ = false;
    long readAhead_ = 0;
};

// The absences read the same way: one statement walks AUSENCIA by
// employee code (trailing blanks ignored) and hands each employee's rows
// over as the walk reaches them, instead of a query an employee.
class OrderedAbsences final : public SqlitePass {
public:
    // Absences are read over every day.
    static constexpr host::DayRange kEveryDay{INT32_MIN, INT32_MAX};

    explicit OrderedAbsences(sqlite3* db) : SqlitePass(db) {}

    // The employee's absences dated within days into out, which starts
    // again for the employee; the days beside those read, by a query of
    // their own.
    void load(const std::string& employee, host::DayRange days, host::GroupingTable& codes,
              host::EmployeeAmounts& out) override;
    void loadRange(const std::string& employee, host::DayRange days, host::GroupingTable& codes,
                   host::EmployeeAmounts& out) override;

private:
    void start(const std::string& employee, host::DayRange days) override;
    void takeCurrent(host::GroupingTable& codes, host::EmployeeAmounts& out) override;
    // The row s stands on, when dated within days.
    static void take(sqlite3_stmt* s, host::DayRange days, host::GroupingTable& codes,
                     host::EmployeeAmounts& out);
};

// The worker variables read the same way: one statement walks
// VARIABLE_TRAB by employee code (trailing blanks ignored) and number, and
// hands each employee's rows over as the walk reaches them.
class OrderedVariables {
public:
    explicit OrderedVariables(sqlite3* db) : db_(db) {}

    // The employee's variables with a number (number, value), in number
    // order, into out.
    void load(const std::string& employee, std::vector<std::pair<std::int64_t, double>>& out);
    // Statements started (seeks of the pass).
    long statements() const { return statements_; }
    void close();

private:
    void start(const std::string& employee);
    void step();

    sqlite3* db_;
    Statement pass_;
    bool open_ = false;
    bool atEnd_ = true;
    std::string current_;        // code of the row the pass stands on
    std::string from_;           // the pass holds the rows of every code after this one
    bool fromIncluded_ = false;  // ... and of this one
    long statements_ = 0;
};

}  // namespace kolt3::sqlite
