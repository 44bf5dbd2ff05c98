// The payroll history read in one ordered pass alongside the employee
// walk: one statement walks NOMINA_HIST by employee code (trailing blanks
// ignored) and hands each employee's rows over as the walk reaches them.
// An employee that comes out of order, or far ahead, costs one seek of the
// index; employees in code order cost nothing beyond reading their rows.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/engine/ordered_pass.h"
#include "host/engine/payroll_amounts.h"
#include "host/sqlite/database.h"

namespace kolt3::sqlite {

class OrderedHistory final : public host::OrderedPass {
public:
    explicit OrderedHistory(sqlite3* db) : db_(db) {}

    // The pass; the days beside those read, by a query of their own.
    void load(const std::string& employee, host::DayRange days, host::GroupingTable& codes,
              host::EmployeeAmounts& out) override;
    void loadRange(const std::string& employee, host::DayRange days, host::GroupingTable& codes,
                   host::EmployeeAmounts& out) override;
    // Statements started (seeks of the pass and range reads).
    long statements() const { return statements_; }
    void close();

private:
    void start(const std::string& employee, host::DayRange days) override;
    void step() override;
    void takeCurrent(host::GroupingTable& codes, host::EmployeeAmounts& out) override;
    void take(sqlite3_stmt* s, host::GroupingTable& codes, host::EmployeeAmounts& out);

    sqlite3* db_;
    Statement pass_;
    Statement range_;
    bool open_ = false;
    std::string dateText_;  // the last date read, and its day
    std::optional<std::int32_t> date_;
    long statements_ = 0;
};

// The absences read the same way: one statement walks AUSENCIA by
// employee code (trailing blanks ignored) and hands each employee's rows
// over as the walk reaches them, instead of a query an employee.
class OrderedAbsences final : public host::OrderedPass {
public:
    // Absences are read over every day.
    static constexpr host::DayRange kEveryDay{INT32_MIN, INT32_MAX};

    explicit OrderedAbsences(sqlite3* db) : db_(db) {}

    // The employee's absences dated within days into out, which starts
    // again for the employee; the days beside those read, by a query of
    // their own.
    void load(const std::string& employee, host::DayRange days, host::GroupingTable& codes,
              host::EmployeeAmounts& out) override;
    void loadRange(const std::string& employee, host::DayRange days, host::GroupingTable& codes,
                   host::EmployeeAmounts& out) override;
    // Statements started (seeks of the pass and range reads).
    long statements() const { return statements_; }
    void close();

private:
    void start(const std::string& employee, host::DayRange days) override;
    void step() override;
    void takeCurrent(host::GroupingTable& codes, host::EmployeeAmounts& out) override;
    // The row s stands on, when dated within days.
    static void take(sqlite3_stmt* s, host::DayRange days, host::GroupingTable& codes,
                     host::EmployeeAmounts& out);

    sqlite3* db_;
    Statement pass_;
    Statement range_;
    bool open_ = false;
    long statements_ = 0;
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
