/*
 * Builds an invented company with thirteen months of payroll and writes it into an SQLite
 * database. createDemoCompany draws employees, absences and declared values in memory from a fixed
 * seed, then writes them with the reference data, the run parameters and the pay history inside
 * one transaction. Random numbers are taken in a fixed order, so adding, dropping or moving a draw
 * changes what is drawn after it. Absences and variables point at employees by their position in
 * the vector. The tables must already exist, and EMP, CPT and NOMINA_HIST must be empty.
 */
#include "cli/demo.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/dates.h"

namespace kolt3::cli {

namespace {

// Amounts are whole pesos, computed in integers so that every machine and
// compiler writes the same figures.
using Money = std::int64_t;

constexpr std::string_view kConcept = "RF01";
// The fixed roles in applyRole reach index 215 and the last late hire sits at index 232, so a
// count of 232 or less would drop some of those cases.
constexpr int kEmployees = 240;
// Seeds drawCompany directly and, mixed with a second constant, writeHistory. Another value gives
// another company, though the fixed roles stay where they are.
constexpr std::uint64_t kSeed = 0x6B6F6C7433646D6FULL;

constexpr Money kMinWage2025 = 1'423'500;
constexpr Money kMinWage2026 = 1'750'905;
// The same figure stands in the 2026 row of kUvt and, as text, in the RetVlrUVT parameter; the
// three have to change together.
constexpr Money kUvt2026 = 52'374;
constexpr Money kIntegralMinimum2026 = 13 * kMinWage2026;
constexpr int kLegalMonthlyHours = 220;

// The history covers thirteen months, June 2025 to June 2026.
constexpr int kHistoryFirstYear = 2025;
constexpr int kHistoryFirstMonth = 6;
// historyEnd states the last day of these thirteen months as a date of its own, so a change here
// needs the same change there.
constexpr int kHistoryMonths = 13;

struct CivilDay {
    int year;
    int month;
    int day;
};

// The run the demo is made for, and its cut-off date (the same for the
// denominators and for the exempt income).
constexpr CivilDay kPeriodFirst{2025, 7, 1};
constexpr CivilDay kPeriodLast{2026, 6, 30};
constexpr CivilDay kCutOff{2025, 12, 31};

std::int32_t day(int year, int month, int dayOfMonth) {
    return static_cast<std::int32_t>(dayNumber(year, month, dayOfMonth));
}

std::int32_t day(CivilDay d) { return day(d.year, d.month, d.day); }

// The first of the next month less one day, which needs no table of month lengths. December passes
// month 13, so this relies on dayNumber carrying it into January.
std::int32_t lastDayOfMonth(int year, int month) { return day(year, month + 1, 1) - 1; }

std::int32_t historyEnd() { return day(2026, 6, 30); }
// Salaries rise on 1 January 2026.
std::int32_t raiseDay() { return day(2026, 1, 1); }

// amount * num / den, rounded half up (amounts are never negative here).
Money share(Money amount, Money num, Money den) { return (amount * num + den / 2) / den; }

// xorshift64*: a small generator of our own, so the sequence is the same with
// every standard library.
class DemoRandom {
public:
    // A zero state would stay zero through every shift and exclusive or, and the generator would
    // return nothing but zeros; 1 takes its place.
    explicit DemoRandom(std::uint64_t seed) : state_(seed != 0 ? seed : 1) {}

    // The multiplication shapes only the number returned. The state keeps the value from before
    // it, which is what the next call continues from.
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }

    // A whole number from lo to hi, both included.
    std::int64_t between(std::int64_t lo, std::int64_t hi) {
        // Needs lo <= hi. The + 1 makes hi reachable: between(0, 99) has a span of 100 and
        // remainders 0 to 99. The low 11 bits are dropped first because they are the weakest ones
        // of this generator.
        const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
        return lo + static_cast<std::int64_t>((next() >> 11) % span);
    }

    // Uses up one number whatever p is; 0 is never true and 100 always is.
    bool percent(int p) { return between(0, 99) < p; }

