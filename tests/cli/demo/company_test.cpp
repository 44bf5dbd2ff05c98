#include "cli/demo/company.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/dates.h"
#include "cli/demo/reference_data.h"

namespace kolt3::cli::demo {
namespace {

std::vector<HistoryRow> historyOf(const DemoCompany& company) {
    std::vector<HistoryRow> rows;
    generateHistory(company, [&](const HistoryRow& r) { rows.push_back(r); });
    return rows;
}

// What a company is made of, per employee, so that sizes compare.
struct Shape {
    double rowsPerEmployeeMonth = 0;
    double retired = 0, lateHires = 0, monthly = 0, integral = 0, absences = 0, variables = 0;
};

Shape shapeOf(const DemoCompany& c) {
    const double n = static_cast<double>(c.employees.size());
    Shape s;
    s.rowsPerEmployeeMonth = static_cast<double>(historyOf(c).size()) / (n * kHistoryMonths);
    for (const DemoEmployee& e : c.employees) {
        s.retired += e.status == "R";
        s.lateHires += e.hired >= day(kPeriodFirst);
        s.monthly += e.monthly();
        s.integral += e.integral();
    }
    s.absences = static_cast<double>(c.absences.size());
    s.variables = static_cast<double>(c.variables.size());
    for (double* v : {&s.retired, &s.lateHires, &s.monthly, &s.integral, &s.absences, &s.variables})
        *v /= n;
    return s;
}

TEST(DemoGenerator, MakesTheEmployeesAskedForWithCodesOfEightDigits) {
    for (const int n : {1, 7, 240, 241, 1000}) {
        const DemoCompany c = generateCompany(n);
        ASSERT_EQ(c.employees.size(), static_cast<std::size_t>(n));
        std::set<std::string> codes;
        for (const DemoEmployee& e : c.employees) {
            EXPECT_EQ(e.code.size(), 8u) << e.code;
            codes.insert(e.code);
        }
        EXPECT_EQ(codes.size(), c.employees.size()) << n << " employees";
    }
    // The largest company still has codes of eight digits.
    EXPECT_EQ(std::to_string(10010101 + 13 * (kMaxEmployees - 1)).size(), 8u);
}

// A larger company begins with the employees of a smaller one.
TEST(DemoGenerator, ALargerCompanyKeepsTheFirstEmployees) {
    const DemoCompany small = generateCompany(240);
    const DemoCompany large = generateCompany(700);
    for (std::size_t i = 0; i < small.employees.size(); ++i) {
        const DemoEmployee& a = small.employees[i];
        const DemoEmployee& b = large.employees[i];
        EXPECT_EQ(a.code + a.surnames + a.names + a.status,
                  b.code + b.surnames + b.names + b.status)
            << i;
        EXPECT_EQ(a.salary2026, b.salary2026) << a.code;
        EXPECT_EQ(a.hired, b.hired) << a.code;
    }
}

TEST(DemoGenerator, DrawsTheSameCompanyAndHistoryEveryTime) {
    const DemoCompany a = generateCompany(300);
    const DemoCompany b = generateCompany(300);
    const auto ha = historyOf(a);
    const auto hb = historyOf(b);
    ASSERT_EQ(ha.size(), hb.size());
    for (std::size_t i = 0; i < ha.size(); ++i) {
        ASSERT_EQ(ha[i].employee, hb[i].employee) << i;
        ASSERT_EQ(ha[i].conceptCode, hb[i].conceptCode) << i;
        ASSERT_EQ(ha[i].payDay, hb[i].payDay) << i;
        ASSERT_EQ(ha[i].amount, hb[i].amount) << i;
    }
}

// Every size is made of the same kinds of employee in about the same
// proportions as the default company, with the same pays a month.
TEST(DemoGenerator, EverySizeKeepsTheDefaultCompanysShape) {
    const Shape base = shapeOf(generateCompany(kDefaultEmployees));
    EXPECT_GT(base.rowsPerEmployeeMonth, 6.0);
    EXPECT_GT(base.retired, 0);
    EXPECT_GT(base.lateHires, 0);
    for (const int n : {960, 2400}) {
        const Shape s = shapeOf(generateCompany(n));
        EXPECT_NEAR(s.rowsPerEmployeeMonth, base.rowsPerEmployeeMonth,
                    0.1 * base.rowsPerEmployeeMonth)
            << n;
        EXPECT_DOUBLE_EQ(s.retired, base.retired) << n;  // fixed roles, in every block
        EXPECT_NEAR(s.lateHires, base.lateHires, 0.02) << n;
        EXPECT_NEAR(s.monthly, base.monthly, 0.05) << n;
        EXPECT_NEAR(s.integral, base.integral, 0.03) << n;
        EXPECT_NEAR(s.absences, base.absences, 0.06) << n;
        EXPECT_NEAR(s.variables, base.variables, 0.1) << n;
    }
}

// History rows lie in the thirteen months, on a pay day of the employee's
// payroll, after the hire date and up to the last day paid, and are
// positive.
TEST(DemoGenerator, HistoryRowsFallOnPayDaysOfTheEmployee) {
    const DemoCompany c = generateCompany(480);
    const std::int32_t first = day(kHistoryFirstYear, kHistoryFirstMonth, 1);
    for (const HistoryRow& r : historyOf(c)) {
        const DemoEmployee& e = c.employees[r.employee];
        ASSERT_GT(r.amount, 0) << e.code;
        ASSERT_GE(r.payDay, first) << e.code;
        ASSERT_LE(r.payDay, historyEnd()) << e.code;
        ASSERT_GE(r.payDay, e.hired) << e.code;
        const bool monthEnd = monthOf(r.payDay + 1) != monthOf(r.payDay);
        ASSERT_TRUE(monthEnd || (!e.monthly() && dayOf(r.payDay) == 15))
            << e.code << " " << r.payDay;
    }
}

// The second semester's service bonus is paid in December to every
// employee on a salary that is not integral, hired before December and
// paid in December: on the 15th fortnightly, with the month's only pay
// (the 31st) monthly.
TEST(DemoGenerator, DecemberServiceBonusReachesMonthlyAndFortnightlyPayrolls) {
    const DemoCompany c = generateCompany(kDefaultEmployees);
    const std::int32_t decFirst = day(2025, 12, 1), decLast = day(2025, 12, 31);
    std::map<std::size_t, std::vector<std::int32_t>> bonusDays;
    std::set<std::size_t> paidInDecember;
    for (const HistoryRow& r : historyOf(c)) {
        if (r.payDay < decFirst || r.payDay > decLast) continue;
        if (c.employees[r.employee].hired < decFirst) paidInDecember.insert(r.employee);
        if (r.conceptCode == kServiceBonus) bonusDays[r.employee].push_back(r.payDay);
    }
    int monthly = 0;
    for (const std::size_t i : paidInDecember) {
        const DemoEmployee& e = c.employees[i];
        if (e.integral()) {
            EXPECT_EQ(bonusDays.count(i), 0u) << e.code;
            continue;
        }
        const std::vector<std::int32_t> expected = {e.monthly() ? decLast : day(2025, 12, 15)};
        EXPECT_EQ(bonusDays[i], expected) << e.code << (e.monthly() ? " monthly" : " fortnightly");
        monthly += e.monthly();
    }
    EXPECT_GE(monthly, 5);
}

}  // namespace
}  // namespace kolt3::cli::demo
