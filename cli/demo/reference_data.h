// The demo company's reference data: the published figures (minimum wages,
// UVT values, the withholding table), the run it is made for, and the names,
// cost centres and concepts it draws from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolt3::cli::demo {

// Amounts are whole pesos, computed in integers so that every machine and
// compiler writes the same figures.
using Money = std::int64_t;

inline constexpr std::string_view kConcept = "RF01";
// The same calculation under the limits of the 2022 tax reform.
inline constexpr std::string_view kCurrentLawConcept = "RF23";
// The company of `kolt3 demo` when no size is given.
inline constexpr int kDefaultEmployees = 240;

inline constexpr Money kMinWage2025 = 1'423'500;
inline constexpr Money kMinWage2026 = 1'750'905;
inline constexpr Money kUvt2026 = 52'374;
inline constexpr Money kIntegralMinimum2026 = 13 * kMinWage2026;
inline constexpr int kLegalMonthlyHours = 220;

// The history covers thirteen months, June 2025 to June 2026.
inline constexpr int kHistoryFirstYear = 2025;
inline constexpr int kHistoryFirstMonth = 6;
inline constexpr int kHistoryMonths = 13;

struct CivilDay {
    int year;
    int month;
    int day;
};

// The run the demo is made for, and its cut-off date (the same for the
// denominators and for the exempt income).
inline constexpr CivilDay kPeriodFirst{2025, 7, 1};
inline constexpr CivilDay kPeriodLast{2026, 6, 30};
inline constexpr CivilDay kCutOff{2025, 12, 31};

std::int32_t day(int year, int month, int dayOfMonth);
std::int32_t day(CivilDay d);
std::int32_t lastDayOfMonth(int year, int month);
// The last day of the history.
std::int32_t historyEnd();
// Salaries rise on 1 January 2026.
std::int32_t raiseDay();

// amount * num / den, rounded half up (amounts are never negative here).
Money share(Money amount, Money num, Money den);

inline constexpr auto kSurnames = std::to_array<std::string_view>({
    "RODRÍGUEZ", "GÓMEZ",    "GONZÁLEZ", "MARTÍNEZ",  "GARCÍA",  "LÓPEZ",    "HERNÁNDEZ",
    "SÁNCHEZ",   "RAMÍREZ",  "PÉREZ",    "DÍAZ",      "MUÑOZ",   "ROJAS",    "MORENO",
    "JIMÉNEZ",   "VARGAS",   "CASTRO",   "GUTIÉRREZ", "ÁLVAREZ", "RUIZ",     "SUÁREZ",
    "ORTIZ",     "TORRES",   "QUINTERO", "OSORIO",    "CARDONA", "RESTREPO", "CASTAÑO",
    "ARIAS",     "GIRALDO",  "MEJÍA",    "OSPINA",    "ZAPATA",  "HENAO",    "BETANCUR",
    "AGUDELO",   "VALENCIA", "LONDOÑO",  "MONTOYA",   "PEÑA",    "ACEVEDO",  "BOTERO",
    "CÁRDENAS",  "SALAZAR",  "HERRERA",  "MEDINA",    "PATIÑO",  "IBÁÑEZ",   "NÚÑEZ",
    "ORDÓÑEZ",   "CAICEDO",  "ARANGO",   "VÁSQUEZ",   "ROMERO",  "BELTRÁN",  "CEBALLOS",
    "OCAMPO",    "MORALES",  "PARRA",    "CORTÉS",    "BOLAÑOS", "GALEANO",  "MONTAÑO",
    "URIBE",
});

inline constexpr auto kWomenNames = std::to_array<std::string_view>({
    "MARÍA JOSÉ",      "ANA MARÍA",     "LUZ MARINA",     "SANDRA PATRICIA", "CLAUDIA MILENA",
    "DIANA CAROLINA",  "PAULA ANDREA",  "MARÍA FERNANDA", "LAURA CAMILA",    "VALENTINA",
    "ÁNGELA MARÍA",    "MÓNICA",        "NATALIA",        "LUISA FERNANDA",  "YOLANDA",
    "GLORIA INÉS",     "BEATRIZ ELENA", "MARTHA LUCÍA",   "JIMENA",          "SOFÍA",
    "ISABEL CRISTINA", "ROCÍO",         "LUCÍA",          "LEIDY JOHANA",    "ESTEFANÍA",
    "DANIELA",         "MARIANA",       "XIMENA",         "ADRIANA",         "MARÍA DEL PILAR",
    "NIDIA ESPERANZA", "YURANI",
});

