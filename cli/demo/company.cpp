#include "cli/demo/company.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/dates.h"
#include "cli/demo/demo_random.h"

namespace kolt3::cli::demo {

namespace {

constexpr std::uint64_t kSeed = 0x6B6F6C7433646D6FULL;

// The fixed roles below repeat in every block of this many employees, so a
// company of any size meets every case in the same proportions.
constexpr int kRoleBlock = 240;

bool isLateHire(int role) {
    return role % 15 == 7 && role / 15 < static_cast<int>(kLateHires.size());
}

std::string employeeCode(int index) { return std::to_string(10010101 + 13 * index); }

std::string drawSurnames(DemoRandom& rng) {
    const std::string_view first = rng.pick(kSurnames);
    const std::string_view second = rng.pick(kSurnames);
    return std::string(first) + " " + std::string(second);
}

std::string drawNames(DemoRandom& rng) {
    const bool woman = rng.percent(50);
    return std::string(woman ? rng.pick(kWomenNames) : rng.pick(kMenNames));
}

// Hire dates lean to recent years, back to 1995; a few joined in 2025.
std::int32_t drawHireDate(DemoRandom& rng) {
    const std::int64_t r = rng.between(0, 999);
    const auto yearsBack =
        rng.percent(8) ? 0 : 1 + static_cast<int>((r * r / 1000 + r) * 30 / 2000);
    const auto month = static_cast<int>(rng.between(1, 12));
    const auto dayOfMonth = static_cast<int>(rng.between(1, 28));
    return day(2025 - yearsBack, month, dayOfMonth);
}

Money drawSalary2026(DemoRandom& rng) {
    const std::int64_t tier = rng.between(0, 99);
    if (tier < 18) return kMinWage2026;
    struct Range {
        int below;
        Money lo, hi;  // thousands of pesos
    };
    static constexpr std::array<Range, 5> ranges{{
        {40, 1'800, 2'600},
        {65, 2'600, 4'800},
        {82, 4'800, 9'500},
        {92, 9'500, 18'000},
        {100, 18'000, 40'000},
    }};
    for (const Range& range : ranges) {
        if (tier < range.below) return rng.between(range.lo, range.hi) * 1000;
    }
    return kMinWage2026;
}

// The 2025 salary before the January raise.
Money salary2025For(const DemoEmployee& e) {
    if (e.salary2026 == kMinWage2026) return kMinWage2025;
    return share(e.salary2026, 100, 107'000) * 1000;
}

// A cédula: eight digits for older employees, ten for younger ones.
std::string drawSecondId(DemoRandom& rng, std::int32_t hired) {
    if (hired < day(2005, 1, 1)) return std::to_string(rng.between(10'000'000, 99'999'999));
    return std::to_string(rng.between(1'000'000'000, 1'152'999'999));
}

// The previous semi-annual percentage, roughly what the table gives for the
// salary after contributions and the exempt quarter, in hundredths.
int estimatedWithholding(const DemoEmployee& e) {
    Money base = e.integral() ? share(e.salary2026, 70, 100) : e.salary2026;
    base = share(base, 92, 100);
    base = share(base, 75, 100);
    const Money inUvt = base * 100 / kUvt2026;  // hundredths of UVT
    Money taxInUvt = 0;
    for (const TaxBracket& b : kTable383) {
        if (inUvt > b.from * 100) taxInUvt = (inUvt - b.minus * 100) * b.rate / 100 + b.plus * 100;
    }
    const Money tax = taxInUvt * kUvt2026 / 100;
    return static_cast<int>(tax * 10'000 / e.salary2026);
}

// Fixed roles, so that the run meets every case the demo is meant to show.
void applyRole(DemoEmployee& e, int index) {
    const int role = index % kRoleBlock;
    auto longStanding = [&e](int year) {
        if (e.hired >= day(2025, 1, 1)) e.hired = day(year, 3, 16);
    };
    auto retire = [&](int year, int month) {
        e.status = "R";
        e.lastDay = lastDayOfMonth(year, month);
        longStanding(2010);
    };
    if (isLateHire(role)) {
        const LateHire& hire = kLateHires[static_cast<std::size_t>(role / 15)];
        e.hired = day(*hire.anchor) + hire.days;
    }
    switch (role) {
        case 3:  // integral salaries with their own benefit factor
        case 100:
            e.salary2026 = role == 3 ? 28'500'000 : 35'000'000;
            e.relation = "2";
            e.benefitFactor = 25;
            longStanding(2012);
            break;
        case 12:  // housing loans paid through payroll
        case 140:
            e.salary2026 = role == 12 ? 8'400'000 : 12'600'000;
            e.housingInterest = role == 12 ? 1'850'000 : 3'400'000;
            longStanding(2016);
            break;
        case 30:  // retired at the end of a month: the selection skips them
            retire(2025, 9);
            break;
        case 90: retire(2025, 11); break;
        case 150: retire(2026, 2); break;
        case 180: retire(2026, 4); break;
        case 45:  // not to be settled
        case 120: e.payable = 0; break;
        case 60:  // a payroll type without its TNM row
            e.payrollType = "TEMP";
            break;
        case 200:  // active but unpaid since before the period (long leave):
        case 215:  // no accumulated income, so the run does not calculate them
            e.lastDay = lastDayOfMonth(2025, 6);
            longStanding(2014);
            break;
        default: break;
    }
}

void drawPayFeatures(DemoRandom& rng, DemoEmployee& e) {
    const Money s = e.salary2026;
    if (e.relation != "2" && s >= kIntegralMinimum2026 && rng.percent(50)) e.relation = "2";
    if (e.payrollType != "TEMP" && (e.integral() || s >= 12'000'000)) e.payrollType = "MENS";
    e.overtime = s <= 2'600'000 && rng.percent(55);
    e.nightShift = e.overtime && e.costCentre == kProductionCentre && rng.percent(50);
    e.commissions = e.costCentre == kSalesCentre && s <= 9'500'000;
    if (s <= 4'800'000 && rng.percent(60)) e.foodBonus = rng.between(12, 30) * 10'000;
    if (s >= 18'000'000 && rng.percent(15)) e.foodBonus = 500'000;
    if (s <= 2'600'000 && rng.percent(40)) e.transportBonus = rng.between(6, 12) * 10'000;
    if (s >= 6'000'000 && rng.percent(30)) e.afcPercent = static_cast<int>(rng.between(5, 25));
}

// New hires start on procedure 1; a few long-standing employees stayed on it.
void drawWithholding(DemoRandom& rng, DemoEmployee& e) {
    const bool recent = e.hired >= day(2025, 7, 6);
    if ((recent && (e.hired >= raiseDay() || rng.percent(70))) || (!recent && rng.percent(3))) {
        e.procedure = "1";
        return;
    }
    e.withholding = estimatedWithholding(e);
    if (e.withholding > 0)
        e.withholding = std::max(0, e.withholding + static_cast<int>(rng.between(-40, 40)));
}

DemoEmployee drawEmployee(DemoRandom& rng, int index) {
    DemoEmployee e;
    e.code = employeeCode(index);
    e.surnames = drawSurnames(rng);
    e.names = drawNames(rng);
    e.hired = drawHireDate(rng);
    e.salary2026 = drawSalary2026(rng);
    e.costCentre = std::string(rng.pick(kCostCentres));
    e.lastDay = historyEnd();
    applyRole(e, index);
    e.secondId = drawSecondId(rng, e.hired);
    e.salary2025 = salary2025For(e);
    drawPayFeatures(rng, e);
    drawWithholding(rng, e);
    return e;
}

bool employedAllMonth(const DemoEmployee& e, int year, int month) {
    return e.hired < day(year, month, 1) && e.lastDay >= lastDayOfMonth(year, month);
}

// Partial withdrawals of severance (other income): the first ones fall in
// the run's period, before and after the cut-off date; as many for each
// block of roles begun.
void drawSeveranceWithdrawals(DemoRandom& rng, DemoCompany& company) {
    static constexpr auto payDays = std::to_array<CivilDay>({
        {2026, 2, 15},
        {2026, 5, 15},
        {2025, 9, 15},
        {2026, 4, 30},
        {2025, 11, 30},
        {2026, 3, 15},
        {2025, 7, 31},
        {2026, 1, 31},
    });
    const std::size_t blocks = (company.employees.size() + kRoleBlock - 1) / kRoleBlock;
    std::size_t drawn = 0;
    for (DemoEmployee& e : company.employees) {
        if (drawn == payDays.size() * blocks) break;
        if (e.integral() || e.hired >= day(2025, 1, 1) || !e.status.empty() || !rng.percent(6))
            continue;
        e.withdrawalDay = day(payDays[drawn++ % payDays.size()]);
        e.withdrawal = share(e.salary2026, rng.between(50, 250), 100'000) * 1000;
    }
}

// One absence for some employees, inside one month they worked in full.
void drawAbsences(DemoRandom& rng, DemoCompany& company) {
    for (std::size_t i = 0; i < company.employees.size(); ++i) {
        const std::int64_t kind = rng.between(0, 99);
        if (kind >= 28) continue;
        const auto monthIndex = static_cast<int>(rng.between(0, kHistoryMonths - 1));
        const int month0 = kHistoryFirstMonth - 1 + monthIndex;
        const int year = kHistoryFirstYear + month0 / 12;
        const int month = month0 % 12 + 1;
        const auto first = static_cast<int>(rng.between(1, 24));
        DemoAbsence a{i, kVacation, "V", year, month, first, first};
        std::int64_t length = 0;
        if (kind < 10) {
            a.conceptCode = kSickLeave;
            a.type = "M";
            length = rng.between(2, 15);
        } else if (kind < 14) {
            a.conceptCode = kUnpaidLeave;
            a.type = "M";
            length = rng.between(3, 20);
        } else {
            length = rng.between(6, 15);
        }
        if (!employedAllMonth(company.employees[i], year, month)) continue;
        a.last = std::min(first + static_cast<int>(length) - 1, month == 2 ? 28 : 30);
        company.absences.push_back(a);
    }
}

// Declared deductions: prepaid health (1), housing interest (2), dependants (3).
void drawWorkerVariables(DemoRandom& rng, DemoCompany& company) {
    for (std::size_t i = 0; i < company.employees.size(); ++i) {
        const DemoEmployee& e = company.employees[i];
        if (!e.status.empty()) continue;
        const Money s = e.salary2026;
        // Monthly amounts in proportion to the salary, in tens of thousands.
        if (s >= 4'800'000 && rng.percent(35)) {
            company.variables.push_back({i, 1, share(s, rng.between(2, 6), 1'000'000) * 10'000});
        }
        if (e.housingInterest > 0) {
            company.variables.push_back(
                {i, 2, share(e.housingInterest, 1, 10'000) * 10'000 + 50'000});
        } else if (s >= 4'800'000 && rng.percent(12)) {
            company.variables.push_back({i, 2, share(s, rng.between(8, 30), 1'000'000) * 10'000});
        }
        if (s >= 2'600'000 && rng.percent(30)) company.variables.push_back({i, 3, 1});
    }
}

// One pay of an employee: days first..last of a 30-day payroll month.
struct Pay {
    int year;
    int month;
    int first;
    int last;
    std::int32_t payDay;
    int monthIndex;  // 0 for the first month of the history
    bool monthEnd() const { return last == 30; }
};

std::vector<Pay> paysOf(const DemoEmployee& e) {
    std::vector<Pay> pays;
    for (int k = 0; k < kHistoryMonths; ++k) {
        const int month0 = kHistoryFirstMonth - 1 + k;
        const int year = kHistoryFirstYear + month0 / 12;
        const int month = month0 % 12 + 1;
        if (!e.monthly()) pays.push_back({year, month, 1, 15, day(year, month, 15), k});
        pays.push_back({year, month, e.monthly() ? 1 : 16, 30, lastDayOfMonth(year, month), k});
    }
    return pays;
}

// Days of the pay the employee was on the payroll.
int daysEmployed(const DemoEmployee& e, const Pay& p) {
    const std::int32_t from = day(p.year, p.month, p.first);
    if (e.hired > p.payDay || e.lastDay < from) return 0;
    const int first = e.hired > from ? std::min(dayOf(e.hired), 30) : p.first;
    return std::max(0, p.last - first + 1);
}

// The absences of one employee, found among those of every employee in
// their order.
struct ByEmployee {
    bool operator()(const DemoAbsence& a, std::size_t e) const { return a.employee < e; }
    bool operator()(std::size_t e, const DemoAbsence& a) const { return e < a.employee; }
};

// Days of the pay an employee was away, by kind of absence.
struct AbsentDays {
    int vacation = 0;
    int sick = 0;
    int unpaid = 0;
};

AbsentDays absentDays(const DemoCompany& company, std::size_t employee, const Pay& p) {
    AbsentDays days;
    const auto [from, to] =
        std::equal_range(company.absences.begin(), company.absences.end(), employee, ByEmployee{});
    for (auto it = from; it != to; ++it) {
        const DemoAbsence& a = *it;
        if (a.year != p.year || a.month != p.month) continue;
        const int overlap = std::max(0, std::min(a.last, p.last) - std::max(a.first, p.first) + 1);
        if (a.conceptCode == kVacation) days.vacation += overlap;
        else if (a.conceptCode == kSickLeave) days.sick += overlap;
        else if (a.conceptCode == kUnpaidLeave) days.unpaid += overlap;
    }
    return days;
}

// Solidarity fund rate, in tenths of a percent, by the monthly contribution
// base in minimum wages of the year.
Money solidarityRate(Money monthly, Money minWage) {
    if (monthly < 4 * minWage) return 0;
    if (monthly < 16 * minWage) return 10;
    if (monthly >= 20 * minWage) return 20;
    return 10 + 2 * (monthly / minWage - 15);
}

// Service bonus: half a month a semester worked, paid with the last pay of
// June and with the first pay of December (the only one of a monthly
// payroll).
Money serviceBonus(const DemoEmployee& e, const Pay& p) {
    if (e.integral()) return 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
    if (p.payDay == day(2025, 6, 30)) {
        start = day(2025, 1, 1);
        end = day(2025, 6, 30);
    } else if (p.year == 2025 && p.month == 12 && p.first == 1) {
        start = day(2025, 7, 1);
        end = day(2025, 12, 30);
    } else if (p.payDay == day(2026, 6, 30)) {
        start = day(2026, 1, 1);
        end = day(2026, 6, 30);
    } else {
        return 0;
    }
    const auto days = std::min<std::int64_t>(180, days360(std::max(e.hired, start), end));
    return days > 0 ? share(e.salaryOn(p.payDay), days, 360) : 0;
}

// Interest on the 2025 severance, 12 % a year, paid in January.
Money severanceInterest(const DemoEmployee& e, const Pay& p) {
    if (e.integral() || p.payDay != day(2026, 1, 15) || e.hired >= day(2026, 1, 1)) return 0;
    const auto days =
        std::min<std::int64_t>(360, days360(std::max(e.hired, day(2025, 1, 1)), day(2025, 12, 30)));
    const Money severance = share(e.salary2025, days, 360);
    return share(severance, days * 12, 360 * 100);
}

// Days of the pay worked, that is neither on leave nor on vacation.
int daysWorked(const DemoEmployee& e, const Pay& p, const AbsentDays& absent) {
    return std::max(0, daysEmployed(e, p) - (absent.vacation + absent.sick + absent.unpaid));
}

// The salary of the days worked; the second fortnight gets the rest of the
// month, so a full month adds up to the monthly salary.
Money salaryOfPay(const DemoCompany& company, std::size_t i, const Pay& p, const AbsentDays& absent,
                  Money monthly) {
    const DemoEmployee& e = company.employees[i];
    const int worked = daysWorked(e, p, absent);
    if (p.first != 16) return share(monthly, worked, 30);
    const Pay firstHalf{p.year, p.month, 1, 15, day(p.year, p.month, 15), p.monthIndex};
    const int before = daysWorked(e, firstHalf, absentDays(company, i, firstHalf));
    return share(monthly, before + worked, 30) - share(monthly, before, 30);
}

// Passes on the rows of one employee's pay, leaving out amounts of 0.
class PayRows {
public:
    PayRows(const std::function<void(const HistoryRow&)>& out, std::size_t employee)
        : out_(out), employee_(employee) {}

    void add(std::string_view conceptCode, const Pay& p, Money amount) const {
        if (amount > 0) out_({employee_, conceptCode, p.payDay, amount});
    }

private:
    const std::function<void(const HistoryRow&)>& out_;
    std::size_t employee_;
};

void writePay(const PayRows& out, DemoRandom& rng, const DemoCompany& company, std::size_t i,
              const Pay& p) {
    const DemoEmployee& e = company.employees[i];
    const int employed = daysEmployed(e, p);
    if (employed == 0) return;
    const Money monthly = e.salaryOn(p.payDay);
    const Money minWage = p.year >= 2026 ? kMinWage2026 : kMinWage2025;
    const AbsentDays absent = absentDays(company, i, p);
    const int vacation = absent.vacation;
    const int sick = absent.sick;

    const Money salary = salaryOfPay(company, i, p, absent, monthly);
    const Money vacationPay = share(monthly, vacation, 30);
    const Money sickPay = share(std::max(share(monthly, 2, 3), minWage), sick, 30);
    const Money perHour = kLegalMonthlyHours * 100;  // a month of hours, the surcharge in percent
    const Money overtime =
        e.overtime && rng.percent(45) ? share(monthly, rng.between(2, 16) * 125, perHour) : 0;
    const Money night = e.nightShift ? share(monthly, rng.between(8, 40) * 35, perHour) : 0;
    const Money commissions =
        e.commissions && p.monthEnd() ? share(monthly, rng.between(3, 30), 100) : 0;
    const Money earned = salary + vacationPay + sickPay + overtime + night + commissions;
    const Money contributionBase = e.integral() ? share(earned, 70, 100) : earned;
    const Money pension = share(contributionBase, 4, 100);
    const Money health = share(contributionBase, 4, 100);

    out.add(e.integral() ? kIntegralSalary : kSalary, p, salary);
    out.add(kVacation, p, vacationPay);
    out.add(kSickLeave, p, sickPay);
    out.add(kOvertime, p, overtime);
    out.add(kNightSurcharge, p, night);
    out.add(kCommissions, p, commissions);
    out.add(kServiceBonus, p, serviceBonus(e, p));
    out.add(kSeveranceInterest, p, severanceInterest(e, p));
    if (e.withdrawalDay == p.payDay) out.add(kSeveranceWithdrawal, p, e.withdrawal);
    if (p.monthEnd()) out.add(kFoodBonus, p, e.foodBonus);
    out.add(kTransportBonus, p, share(e.transportBonus, employed, e.monthly() ? 30 : 15));
    out.add(kPension, p, pension);
    const Money monthlyBase = e.integral() ? share(monthly, 70, 100) : monthly;
    out.add(kSolidarity, p, share(contributionBase, solidarityRate(monthlyBase, minWage), 1000));
    out.add(kHealth, p, health);
    if (p.monthEnd()) out.add(kAfc, p, share(monthly, e.afcPercent, 100));
    if (p.monthEnd())
        out.add(kHousingInterest, p, share(e.housingInterest, 1000 - 6 * p.monthIndex, 1000));
    // The withholding deducted at the previous percentage.
    if (e.procedure == "2")
        out.add(kConcept, p, share(earned - pension - health, e.withholding, 10'000));
}

}  // namespace

DemoCompany generateCompany(int employees) {
    DemoRandom rng(kSeed);
    DemoCompany company;
    company.employees.reserve(static_cast<std::size_t>(employees));
    for (int i = 0; i < employees; ++i) company.employees.push_back(drawEmployee(rng, i));
    drawSeveranceWithdrawals(rng, company);
    drawAbsences(rng, company);
    drawWorkerVariables(rng, company);
    return company;
}

void generateHistory(const DemoCompany& company,
                     const std::function<void(const HistoryRow&)>& out) {
    DemoRandom rng(kSeed ^ 0x9E3779B97F4A7C15ULL);
    for (std::size_t i = 0; i < company.employees.size(); ++i) {
        const PayRows rows(out, i);
        for (const Pay& p : paysOf(company.employees[i])) writePay(rows, rng, company, i, p);
    }
}

}  // namespace kolt3::cli::demo
