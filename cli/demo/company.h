// The demo company drawn in memory: its employees, their absences and
// declared deductions, and their payroll history. Pure: the same rows on
// every machine, and nothing touches a database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/demo/reference_data.h"

namespace kolt3::cli::demo {

struct DemoEmployee {
    std::string code;
    std::string surnames;
    std::string names;
    std::string secondId;
    std::string payrollType = "QUIN";
    std::string relation = "1";
    std::string procedure = "2";
    std::string costCentre;
    std::string status;  // "" active, "R" retired
    std::int32_t hired = 0;
    std::int32_t lastDay = 0;  // last day paid
    Money salary2025 = 0;      // monthly
    Money salary2026 = 0;
    int withholding = 0;    // previous percentage, in hundredths
    int benefitFactor = 0;  // FACT_PREST
    int payable = 1;        // IND_P_LIQ
    bool overtime = false;
    bool nightShift = false;
    bool commissions = false;
    Money foodBonus = 0;       // a month
    Money transportBonus = 0;  // a fortnight
    int afcPercent = 0;
    Money housingInterest = 0;  // first month's interest of a housing loan
    std::int32_t withdrawalDay = 0;
    Money withdrawal = 0;

    bool integral() const { return relation == "2"; }
    bool monthly() const { return payrollType == "MENS"; }
    Money salaryOn(std::int32_t d) const { return d < raiseDay() ? salary2025 : salary2026; }
};

// One absence, inside a month the employee worked in full.
struct DemoAbsence {
    std::size_t employee;
    std::string_view conceptCode;
    std::string_view type;
    int year;
    int month;
    int first;  // days of the month, 30-day payroll months
    int last;
};

// A declared deduction: prepaid health (1), housing interest (2),
// dependants (3).
struct WorkerVariable {
    std::size_t employee;
    int number;
    Money value;
};

// The company in memory, its rows in the order they are written; absences
// and variables in the order of their employees.
struct DemoCompany {
    std::vector<DemoEmployee> employees;
    std::vector<DemoAbsence> absences;
    std::vector<WorkerVariable> variables;
};

// One row of the payroll history.
struct HistoryRow {
    std::size_t employee;  // index in DemoCompany::employees
    std::string_view conceptCode;
    std::int32_t payDay;
    Money amount;  // above 0
};

// The employees of the demo, from 1 to kMaxEmployees; every size draws the
// same kinds of employee in the same proportions.
inline constexpr int kMaxEmployees = 1'000'000;
DemoCompany generateCompany(int employees = kDefaultEmployees);

// The payroll history of thirteen months, employee by employee, pay by pay,
// in the order it is written. The rows are passed on one at a time, so a
// large company's history is never held whole.
void generateHistory(const DemoCompany& company, const std::function<void(const HistoryRow&)>& out);

}  // namespace kolt3::cli::demo