    template <std::size_t N>
    std::string_view pick(const std::array<std::string_view, N>& items) {
        return items[static_cast<std::size_t>(between(0, static_cast<std::int64_t>(N) - 1))];
    }

private:
    std::uint64_t state_;
};

// ---------------------------------------------------------------------------
// Reference data

constexpr auto kSurnames = std::to_array<std::string_view>({
    "RODRÍGUEZ", "GÓMEZ",    "GONZÁLEZ", "MARTÍNEZ",  "GARCÍA",   "LÓPEZ",    "HERNÁNDEZ", "SÁNCHEZ",
    "RAMÍREZ",   "PÉREZ",    "DÍAZ",     "MUÑOZ",     "ROJAS",    "MORENO",   "JIMÉNEZ",   "VARGAS",
    "CASTRO",    "GUTIÉRREZ", "ÁLVAREZ", "RUIZ",      "SUÁREZ",   "ORTIZ",    "TORRES",    "QUINTERO",
    "OSORIO",    "CARDONA",  "RESTREPO", "CASTAÑO",   "ARIAS",    "GIRALDO",  "MEJÍA",     "OSPINA",
    "ZAPATA",    "HENAO",    "BETANCUR", "AGUDELO",   "VALENCIA", "LONDOÑO",  "MONTOYA",   "PEÑA",
    "ACEVEDO",   "BOTERO",   "CÁRDENAS", "SALAZAR",   "HERRERA",  "MEDINA",   "PATIÑO",    "IBÁÑEZ",
    "NÚÑEZ",     "ORDÓÑEZ",  "CAICEDO",  "ARANGO",    "VÁSQUEZ",  "ROMERO",   "BELTRÁN",   "CEBALLOS",
    "OCAMPO",    "MORALES",  "PARRA",    "CORTÉS",    "BOLAÑOS",  "GALEANO",  "MONTAÑO",   "URIBE",
});

constexpr auto kWomenNames = std::to_array<std::string_view>({
    "MARÍA JOSÉ",      "ANA MARÍA",       "LUZ MARINA",      "SANDRA PATRICIA", "CLAUDIA MILENA", "DIANA CAROLINA",
    "PAULA ANDREA",    "MARÍA FERNANDA",  "LAURA CAMILA",    "VALENTINA",       "ÁNGELA MARÍA",   "MÓNICA",
    "NATALIA",         "LUISA FERNANDA",  "YOLANDA",         "GLORIA INÉS",     "BEATRIZ ELENA",  "MARTHA LUCÍA",
    "JIMENA",          "SOFÍA",           "ISABEL CRISTINA", "ROCÍO",           "LUCÍA",          "LEIDY JOHANA",
    "ESTEFANÍA",       "DANIELA",         "MARIANA",         "XIMENA",          "ADRIANA",        "MARÍA DEL PILAR",
    "NIDIA ESPERANZA", "YURANI",
});

constexpr auto kMenNames = std::to_array<std::string_view>({
    "JUAN CARLOS",   "JOSÉ LUIS",      "CARLOS ANDRÉS", "LUIS FERNANDO", "JORGE IVÁN",     "ANDRÉS FELIPE",
    "JUAN DAVID",    "NICOLÁS",        "SEBASTIÁN",     "SANTIAGO",      "MATÍAS",         "JULIÁN",
    "JESÚS ANTONIO", "HERNÁN",         "RAMÓN",         "IVÁN DARÍO",    "JOSÉ MANUEL",    "ÓSCAR EDUARDO",
    "CÉSAR AUGUSTO", "FABIÁN",         "JOAQUÍN",       "MARTÍN",        "DAVID ESTEBAN",  "JHON JAIRO",
    "WILSON",        "DIEGO ALEJANDRO", "GERMÁN",       "ÁLVARO",        "EFRAÍN",         "RUBÉN DARÍO",
    "MAURICIO",      "NÉSTOR",
});

// Cost centres: the employee's reference code (DATO_EMV).
constexpr auto kCostCentres = std::to_array<std::string_view>({
    "CC-1100",  // administración
    "CC-1200",  // contabilidad
    "CC-2100",  // ventas
    "CC-3100",  // producción
    "CC-3200",  // logística
    "CC-4100",  // sistemas
});
// Has to equal an entry of kCostCentres, as does the production centre below; otherwise
// drawPayFeatures would give nobody commissions or night work.
constexpr std::string_view kSalesCentre = "CC-2100";
constexpr std::string_view kProductionCentre = "CC-3100";

struct DemoConcept {
    std::string_view code;
    std::string_view name;
    // writeConcepts turns each entry that is not blank into one AGRUPACION row, so a concept can
    // belong to two groupings at most.
    std::array<std::string_view, 2> groupings;  // blank = none
};

constexpr std::string_view kSalary = "0001";
constexpr std::string_view kIntegralSalary = "0002";
constexpr std::string_view kOvertime = "0010";
constexpr std::string_view kNightSurcharge = "0011";
constexpr std::string_view kCommissions = "0015";
constexpr std::string_view kServiceBonus = "0020";
constexpr std::string_view kVacation = "0030";
constexpr std::string_view kSeveranceWithdrawal = "0040";
constexpr std::string_view kSeveranceInterest = "0050";
constexpr std::string_view kFoodBonus = "0060";
constexpr std::string_view kTransportBonus = "0061";
constexpr std::string_view kSickLeave = "0070";
constexpr std::string_view kUnpaidLeave = "0071";
constexpr std::string_view kPension = "0100";
constexpr std::string_view kSolidarity = "0101";
constexpr std::string_view kAfc = "0102";
constexpr std::string_view kHealth = "0110";
constexpr std::string_view kHousingInterest = "0120";

// Bonuses are income (BASE) that the bonus deduction takes back out; other
// income is income (BASE) that the run subtracts; interest on severance is
// gross income only.
constexpr auto kConcepts = std::to_array<DemoConcept>({
    {kSalary, "SALARIO BÁSICO", {"BASE", "BSAL"}},
    {kIntegralSalary, "SALARIO INTEGRAL", {"BASE", "BSAL"}},
    {kOvertime, "HORAS EXTRAS DIURNAS", {"BASE", "BSAL"}},
    {kNightSurcharge, "RECARGO NOCTURNO", {"BASE", "BSAL"}},
    {kCommissions, "COMISIONES", {"BASE", "BSAL"}},
    {kServiceBonus, "PRIMA DE SERVICIOS", {"BASE", ""}},
    {kVacation, "VACACIONES DISFRUTADAS", {"BASE", "BSAL"}},
    {kSeveranceWithdrawal, "RETIRO PARCIAL DE CESANTÍAS", {"BASE", "OTRI"}},
    {kSeveranceInterest, "INTERESES DE CESANTÍAS", {"INTC", ""}},
    {kFoodBonus, "BONO DE ALIMENTACIÓN", {"BASE", "BONO"}},
    {kTransportBonus, "BONO DE TRANSPORTE", {"BASE", "BONO"}},
    {kSickLeave, "INCAPACIDAD ENFERMEDAD GENERAL", {"BASE", "AUSE"}},
    {kUnpaidLeave, "LICENCIA NO REMUNERADA", {"AUSE", ""}},
    {kPension, "APORTE PENSIÓN OBLIGATORIA", {"PENS", ""}},
    {kSolidarity, "FONDO DE SOLIDARIDAD PENSIONAL", {"PENS", ""}},
    {kAfc, "APORTE VOLUNTARIO CUENTA AFC", {"PENS", ""}},
    {kHealth, "APORTE SALUD OBLIGATORIA", {"SALU", ""}},
    {kHousingInterest, "INTERESES CRÉDITO DE VIVIENDA", {"VIVI", ""}},
    {kConcept, "RETENCION SEMESTRAL", {"", ""}},
});

struct UvtValue {
    int year;
    Money value;
};

constexpr auto kUvt = std::to_array<UvtValue>({
    {2012, 26049}, {2013, 26841}, {2014, 27485}, {2015, 28279}, {2016, 29753},
    {2017, 31859}, {2018, 33156}, {2019, 34270}, {2020, 35607}, {2021, 36308},
    {2022, 38004}, {2023, 42412}, {2024, 47065}, {2025, 49799}, {2026, 52374},
});

// The monthly withholding table of article 383, in UVT; upTo 0 = no upper end.
struct TaxBracket {
    // The tax in UVT for an income x is (x - minus) * rate / 100 + plus. For 200 UVT the third row
    // gives (200 - 150) * 28 / 100 + 10 = 24 UVT.
    int from;
    // The 0 of the last bracket is written to the database as NULL.
    int upTo;
    int rate;
    int minus;
    int plus;
};

// Keep the rows in ascending order: estimatedWithholding goes through all of them and keeps the
// result of the last one whose lower end the income passes.
constexpr auto kTable383 = std::to_array<TaxBracket>({
    {0, 95, 0, 0, 0},
    {95, 150, 19, 95, 0},
    {150, 360, 28, 150, 10},
    {360, 640, 33, 360, 69},
    {640, 945, 35, 640, 162},
    {945, 2300, 37, 945, 268},
    {2300, 0, 39, 2300, 770},
});

// Hire dates of the employees who join during the run's period, in days
// from a date of the run: on its first day, on the cut-off date and the day
// after, the day before its end and on its last day (passed over by the run).
struct LateHire {
    // Points at one of the run's date constants, so these hires move along when the period or the
    // cut-off date changes.
    const CivilDay* anchor;
    // May be negative: -29 from 30 June 2026 is 1 June 2026.
    int days;
};

// Row n belongs to the employee at index 15 * n + 7, so another row takes effect only if
// kEmployees is large enough to reach that index.
constexpr auto kLateHires = std::to_array<LateHire>({
    {&kPeriodFirst, 0},  {&kPeriodFirst, 12}, {&kPeriodFirst, 25}, {&kPeriodFirst, 32},
    {&kPeriodFirst, 46}, {&kPeriodFirst, 60}, {&kPeriodFirst, 74}, {&kCutOff, 0},
    {&kCutOff, 1},       {&kCutOff, 15},      {&kCutOff, 34},      {&kCutOff, 48},
    {&kPeriodLast, -29}, {&kPeriodLast, -14}, {&kPeriodLast, -1},  {&kPeriodLast, 0},
});

// ---------------------------------------------------------------------------
// The company, drawn in memory

struct DemoEmployee {
    std::string code;
    std::string surnames;
    std::string names;
    std::string secondId;
    std::string payrollType = "QUIN";
    // "2" marks an integral salary, which integral() tests; applyRole and drawPayFeatures set it.
    std::string relation = "1";
    // With "1" the employee has no previous percentage, and writePay writes no withholding rows.
    std::string procedure = "2";
    std::string costCentre;
    std::string status;          // "" active, "R" retired
    std::int32_t hired = 0;
    // Set to the end of the history or to the end of some month, never to a day within one.
    // daysEmployed depends on that, since it treats a pay as wholly before or wholly after this
    // day.
    std::int32_t lastDay = 0;    // last day paid
    Money salary2025 = 0;        // monthly
    Money salary2026 = 0;
    // 365 stands for 3.65 %. writeEmployees divides by 100 for the column, and writePay divides by
    // 10,000 to apply it to an amount.
    int withholding = 0;         // previous percentage, in hundredths
    int benefitFactor = 0;       // FACT_PREST
    int payable = 1;             // IND_P_LIQ
    bool overtime = false;
    bool nightShift = false;
    bool commissions = false;
    Money foodBonus = 0;         // a month
    Money transportBonus = 0;    // a fortnight
    int afcPercent = 0;
    Money housingInterest = 0;   // first month's interest of a housing loan
    // 0 means no withdrawal. Otherwise it must be exactly the payDay of a pay, because writePay
    // compares the two for equality.
    std::int32_t withdrawalDay = 0;
    Money withdrawal = 0;