inline constexpr auto kMenNames = std::to_array<std::string_view>({
    "JUAN CARLOS",     "JOSÉ LUIS",   "CARLOS ANDRÉS", "LUIS FERNANDO", "JORGE IVÁN",
    "ANDRÉS FELIPE",   "JUAN DAVID",  "NICOLÁS",       "SEBASTIÁN",     "SANTIAGO",
    "MATÍAS",          "JULIÁN",      "JESÚS ANTONIO", "HERNÁN",        "RAMÓN",
    "IVÁN DARÍO",      "JOSÉ MANUEL", "ÓSCAR EDUARDO", "CÉSAR AUGUSTO", "FABIÁN",
    "JOAQUÍN",         "MARTÍN",      "DAVID ESTEBAN", "JHON JAIRO",    "WILSON",
    "DIEGO ALEJANDRO", "GERMÁN",      "ÁLVARO",        "EFRAÍN",        "RUBÉN DARÍO",
    "MAURICIO",        "NÉSTOR",
});

// Cost centres: the employee's reference code (DATO_EMV).
inline constexpr auto kCostCentres = std::to_array<std::string_view>({
    "CC-1100",  // administración
    "CC-1200",  // contabilidad
    "CC-2100",  // ventas
    "CC-3100",  // producción
    "CC-3200",  // logística
    "CC-4100",  // sistemas
});
inline constexpr std::string_view kSalesCentre = "CC-2100";
inline constexpr std::string_view kProductionCentre = "CC-3100";

struct DemoConcept {
    std::string_view code;
    std::string_view name;
    std::array<std::string_view, 2> groupings;  // blank = none
};

inline constexpr std::string_view kSalary = "0001";
inline constexpr std::string_view kIntegralSalary = "0002";
inline constexpr std::string_view kOvertime = "0010";
inline constexpr std::string_view kNightSurcharge = "0011";
inline constexpr std::string_view kCommissions = "0015";
inline constexpr std::string_view kServiceBonus = "0020";
inline constexpr std::string_view kVacation = "0030";
inline constexpr std::string_view kSeveranceWithdrawal = "0040";
inline constexpr std::string_view kSeveranceInterest = "0050";
inline constexpr std::string_view kFoodBonus = "0060";
inline constexpr std::string_view kTransportBonus = "0061";
inline constexpr std::string_view kSickLeave = "0070";
inline constexpr std::string_view kUnpaidLeave = "0071";
inline constexpr std::string_view kPension = "0100";
inline constexpr std::string_view kSolidarity = "0101";
inline constexpr std::string_view kAfc = "0102";
inline constexpr std::string_view kHealth = "0110";
inline constexpr std::string_view kHousingInterest = "0120";

// Bonuses are income (BASE) that the bonus deduction takes back out; other
// income is income (BASE) that the run subtracts; interest on severance is
// gross income only.
inline constexpr auto kConcepts = std::to_array<DemoConcept>({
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
    {kCurrentLawConcept, "RETENCION SEMESTRAL LEY 2277", {"", ""}},
});

struct UvtValue {
    int year;
    Money value;
};

inline constexpr auto kUvt = std::to_array<UvtValue>({
    {2012, 26049},
    {2013, 26841},
    {2014, 27485},
    {2015, 28279},
    {2016, 29753},
    {2017, 31859},
    {2018, 33156},
    {2019, 34270},
    {2020, 35607},
    {2021, 36308},
    {2022, 38004},
    {2023, 42412},
    {2024, 47065},
    {2025, 49799},
    {2026, 52374},
});

// The monthly withholding table of article 383, in UVT; upTo 0 = no upper end.
struct TaxBracket {
    int from;
    int upTo;
    int rate;
    int minus;
    int plus;
};

inline constexpr auto kTable383 = std::to_array<TaxBracket>({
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
    const CivilDay* anchor;
    int days;
};

inline constexpr auto kLateHires = std::to_array<LateHire>({
    {&kPeriodFirst, 0},
    {&kPeriodFirst, 12},
    {&kPeriodFirst, 25},
    {&kPeriodFirst, 32},
    {&kPeriodFirst, 46},
    {&kPeriodFirst, 60},
    {&kPeriodFirst, 74},
    {&kCutOff, 0},
    {&kCutOff, 1},
    {&kCutOff, 15},
    {&kCutOff, 34},
    {&kCutOff, 48},
    {&kPeriodLast, -29},
    {&kPeriodLast, -14},
    {&kPeriodLast, -1},
    {&kPeriodLast, 0},
});

// The value of every parameter the policy reads for the demo's concept
// kConcept, the written rules.
struct RunParameter {
    std::string_view name;
    std::string value;
};
std::vector<RunParameter> runParameters();
// The parameters of kCurrentLawConcept: those of kConcept with the exempt
// cap of 790 UVT a year and the overall limit of 40 % and 1,340 UVT a year.
std::vector<RunParameter> currentLawParameters();

}  // namespace kolt3::cli::demo