    bool integral() const { return relation == "2"; }
    bool monthly() const { return payrollType == "MENS"; }
    // Pays ask for the salary of their pay day. The raise falls on the first of a month, so no pay
    // spans both salaries.
    Money salaryOn(std::int32_t d) const { return d < raiseDay() ? salary2025 : salary2026; }
};

struct DemoAbsence {
    // Position in DemoCompany::employees, so that vector must not be reordered or shortened once
    // absences are drawn.
    std::size_t employee;
    std::string_view conceptCode;
    std::string_view type;
    int year;
    int month;
    // Both ends count, and first is never after last. The days run to 30, or to 28 in February.
    int first;  // days of the month, 30-day payroll months
    int last;
};

struct WorkerVariable {
    std::size_t employee;
    int number;
    // Pesos for numbers 1 and 2; for number 3 it is just 1.
    Money value;
};

struct DemoCompany {
    std::vector<DemoEmployee> employees;
    std::vector<DemoAbsence> absences;
    std::vector<WorkerVariable> variables;
};

// True for 7, 22, 37 and so on up to 232, which is row 15 of kLateHires; the second test keeps
// index / 15 inside the table. None of the indices with a fixed role in applyRole leaves 7 when
// divided by 15, so the two groups do not meet.
bool isLateHire(int index) { return index % 15 == 7 && index / 15 < static_cast<int>(kLateHires.size()); }

// Steps of 13 keep the codes distinct and ascending: 10010101, 10010114, 10010127.
std::string employeeCode(int index) { return std::to_string(10010101 + 13 * index); }

std::string drawSurnames(DemoRandom& rng) {
    // Each surname is drawn in its own statement because C++ leaves the order of two calls within
    // one expression open, and compilers could then swap the two names.
    const std::string_view first = rng.pick(kSurnames);
    const std::string_view second = rng.pick(kSurnames);
    return std::string(first) + " " + std::string(second);
}

std::string drawNames(DemoRandom& rng) {
    // Two numbers are used for either answer, since only the chosen list is drawn from.
    const bool woman = rng.percent(50);
    return std::string(woman ? rng.pick(kWomenNames) : rng.pick(kMenNames));
}

// Hire dates lean to recent years, back to 1995; a few joined in 2025.
std::int32_t drawHireDate(DemoRandom& rng) {
    // Averaging r with its square bends an even draw towards small values. With r = 500 the
    // formula gives (250 + 500) * 30 / 2000 = 11, plus 1 is 12 years back, or 2013; r = 999 gives
    // 30 years, or 1995. In 8 % of cases r is ignored and the year is 2025.
    const std::int64_t r = rng.between(0, 999);
    const auto yearsBack = rng.percent(8) ? 0 : 1 + static_cast<int>((r * r / 1000 + r) * 30 / 2000);
    const auto month = static_cast<int>(rng.between(1, 12));
    // Stops at 28 so that the day exists in every month.
    const auto dayOfMonth = static_cast<int>(rng.between(1, 28));
    return day(2025 - yearsBack, month, dayOfMonth);
}

Money drawSalary2026(DemoRandom& rng) {
    // Places the employee on a scale of 100, where below is the upper end of each step. Tiers 0 to
    // 17 earn the minimum wage; tier 50 passes the first range, falls under 65 and gets 2.6 to 4.8
    // million.
    const std::int64_t tier = rng.between(0, 99);
    if (tier < 18) return kMinWage2026;
    struct Range {
        int below;
        Money lo, hi;  // thousands of pesos
    };
    static constexpr std::array<Range, 5> ranges{{
        {40, 1'800, 2'600}, {65, 2'600, 4'800}, {82, 4'800, 9'500}, {92, 9'500, 18'000}, {100, 18'000, 40'000},
    }};
    for (const Range& range : ranges) {
        if (tier < range.below) return rng.between(range.lo, range.hi) * 1000;
    }
    // The last range takes every tier up to 99, so the loop has already returned by now.
    return kMinWage2026;
}

// The 2025 salary before the January raise.
Money salary2025For(const DemoEmployee& e) {
    // The minimum wage has its own legal figure for each year, so it is not worked back from the
    // raise.
    if (e.salary2026 == kMinWage2026) return kMinWage2025;
    // Takes out a raise of 7 % and rounds to whole thousands: 5,350,000 * 100 / 107,000 = 5,000,
    // which gives 5,000,000.
    return share(e.salary2026, 100, 107'000) * 1000;
}

// A cédula: eight digits for older employees, ten for younger ones.
std::string drawSecondId(DemoRandom& rng, std::int32_t hired) {
    // Depends on the final hire date, so drawEmployee calls this after applyRole, which may move
    // it.
    if (hired < day(2005, 1, 1)) return std::to_string(rng.between(10'000'000, 99'999'999));
    return std::to_string(rng.between(1'000'000'000, 1'152'999'999));
}

// The previous semi-annual percentage, roughly what the table gives for the
// salary after contributions and the exempt quarter, in hundredths.
int estimatedWithholding(const DemoEmployee& e) {
    // Worked for an ordinary salary of 10,000,000: 92 % leaves 9,200,000 and 75 % of that
    // 6,900,000, or 13,174 hundredths of UVT. The 19 % bracket gives (13,174 - 9,500) * 19 / 100 =
    // 698 hundredths, about 365,570 pesos, and the result is 365, that is 3.65 %. An integral
    // salary starts from 70 % of its amount.
    Money base = e.integral() ? share(e.salary2026, 70, 100) : e.salary2026;
    base = share(base, 92, 100);
    base = share(base, 75, 100);
    const Money inUvt = base * 100 / kUvt2026;  // hundredths of UVT
    Money taxInUvt = 0;
    for (const TaxBracket& b : kTable383) {
        // Each bracket passed overwrites the one before, so the highest one reached decides.
        // Bounds are multiplied by 100 to match inUvt.
        if (inUvt > b.from * 100) taxInUvt = (inUvt - b.minus * 100) * b.rate / 100 + b.plus * 100;
    }
    const Money tax = taxInUvt * kUvt2026 / 100;
    // Divides by the full salary, not the reduced base, so the salary has to be set and above zero
    // before this is called.
    return static_cast<int>(tax * 10'000 / e.salary2026);
}

// Fixed roles, so that the run meets every case the demo is meant to show.
void applyRole(DemoEmployee& e, int index) {
    // Moves the hire date only when it falls in 2025 or later; an older date that was drawn stays.
    // Without it a role such as retired in September 2025 could land on someone hired after that.
    auto longStanding = [&e](int year) {
        if (e.hired >= day(2025, 1, 1)) e.hired = day(year, 3, 16);
    };
    // The last day is a month end, so the final pay is a whole one and later pays are left out of
    // the history.
    auto retire = [&](int year, int month) {
        e.status = "R";
        e.lastDay = lastDayOfMonth(year, month);
        longStanding(2010);
    };
    if (isLateHire(index)) {
        const LateHire& hire = kLateHires[static_cast<std::size_t>(index / 15)];
        // Replaces the drawn hire date; the draw was made all the same, so the other employees
        // come out alike.
        e.hired = day(*hire.anchor) + hire.days;
    }
    switch (index) {
    case 3:  // integral salaries with their own benefit factor
    case 100:
        // Only the 2026 salary is set here. drawEmployee derives the 2025 one from it afterwards.
        e.salary2026 = index == 3 ? 28'500'000 : 35'000'000;
        e.relation = "2";
        e.benefitFactor = 25;
        longStanding(2012);
        break;
    case 12:  // housing loans paid through payroll
    case 140:
        e.salary2026 = index == 12 ? 8'400'000 : 12'600'000;
        e.housingInterest = index == 12 ? 1'850'000 : 3'400'000;
        longStanding(2016);
        break;
    case 30:  // retired at the end of a month: the selection skips them
        retire(2025, 9);
        break;
    case 90:
        retire(2025, 11);
        break;
    case 150:
        retire(2026, 2);
        break;
    case 180:
        retire(2026, 4);
        break;
    case 45:  // not to be settled
    case 120:
        e.payable = 0;
        // The pay history is still written in full, as writeHistory does not look at this field.
        break;
    case 60:  // a payroll type without its TNM row
        // drawPayFeatures leaves this type alone and monthly() is false for it, so the employee is
        // paid by fortnights.
        e.payrollType = "TEMP";
        break;
    case 200:  // active but unpaid since before the period (long leave):
    case 215:  // no accumulated income, so the run does not calculate them
        // June 2025 is the first month of the history, so these two keep the pay of that month and
        // nothing later, with a status that still says active.
        e.lastDay = lastDayOfMonth(2025, 6);
        longStanding(2014);
        break;
    default:
        break;
    }
}

void drawPayFeatures(DemoRandom& rng, DemoEmployee& e) {
    // Several draws below stand behind a condition on the salary or the role and are skipped when
    // it fails. Moving a threshold therefore changes which numbers all later employees receive.
    const Money s = e.salary2026;
    if (e.relation != "2" && s >= kIntegralMinimum2026 && rng.percent(50)) e.relation = "2";
    // Has to follow the line that may turn the salary into an integral one, since integral
    // salaries are paid monthly whatever their amount.
    if (e.payrollType != "TEMP" && (e.integral() || s >= 12'000'000)) e.payrollType = "MENS";
    e.overtime = s <= 2'600'000 && rng.percent(55);
    // Night work is given only to people who also do overtime, so it never reaches salaries above
    // 2,600,000.
    e.nightShift = e.overtime && e.costCentre == kProductionCentre && rng.percent(50);
    e.commissions = e.costCentre == kSalesCentre && s <= 9'500'000;
    // 120,000 to 300,000 a month. The next line covers salaries from 18 million, so the two cannot
    // both apply.
    if (s <= 4'800'000 && rng.percent(60)) e.foodBonus = rng.between(12, 30) * 10'000;
    if (s >= 18'000'000 && rng.percent(15)) e.foodBonus = 500'000;
    if (s <= 2'600'000 && rng.percent(40)) e.transportBonus = rng.between(6, 12) * 10'000;
    if (s >= 6'000'000 && rng.percent(30)) e.afcPercent = static_cast<int>(rng.between(5, 25));
}

// New hires start on procedure 1; a few long-standing employees stayed on it.
void drawWithholding(DemoRandom& rng, DemoEmployee& e) {
    const bool recent = e.hired >= day(2025, 7, 6);
    // Those hired from January 2026 on get procedure 1 without a draw, those hired between 6 July
    // and December 2025 in 70 % of cases, and everyone else in 3 %.
    if ((recent && (e.hired >= raiseDay() || rng.percent(70))) || (!recent && rng.percent(3))) {
        e.procedure = "1";
        // Leaves withholding at 0.
        return;
    }
    e.withholding = estimatedWithholding(e);
    // Shifts the estimate by up to 0.40 points either way, so 365 becomes 325 to 405, and never
    // below 0. An estimate of 0 stays 0 and uses no draw.
    if (e.withholding > 0) e.withholding = std::max(0, e.withholding + static_cast<int>(rng.between(-40, 40)));
}

DemoEmployee drawEmployee(DemoRandom& rng, int index) {
    DemoEmployee e;
    e.code = employeeCode(index);
    e.surnames = drawSurnames(rng);
    e.names = drawNames(rng);
    e.hired = drawHireDate(rng);
    e.salary2026 = drawSalary2026(rng);
    e.costCentre = std::string(rng.pick(kCostCentres));
    // Set before applyRole, which shortens it for employees who retire or are on long leave.
    e.lastDay = historyEnd();
    // Comes after the basic draws, which it overrides, and before everything derived from them:
    // the second id reads the hire date, the 2025 salary reads the 2026 one, and the pay features
    // and withholding read both salary and role.
    applyRole(e, index);
    e.secondId = drawSecondId(rng, e.hired);
    e.salary2025 = salary2025For(e);
    drawPayFeatures(rng, e);
    // Goes last because the estimate depends on integral(), which drawPayFeatures may still
    // change.
    drawWithholding(rng, e);
    return e;
}

bool employedAllMonth(const DemoEmployee& e, int year, int month) {
    // Someone hired on the first of the month does not count as employed for all of it, because
    // the comparison is strict.
    return e.hired < day(year, month, 1) && e.lastDay >= lastDayOfMonth(year, month);
}

// Partial withdrawals of severance (other income): the first ones fall in
// the run's period, before and after the cut-off date.
void drawSeveranceWithdrawals(DemoRandom& rng, DemoCompany& company) {
    // Each date is a 15th or the last day of its month, the two kinds of day on which pays fall.
    static constexpr auto payDays = std::to_array<CivilDay>({
        {2026, 2, 15}, {2026, 5, 15}, {2025, 9, 15}, {2026, 4, 30},
        {2025, 11, 30}, {2026, 3, 15}, {2025, 7, 31}, {2026, 1, 31},
    });
    std::size_t drawn = 0;
    for (DemoEmployee& e : company.employees) {
        if (drawn == payDays.size()) break;
        // The draw is the last test, so people who are ruled out use no number. Integral salaries,
        // hires from 2025 on and retired employees are ruled out.
        if (e.integral() || e.hired >= day(2025, 1, 1) || !e.status.empty() || !rng.percent(6)) continue;
        // Dates are handed out in table order, one to each person chosen, and the loop ends when
        // they run out.
        e.withdrawalDay = day(payDays[drawn++]);
        // Between half a salary and two and a half, in whole thousands: 4,000,000 * 150 / 100,000
        // = 6,000, which gives 6,000,000.
        e.withdrawal = share(e.salary2026, rng.between(50, 250), 100'000) * 1000;
    }
}

// One absence for some employees, inside one month they worked in full.
void drawAbsences(DemoRandom& rng, DemoCompany& company) {
    for (std::size_t i = 0; i < company.employees.size(); ++i) {
        // 0 to 9 is sick leave, 10 to 13 unpaid leave, 14 to 27 vacation, and from 28 on there is
        // no absence.
        const std::int64_t kind = rng.between(0, 99);
        if (kind >= 28) continue;
        const auto monthIndex = static_cast<int>(rng.between(0, kHistoryMonths - 1));
        // Counts months from January 2025 as 0, so that division gives the year and the remainder
        // the month: monthIndex 7 gives 12, which is January 2026.
        const int month0 = kHistoryFirstMonth - 1 + monthIndex;
        const int year = kHistoryFirstYear + month0 / 12;
        const int month = month0 % 12 + 1;
        const auto first = static_cast<int>(rng.between(1, 24));
        // Starts out as a one-day vacation; the branches below change the concept and type for the
        // other kinds, and last is set at the end.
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
        // Tested only after all the draws, so whether someone worked that month does not shift the
        // numbers of the employees that follow.
        if (!employedAllMonth(company.employees[i], year, month)) continue;
        // Cut at the end of the month, so an absence may be shorter than drawn: 15 days from day
        // 20 end on day 30 and leave 11. As first is at most 24, at least one day remains even in
        // February.
        a.last = std::min(first + static_cast<int>(length) - 1, month == 2 ? 28 : 30);
        company.absences.push_back(a);
    }
}

// Declared deductions: prepaid health (1), housing interest (2), dependants (3).
void drawWorkerVariables(DemoRandom& rng, DemoCompany& company) {
    for (std::size_t i = 0; i < company.employees.size(); ++i) {
        const DemoEmployee& e = company.employees[i];
        // Retired employees declare nothing and use no draws.
        if (!e.status.empty()) continue;
        const Money s = e.salary2026;
        // Monthly amounts in proportion to the salary, in tens of thousands.
        if (s >= 4'800'000 && rng.percent(35)) {
            // Works out at 2 to 6 % of the salary: 8,000,000 * 3 / 1,000,000 = 24, which gives
            // 240,000.
            company.variables.push_back({i, 1, share(s, rng.between(2, 6), 1'000'000) * 10'000});
        }
        if (e.housingInterest > 0) {
            // The housing loans from applyRole declare the first month's interest rounded to ten
            // thousand plus 50,000, so 1,850,000 gives 1,900,000. Everyone else with a value 2
            // gets 8 to 30 % of the salary.
            company.variables.push_back({i, 2, share(e.housingInterest, 1, 10'000) * 10'000 + 50'000});
        } else if (s >= 4'800'000 && rng.percent(12)) {
            company.variables.push_back({i, 2, share(s, rng.between(8, 30), 1'000'000) * 10'000});
        }
        if (s >= 2'600'000 && rng.percent(30)) company.variables.push_back({i, 3, 1});
    }
}

DemoCompany drawCompany() {
    // One generator serves all the steps below, so their order is part of the result.
    DemoRandom rng(kSeed);
    DemoCompany company;
    company.employees.reserve(kEmployees);
    for (int i = 0; i < kEmployees; ++i) company.employees.push_back(drawEmployee(rng, i));
    // This and the next two steps go through the finished employee list, which has to be complete
    // before they start.
    drawSeveranceWithdrawals(rng, company);
    drawAbsences(rng, company);
    drawWorkerVariables(rng, company);
    return company;
}

// ---------------------------------------------------------------------------
// SQLite

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    // sqlite3_errmsg describes the latest call on the connection, so this must be called before
    // anything else touches db.
    throw std::runtime_error("demo: " + std::string(what) + ": " + sqlite3_errmsg(db));
}

// Owns one prepared statement for its lifetime. It cannot be copied, as two owners would finalise
// the same handle twice. The write functions keep theirs as locals, so on an exception they are
// finalised before the transaction rolls back.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // When preparing fails SQLite leaves stmt_ null, so nothing leaks although the destructor
        // does not run after a throw from here.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, sql);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the values in order, runs the statement and makes it ready again.
    template <class... Values>
    void run(const Values&... values) {
        // SQLite numbers parameters from 1, hence the increment before use. The comma fold binds
        // the values strictly from left to right.
        int i = 0;
        (bind(++i, values), ...);
        // Only SQLITE_DONE is accepted, so this is for statements that return no rows; queries go
        // through single.
        if (sqlite3_step(stmt_) != SQLITE_DONE) fail(db_, sqlite3_sql(stmt_));
        sqlite3_reset(stmt_);
        // A reset keeps the old bindings. Clearing them means a value left out of the next call
        // becomes NULL and not the one from the row before.
        sqlite3_clear_bindings(stmt_);
    }

    // The first column of the first row of a query.
    std::int64_t single() {
        const int rc = sqlite3_step(stmt_);
        // A query with no row is an error here, which suits COUNT(*), as it returns one row even
        // for an empty table.
        if (rc != SQLITE_ROW) fail(db_, sqlite3_sql(stmt_));
        // Read before the reset, after which the row is no longer available.
        const std::int64_t value = sqlite3_column_int64(stmt_, 0);
        sqlite3_reset(stmt_);
        return value;
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail(db_, sqlite3_sql(stmt_));
    }
    void bind(int i, std::string_view v) {
        // The length is passed because a string_view need not end in a zero byte, and
        // SQLITE_TRANSIENT makes SQLite take its own copy. An empty string goes in as empty text,
        // not as NULL.
        check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    void bind(int i, const std::string& v) { bind(i, std::string_view(v)); }
    // String literals need this overload: string_view and std::string would both accept them, and
    // the call would be ambiguous.
    void bind(int i, const char* v) { bind(i, std::string_view(v)); }
    void bind(int i, double v) { check(sqlite3_bind_double(stmt_, i, v)); }
    void bind(int i, std::int64_t v) { check(sqlite3_bind_int64(stmt_, i, v)); }
    // Without this one an int would convert equally well to double and to int64, and the call
    // would not compile.
    void bind(int i, int v) { check(sqlite3_bind_int64(stmt_, i, v)); }
    void bind(int i, std::nullptr_t) { check(sqlite3_bind_null(stmt_, i)); }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// All of the demo or nothing of it.
class Transaction {
public:
    // IMMEDIATE takes the write lock at once, so no other connection can add a company between the
    // check for an existing one and the first insert. If it fails, the constructor throws and
    // there is nothing to roll back.
    explicit Transaction(sqlite3* db) : db_(db) { exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        // Reached without a commit when some step threw. The result is ignored, since a destructor
        // running during an exception must not throw another.
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit() {
        exec("COMMIT");
        // Set only once COMMIT has succeeded; if it throws, the destructor still rolls back.
        done_ = true;
    }

private:
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_, sql);
    }
    sqlite3* db_;
    bool done_ = false;
};

std::string iso(std::int32_t d) { return dayToIso(d); }
// Run parameters carry dates as the day number in decimal digits, while the table columns get the
// text from iso.
std::string dayText(std::int32_t d) { return std::to_string(d); }
// A double holds whole numbers exactly up to 2^53, far above any amount here, so nothing is lost.
double pesos(Money m) { return static_cast<double>(m); }

void refuseExistingCompany(sqlite3* db) {
    for (const char* sql :
         {"SELECT COUNT(*) FROM EMP", "SELECT COUNT(*) FROM CPT", "SELECT COUNT(*) FROM NOMINA_HIST"}) {
        // Runs before the first insert and inside the transaction. One row in any of the three
        // tables is enough to refuse.
        if (Statement(db, sql).single() > 0) {
            throw std::runtime_error("demo: la base de datos ya tiene una compañía; no se sobrescribe");
        }
    }
}

void writeSystemRecords(sqlite3* db) {
    Statement tnm(db, "INSERT INTO TNM (TIPO_NOMINA, NOMBRE) VALUES (?, ?)");
    // Only these two payroll types are written; the TEMP type from applyRole is left without a row
    // on purpose.
    tnm.run("QUIN", "QUINCENAL");
    tnm.run("MENS", "MENSUAL");
    Statement vsy(db, "INSERT INTO VSY (SAL_MIN_CONV, SAL_MIN_LEGA, SAL_MIN_EMPR, PORC_SAL_INT, REL_SALIN) "
                      "VALUES (?, ?, ?, ?, ?)");
    vsy.run(pesos(kMinWage2026), pesos(kMinWage2026), pesos(kMinWage2026), 30.0, "2");
    Statement prf(db, "INSERT INTO PRF (CLASE_TIMP, EXN_SEM, PRC_OBL, VRB_SLD, N_VAR_TRAB) VALUES (?, ?, ?, ?, ?)");
    prf.run("383", 25.0, 30.0, 1, 2);
}

void writeLegalValues(sqlite3* db) {
    Statement uvt(db, "INSERT INTO VALOR_LEGAL (CLAVE, ANO, VALOR) VALUES ('UVT', ?, ?)");
    // The year is bound as text, the value as a number.
    for (const UvtValue& u : kUvt) uvt.run(std::to_string(u.year), pesos(u.value));
    Statement table(db, "INSERT INTO TABLA_RET (CLASE, DESDE_UVT, HASTA_UVT, TASA, RESTA_UVT, SUMA_UVT) "
                        "VALUES ('383', ?, ?, ?, ?, ?)");
    for (const TaxBracket& b : kTable383) {
        if (b.upTo > 0) {
            table.run(double(b.from), double(b.upTo), double(b.rate), double(b.minus), double(b.plus));
        } else {
            table.run(double(b.from), nullptr, double(b.rate), double(b.minus), double(b.plus));
        }
    }
}

void writeConcepts(sqlite3* db) {
    Statement cpt(db, "INSERT INTO CPT (CONCEPTO, NOMBRE) VALUES (?, ?)");
    Statement grouping(db, "INSERT INTO AGRUPACION (AGRUPACION, CONCEPTO) VALUES (?, ?)");
    for (const DemoConcept& c : kConcepts) {
        cpt.run(c.code, c.name);
        // A blank entry is skipped, which is how a concept ends up in one grouping or in none.
        for (std::string_view g : c.groupings) {
            if (!g.empty()) grouping.run(g, c.code);
        }
    }
}

// Every parameter the policy reads for its concept, defined.
void writeRunParameters(sqlite3* db) {
    // These three strings have to outlive the array below, which holds only views of them.
    const std::string cut = dayText(day(kCutOff));
    const std::string first = dayText(day(kPeriodFirst));
    const std::string last = dayText(day(kPeriodLast));
    struct RunParameter {
        std::string_view name;
        std::string_view value;
    };
    const RunParameter parameters[] = {
        // run level
        {"RetDebug", "0"}, {"RetDebugEmp", ""}, {"RetSemBas", "BASE"}, {"RetSemPen", "PENS"},
        {"RetSemPm1Ps1", "I"}, {"RetSemPm1Ps2", "N"}, {"RetSemPm1Ps3", "A"}, {"RetSemDenB", "13"},
        {"RetDen1Prop", "P"}, {"RetSemDenP", "12"}, {"RetSemDenS", "12"}, {"RetAgTik", "BONO"},
        {"RetAgrupa_2", ""}, {"RetAgrupa_Int", "INTC"}, {"RetSemDenD", "13"},
        // per employee
        {"RetSinActEMP", "N"}, {"RetSemPm1Ps4", "A"}, {"RettopProc1", "360"}, {"PRf:NPAG", "N"},
        {"RetAgrupa_Otr", "OTRI"}, {"RetTipAu", "M"}, {"RteAgrup_Cpt_Au", "AUSE"}, {"RetFechaCorte", cut},
        {"RetSinDivDen", "N"}, {"RteBaseMes", "S"}, {"RetVlrUVT", "52374"}, {"RteTopDias", "0"},
        {"Prf:TipCld", "C"}, {"TopDed", ""}, {"PRF:Vrb_Dep", "3"}, {"PrfFechaCorteE", cut},
        // bonus deduction: 41 UVT a month for salaries up to 310 UVT
        {"RetTipDivTik", "1"}, {"RetDivTik", "0"}, {"RetAgBaseTik", "BSAL"}, {"RetFactPres", "S"},
        {"RetSalTopeBas", "UVT"}, {"RetNSalTopeBas", "310"}, {"RetTopTik", "0"}, {"RetSalTopeTik", "UVT"},
        {"RetNSalTopeTik", "41"},
        // exempt income
        {"Prf:TipExe", "RENTA EXENTA"}, {"RetExcAnt", "25"}, {"RetTopeExn", "0"},
        // mandatory deductions
        {"RetTopeDedObl", "S"},
        // health
        {"PrfAgr_Ded_Sl", "SALU"}, {"PrfAgrup_Cpt_Sl", "SALU"}, {"Prf:VaribSldObl", "SALUD_OBLIGATORIA"},
        {"Prf:Fechaini", first}, {"Prf:Fechafin", last}, {"Prf:NoVerAnt", "N"}, {"Prf:SldVlrCero", "N"},
        {"Prf:VerPerAct", "N"}, {"Prf:FechafinN", last},
        // declared deductions: the legal caps by default
        {"RetAgrupBaseViv", "VIVI"}, {"RetTopViv", "0"}, {"TopSalud", "0"}, {"TopDepend", "0"},
        {"PorcDep", "10"}, {"Ret:DenDep", "DV"},
    };
    Statement param(db, "INSERT INTO CPT_PARAM (CONCEPTO, PARAMETRO, VALOR) VALUES (?, ?, ?)");
    // Blank values are written too, as rows with empty text, so that the parameter exists.
    for (const auto& [name, value] : parameters) param.run(kConcept, name, value);
}

void writeEmployees(sqlite3* db, const DemoCompany& company) {
    Statement emp(db, "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, F_ANTIGUEDAD, TIPO_NOMINA, ID_ALTERNO, "
                      "REL_LABORAL, PROCEDIMTO, PORC_RET, FACT_PREST, DATO_EMV, ESTADO, IND_P_LIQ) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const DemoEmployee& e : company.employees) {
        // The percentage changes from hundredths to its real value, 365 to 3.65. No salary is
        // stored with the employee; it shows only in the pay history.
        emp.run(e.code, e.surnames, e.names, iso(e.hired), e.payrollType, e.secondId, e.relation, e.procedure,
                e.withholding / 100.0, double(e.benefitFactor), e.costCentre, e.status, e.payable);
    }
}

void writeAbsences(sqlite3* db, const DemoCompany& company) {
    Statement aus(db, "INSERT INTO AUSENCIA (EMPLEADO, CONCEPTO, TIPO, FECHA, DIAS) VALUES (?, ?, ?, ?, ?)");
    for (const DemoAbsence& a : company.absences) {
        // One row a fortnight, dated on its first day of absence.
        const std::string& code = company.employees[a.employee].code;
        // An absence from day 10 to day 20 gives two rows: min(20, 15) - 10 + 1 = 6 days dated on
        // the 10th, and below 20 - 16 + 1 = 5 days dated on the 16th. One that lies within a
        // single fortnight gives one row.
        if (a.first <= 15) {
            const int days = std::min(a.last, 15) - a.first + 1;
            aus.run(code, a.conceptCode, a.type, iso(day(a.year, a.month, a.first)), double(days));
        }
        if (a.last >= 16) {
            const int from = std::max(a.first, 16);
            aus.run(code, a.conceptCode, a.type, iso(day(a.year, a.month, from)), double(a.last - from + 1));
        }
    }
}

void writeWorkerVariables(sqlite3* db, const DemoCompany& company) {
    Statement var(db, "INSERT INTO VARIABLE_TRAB (EMPLEADO, NUMERO, VALOR) VALUES (?, ?, ?)");
    for (const WorkerVariable& v : company.variables) {
        var.run(company.employees[v.employee].code, v.number, pesos(v.value));
    }
}

// ---------------------------------------------------------------------------
// Payroll history

// One pay of an employee: days first..last of a 30-day payroll month.
struct Pay {
    int year;
    int month;
    int first;
    int last;
    // A real calendar date, the 15th or the last day of the month, while first and last count
    // payroll days. The second pay of February 2026 covers days 16 to 30 and is paid on the 28th.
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
        // The first fortnight goes in before the month end, so pays are in date order: 26 for
        // someone paid by fortnights, 13 for someone paid monthly. Pays from before the hire date
        // or after the last day are listed too; writePay drops them.
        if (!e.monthly()) pays.push_back({year, month, 1, 15, day(year, month, 15), k});
        pays.push_back({year, month, e.monthly() ? 1 : 16, 30, lastDayOfMonth(year, month), k});
    }
    return pays;
}

// Days of the pay the employee was on the payroll.
int daysEmployed(const DemoEmployee& e, const Pay& p) {
    const std::int32_t from = day(p.year, p.month, p.first);
    // Hired after the pay day, or gone before the pay began.
    if (e.hired > p.payDay || e.lastDay < from) return 0;
    // Only the hire date can cut a pay short. Someone hired on 20 August has 30 - 20 + 1 = 11 days
    // in that pay; the 31st counts as day 30, which leaves one day.
    const int first = e.hired > from ? std::min(dayOf(e.hired), 30) : p.first;
    return std::max(0, p.last - first + 1);
}

int absenceDays(const DemoCompany& company, std::size_t employee, const Pay& p, std::string_view conceptCode) {
    int days = 0;
    for (const DemoAbsence& a : company.absences) {
        if (a.employee != employee || a.conceptCode != conceptCode) continue;
        if (a.year != p.year || a.month != p.month) continue;
        // The overlap of the two ranges: an absence from day 10 to 20 has min(20, 30) - max(10,
        // 16) + 1 = 5 days in the second fortnight. Ranges that do not meet come out at zero or
        // below and count as 0.
        days += std::max(0, std::min(a.last, p.last) - std::max(a.first, p.first) + 1);
    }
    return days;
}

// Solidarity fund rate, in tenths of a percent, by the monthly contribution
// base in minimum wages of the year.
Money solidarityRate(Money monthly, Money minWage) {
    if (monthly < 4 * minWage) return 0;
    if (monthly < 16 * minWage) return 10;
    if (monthly >= 20 * minWage) return 20;
    // Reached from 16 up to just under 20 minimum wages. The division drops the fraction, so 17.5
    // wages give 10 + 2 * (17 - 15) = 14, that is 1.4 %.
    return 10 + 2 * (monthly / minWage - 15);
}

// Service bonus: half a month a semester worked, paid in June and December.
Money serviceBonus(const DemoEmployee& e, const Pay& p) {
    if (e.integral()) return 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
    // The bonus belongs to these three pay dates alone, and each one fixes the semester it covers;
    // on any other date it is 0.
    if (p.payDay == day(2025, 6, 30)) {
        start = day(2025, 1, 1);
        end = day(2025, 6, 30);
    } else if (p.payDay == day(2025, 12, 15)) {
        start = day(2025, 7, 1);
        end = day(2025, 12, 30);
    } else if (p.payDay == day(2026, 6, 30)) {
        start = day(2026, 1, 1);
        end = day(2026, 6, 30);
    } else {
        return 0;
    }
    // Counted from the hire date if that is later than the start of the semester. The cap holds a
    // full semester at 180 days, and 180 / 360 is half a salary.
    const auto days = std::min<std::int64_t>(180, days360(std::max(e.hired, start), end));
    return days > 0 ? share(e.salaryOn(p.payDay), days, 360) : 0;
}

// Interest on the 2025 severance, 12 % a year, paid in January.
Money severanceInterest(const DemoEmployee& e, const Pay& p) {
    if (e.integral() || p.payDay != day(2026, 1, 15) || e.hired >= day(2026, 1, 1)) return 0;
    // At most 360 days, and fewer for someone hired during 2025.
    const auto days = std::min<std::int64_t>(360, days360(std::max(e.hired, day(2025, 1, 1)), day(2025, 12, 30)));
    const Money severance = share(e.salary2025, days, 360);
    // The days count twice, once in the severance and once in its interest. With 3,000,000 a month
    // and 180 days the severance is 1,500,000 and the interest 1,500,000 * 2,160 / 36,000 =
    // 90,000.
    return share(severance, days * 12, 360 * 100);
}

class HistoryWriter {
public:
    explicit HistoryWriter(sqlite3* db)
        : insert_(db, "INSERT INTO NOMINA_HIST (EMPLEADO, CONCEPTO, FECHA, VALOR) VALUES (?, ?, ?, ?)") {}

    void add(const DemoEmployee& e, std::string_view conceptCode, const Pay& p, Money amount) {
        // Writes no row for nothing, so writePay can pass every concept without first asking
        // whether the employee has it.
        if (amount <= 0) return;
        insert_.run(e.code, conceptCode, iso(p.payDay), pesos(amount));
        ++rows_;
    }
    int rows() const { return rows_; }

private:
    Statement insert_;
    int rows_ = 0;
};

// Days of the pay worked, that is neither on leave nor on vacation.
int daysWorked(const DemoCompany& company, std::size_t i, const Pay& p) {
    const int absent = absenceDays(company, i, p, kVacation) + absenceDays(company, i, p, kSickLeave) +
                       absenceDays(company, i, p, kUnpaidLeave);
    // Bounded at 0 because an absence is counted in full while the days employed may be fewer.
    return std::max(0, daysEmployed(company.employees[i], p) - absent);
}

// The salary of the days worked; the second fortnight gets the rest of the
// month, so a full month adds up to the monthly salary.
Money salaryOfPay(const DemoCompany& company, std::size_t i, const Pay& p, Money monthly) {
    // The second fortnight is the month so far less what the first one paid. For 1,750,905 the
    // first gets 875,453 and the second 875,452; rounding each half alone would give 1,750,906
    // together.
    const int worked = daysWorked(company, i, p);
    if (p.first != 16) return share(monthly, worked, 30);
    // Rebuilds the first fortnight's pay to learn how many days it paid, so hires and absences in
    // it are taken into account.
    const int before = daysWorked(company, i, Pay{p.year, p.month, 1, 15, day(p.year, p.month, 15), p.monthIndex});
    return share(monthly, before + worked, 30) - share(monthly, before, 30);
}

void writePay(HistoryWriter& out, DemoRandom& rng, const DemoCompany& company, std::size_t i, const Pay& p) {
    const DemoEmployee& e = company.employees[i];
    const int employed = daysEmployed(e, p);
    // Leaves before any draw, so pays outside the employment use no random numbers.
    if (employed == 0) return;
    const Money monthly = e.salaryOn(p.payDay);
    const Money minWage = p.year >= 2026 ? kMinWage2026 : kMinWage2025;
    const int vacation = absenceDays(company, i, p, kVacation);
    const int sick = absenceDays(company, i, p, kSickLeave);

    const Money salary = salaryOfPay(company, i, p, monthly);
    const Money vacationPay = share(monthly, vacation, 30);
    // Two thirds of the salary, but not less than the minimum wage, for each day of sickness. At
    // 6,000,000 a month, 10 days pay 4,000,000 * 10 / 30 = 1,333,333.
    const Money sickPay = share(std::max(share(monthly, 2, 3), minWage), sick, 30);
    const Money perHour = kLegalMonthlyHours * 100;  // a month of hours, the surcharge in percent
    // Hours at 125 % of the hourly wage: 10 hours on 2,200,000 give 2,200,000 * 1,250 / 22,000 =
    // 125,000. The night line below uses 35 because it pays the surcharge alone.
    const Money overtime = e.overtime && rng.percent(45) ? share(monthly, rng.between(2, 16) * 125, perHour) : 0;
    const Money night = e.nightShift ? share(monthly, rng.between(8, 40) * 35, perHour) : 0;
    const Money commissions = e.commissions && p.monthEnd() ? share(monthly, rng.between(3, 30), 100) : 0;
    // The base for contributions and withholding. Bonuses, severance and its interest stay out of
    // it, and unpaid leave lowers it through the days worked.
    const Money earned = salary + vacationPay + sickPay + overtime + night + commissions;
    const Money contributionBase = e.integral() ? share(earned, 70, 100) : earned;
    const Money pension = share(contributionBase, 4, 100);
    const Money health = share(contributionBase, 4, 100);

    out.add(e, e.integral() ? kIntegralSalary : kSalary, p, salary);
    out.add(e, kVacation, p, vacationPay);
    out.add(e, kSickLeave, p, sickPay);
    out.add(e, kOvertime, p, overtime);
    out.add(e, kNightSurcharge, p, night);
    out.add(e, kCommissions, p, commissions);
    out.add(e, kServiceBonus, p, serviceBonus(e, p));
    out.add(e, kSeveranceInterest, p, severanceInterest(e, p));
    if (e.withdrawalDay == p.payDay) out.add(e, kSeveranceWithdrawal, p, e.withdrawal);
    if (p.monthEnd()) out.add(e, kFoodBonus, p, e.foodBonus);
    out.add(e, kTransportBonus, p, share(e.transportBonus, employed, e.monthly() ? 30 : 15));
    out.add(e, kPension, p, pension);
    // The solidarity rate is chosen by the monthly salary, not by this pay, which may be only a
    // fortnight and would land in too low a step. The amount is still taken from the pay's own
    // base.
    const Money monthlyBase = e.integral() ? share(monthly, 70, 100) : monthly;
    out.add(e, kSolidarity, p, share(contributionBase, solidarityRate(monthlyBase, minWage), 1000));
    out.add(e, kHealth, p, health);
    if (p.monthEnd()) out.add(e, kAfc, p, share(monthly, e.afcPercent, 100));
    // The interest falls by 0.6 % of the first month's figure each month: 1,850,000 at month 12
    // becomes 1,850,000 * 928 / 1,000 = 1,716,800.
    if (p.monthEnd()) out.add(e, kHousingInterest, p, share(e.housingInterest, 1000 - 6 * p.monthIndex, 1000));
    // The withholding deducted at the previous percentage.
    if (e.procedure == "2") out.add(e, kConcept, p, share(earned - pension - health, e.withholding, 10'000));
}

int writeHistory(sqlite3* db, const DemoCompany& company) {
    // A generator of its own keeps the payroll figures independent of how many numbers drawCompany
    // has used.
    DemoRandom rng(kSeed ^ 0x9E3779B97F4A7C15ULL);
    HistoryWriter out(db);
    for (std::size_t i = 0; i < company.employees.size(); ++i) {
        for (const Pay& p : paysOf(company.employees[i])) writePay(out, rng, company, i, p);
    }
    return out.rows();
}

}  // namespace

DemoSummary createDemoCompany(sqlite3* db) {
    // Drawn before the transaction opens, so the write lock is held only while writing.
    const DemoCompany company = drawCompany();
    // If a later step throws, this object rolls everything back as it goes out of scope, and the
    // exception reaches the caller.
    Transaction transaction(db);
    refuseExistingCompany(db);
    writeSystemRecords(db);
    writeLegalValues(db);
    writeConcepts(db);
    writeRunParameters(db);
    writeEmployees(db, company);
    writeAbsences(db, company);
    writeWorkerVariables(db, company);
    const int historyRows = writeHistory(db, company);
    // The summary is filled in only after this succeeds, so its counts describe rows that are
    // really stored.
    transaction.commit();

    DemoSummary summary;
    summary.employees = static_cast<int>(company.employees.size());
    summary.historyRows = historyRows;
    summary.conceptCode = std::string(kConcept);
    summary.from = iso(day(kPeriodFirst));
    summary.to = iso(day(kPeriodLast));
    return summary;
}

}  // namespace kolt3::cli
