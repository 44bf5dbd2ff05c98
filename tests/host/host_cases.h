// The host contract as data and cases: the rows both reference hosts are
// loaded with, and what every host must answer from them. Each host's test
// loads the rows its own way and runs the same checks on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/dates.h"
#include "host/data_library.h"
#include "host/engine/host_error.h"
#include "host/payroll_functions.h"
#include "tests/support/days.h"

namespace kolt3::host::contract {

using testing::day;

// ---- the rows -------------------------------------------------------------

struct Grouping {
    const char* grouping;
    const char* code;  // concept
};

struct Payment {
    const char* employee;
    const char* code;  // concept
    std::int32_t day;
    double value;
};

struct Absence {
    const char* employee;
    const char* code;  // concept
    const char* type;
    std::int32_t day;
    double days;
};

struct Rate {
    const char* tableClass;
    double from;
    std::optional<double> to;  // none: no upper end
    double rate, less, plus;
};

struct LegalValue {
    const char* key;
    const char* year;
    double value;
};

struct WorkerVariable {
    const char* employee;
    int number;
    double value;
};

struct Param {
    const char* code;  // concept
    const char* name;
    const char* value;
};

inline const std::vector<Grouping> kGroupings = {{"BAS", "SAL"},
                                                 {"BAS", "HEX"},
                                                 {"OTR", "BON"},
                                                 {"AU", "AUS"}};

// E1's payments in the first half of 2026 on its first and last day, one
// the day before and one the day after, one in another grouping and one
// stored with trailing blanks; E2 is another employee.
inline const std::vector<Payment> kPayments = {
    {"E1", "SAL", day(2026, 1, 1), 1000},  {"E1", "HEX", day(2026, 6, 30), 200},
    {"E1", "SAL", day(2025, 12, 31), 7},   {"E1", "SAL", day(2026, 7, 1), 5},
    {"E1", "BON", day(2026, 3, 1), 300},   {"E2", "SAL", day(2026, 3, 1), 4000},
    {"E1  ", "SAL ", day(2026, 2, 1), 20},
};

// E1's absences in the same way, of types M and V, one in a concept
// outside the grouping; E3's add up beyond any double.
inline const std::vector<Absence> kAbsences = {
    {"E1", "AUS", "M", day(2026, 1, 1), 2},     {"E1", "AUS", "M ", day(2026, 6, 30), 3},
    {"E1", "AUS", "M", day(2026, 7, 1), 50},    {"E1", "AUS", "V", day(2026, 2, 1), 40},
    {"E1", "VAC", "M", day(2026, 2, 1), 60},    {"E2", "AUS", "M", day(2026, 2, 1), 70},
    {"E3", "AUS", "M", day(2026, 2, 1), 1e308}, {"E3", "AUS", "M", day(2026, 2, 2), 1e308},
};

inline const std::vector<Rate> kRates = {
    {"T1", 0, 95, 0, 0, 0},
    {"T1", 95, 150, 19, 95, 0},
    {"T1", 150, std::nullopt, 28, 150, 10},
    {"T2", 0, 1000, 50, 1, 2},
};

inline const std::vector<LegalValue> kLegalValues = {{"UVT", "2026", 52374},
                                                     {"UVT", "2025", 49799}};

inline const std::vector<WorkerVariable> kWorkerVariables = {{"E1", 3, 150}, {"E2", 3, 999}};

inline const std::vector<Param> kParams = {{"R01", "RetVlrUVT", "47065"},
                                           {"R01", "RetVacio", ""},
                                           {"R02", "RetVlrUVT", "1"}};

// ---- the error state --------------------------------------------------------

inline void expectError(const DataLibrary& d, const HostError& e, const std::string& where) {
    EXPECT_EQ(d.errorText(), e.text) << where;
    EXPECT_EQ(d.errorCode(), static_cast<int>(e.code)) << where;
    EXPECT_EQ(d.fileInError(), fileName(e.file)) << where;
    EXPECT_EQ(d.dataSourceMessage(), e.message) << where;
}

inline void expectOk(const DataLibrary& d, const std::string& where) {
    EXPECT_EQ(d.errorText(), "") << where;
    EXPECT_EQ(d.errorCode(), 0) << where;
    EXPECT_EQ(d.fileInError(), "") << where;
    EXPECT_EQ(d.dataSourceMessage(), "") << where;
}

// ---- payroll functions --------------------------------------------------------

inline void expectSalpro(PayrollFunctions& f) {
    struct Case {
        const char* emp;
        const char* grouping;
        std::int32_t first, last;
        double expected;
    } const cases[] = {
        {"E1", "BAS", day(2026, 1, 1), day(2026, 6, 30), 1220},
        {"E1                  ", "BAS ", day(2026, 1, 1), day(2026, 6, 30), 1220},
        {"E1", "BAS", day(2026, 1, 1), day(2026, 1, 1), 1000},
        {"E1", "BAS", day(2026, 1, 2), day(2026, 6, 29), 20},
        {"E1", "BAS", day(2025, 12, 31), day(2026, 7, 1), 1232},
        {"E1", "OTR", day(2026, 1, 1), day(2026, 6, 30), 300},
        {"E2", "BAS", day(2026, 1, 1), day(2026, 6, 30), 4000},
        {"E9", "BAS", day(2026, 1, 1), day(2026, 6, 30), 0},
        {"E1", "NADA", day(2026, 1, 1), day(2026, 6, 30), 0},
        {"E1", "    ", 0, day(2100, 1, 1), 0},  // a blank grouping accumulates nothing
        {"E1", "", 0, day(2100, 1, 1), 0},
        {"E1", "BAS", day(2026, 6, 30), day(2026, 1, 1), 0},  // reversed range
        {"E1", "BAS", -1000000, 100000000, 1232},             // years outside 0..9999
    };
    for (const auto& k : cases) {
        EXPECT_DOUBLE_EQ(f.O_SALPRO("ALT", "QN", k.emp, k.grouping, k.first, k.last, 0), k.expected)
            << k.emp << " " << k.grouping << " " << k.first << ".." << k.last;
    }
}

// The absences are those of the current employee in the EMP record.
inline void expectRevape(PayrollFunctions& f, DataLibrary& d) {
    struct Case {
        const char* current;
        const char* grouping;
        const char* type;
        std::int32_t first, last;
        double expected;
    } const cases[] = {
        {"E1", "AU", "M", day(2026, 1, 1), day(2026, 6, 30), 5},
        {"E1", "AU  ", "M   ", day(2026, 1, 1), day(2026, 6, 30), 5},
        {"E1", "AU", "V", day(2026, 1, 1), day(2026, 6, 30), 40},
        {"E1", "AU", "M", day(2026, 1, 2), day(2026, 7, 1), 53},
        {"E1", "AU", "X", 0, day(2100, 1, 1), 0},
        {"E2", "AU", "M", 0, day(2100, 1, 1), 70},
        {"E1", "    ", "M", 0, day(2100, 1, 1), 0},
        {"E9", "AU", "M", 0, day(2100, 1, 1), 0},
        {"E3", "AU", "M", 0, day(2100, 1, 1), 0},  // a sum that overflows reads as 0
    };
    for (const auto& k : cases) {
        d.emp().EMPLEADO = k.current;
        EXPECT_DOUBLE_EQ(f.O_REVAPE(k.grouping, k.first, k.last, k.type, 0), k.expected)
            << k.current << " " << k.grouping << " " << k.type << " " << k.first << ".." << k.last;
    }
}

// Many groupings and absence types asked for in turn, most of them unknown,
// and the employee changing between calls: each sum stays that of its own
// arguments.
inline void expectManyCodesInTurn(PayrollFunctions& f, DataLibrary& d) {
    const std::int32_t first = day(2026, 1, 1), last = day(2026, 6, 30);
    for (int i = 0; i < 150; ++i) {  // more than the host keeps converted
        const std::string unknown = "G" + std::to_string(i);
        const bool padded = i % 2 == 1;
        SCOPED_TRACE(unknown);
        EXPECT_DOUBLE_EQ(f.O_SALPRO("ALT", "QN", "E1", unknown, first, last, 0), 0);
        EXPECT_DOUBLE_EQ(f.O_SALPRO("ALT", "QN", "E1", padded ? "BAS " : "BAS", first, last, 0),
                         1220);
        EXPECT_DOUBLE_EQ(f.O_SALPRO("ALT", "QN", padded ? "E2 " : "E2", "BAS", first, last, 0),
                         4000);
        d.emp().EMPLEADO = i % 3 == 0 ? "E2" : "E1";
        EXPECT_DOUBLE_EQ(f.O_REVAPE("AU", 0, day(2100, 1, 1), unknown, 0), 0);
        EXPECT_DOUBLE_EQ(f.O_REVAPE(unknown, 0, day(2100, 1, 1), "M", 0), 0);
        EXPECT_DOUBLE_EQ(f.O_REVAPE(padded ? "AU  " : "AU", 0, day(2100, 1, 1), padded ? "M " : "M",
                                    0),
                         i % 3 == 0 ? 70 : 55);
    }
}

// A row covers the bases above its start up to its end; TIM holds the row
// found, and a miss clears it.
inline void expectTableRows(PayrollFunctions& f, DataLibrary& d) {
    struct Case {
        const char* tableClass;
        double base;
        int found;
        TimRecord tim;
    } const cases[] = {
        {"T1", 0, 0, {}},  // DESDE < base: 0 is in no row
        {"T1", 0.01, 1, {0, 0, 0}},
        {"T1", 95, 1, {0, 0, 0}},
        {"T1", 95.01, 1, {19, 95, 0}},
        {"T1", 150, 1, {19, 95, 0}},
        {"T1", 150.5, 1, {28, 150, 10}},
        {"T1", 1e9, 1, {28, 150, 10}},  // no upper end
        {"T1", 1e12, 1, {28, 150, 10}},
        {"T1  ", 100, 1, {19, 95, 0}},
        {"T2", 1000, 1, {50, 1, 2}},
        {"T2", 1000.01, 0, {}},
        {"T3", 10, 0, {}},
        {"T1", -5, 0, {}},
    };
    for (const auto& k : cases) {
        d.tim() = TimRecord{7, 7, 7};
        EXPECT_EQ(f.O_TABIMP(k.tableClass, k.base), k.found) << k.tableClass << " " << k.base;
        EXPECT_DOUBLE_EQ(d.tim().ratePercent, k.tim.ratePercent) << k.tableClass << " " << k.base;
        EXPECT_DOUBLE_EQ(d.tim().lessUvt, k.tim.lessUvt) << k.tableClass << " " << k.base;
        EXPECT_DOUBLE_EQ(d.tim().plusUvt, k.tim.plusUvt) << k.tableClass << " " << k.base;
    }
}

// Names ignore case and trailing blanks, keys trailing blanks; a missing
// parameter gives the first default.
inline void expectParams(PayrollFunctions& f) {
    struct Case {
        const char* name;
        const char* key;
        std::string expected;
    } const cases[] = {
        {"RetVlrUVT", "R01", "47065"},    {"RETVLRUVT", "R01", "47065"},
        {"RETVLRUVT  ", "R01 ", "47065"}, {"retvlruvt", "R01 ", "47065"},
        {"retvlruvt", "R02", "1"},        {"RetVacio", "R01", ""},
        {"RetOtro", "R01", "No"},         {"RetVlrUVT", "R03", "No"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(f.VARCPTGEN(k.name, "No", "Si", k.key, std::nullopt), k.expected)
            << k.name << " " << k.key;
}

inline void expectLegalValues(PayrollFunctions& f) {
    EXPECT_DOUBLE_EQ(f.LEERESSO_P("UVT", "2026", 1, 0), 52374);
    EXPECT_DOUBLE_EQ(f.LEERESSO_P("UVT", "2025", 1, 0), 49799);
    EXPECT_DOUBLE_EQ(f.LEERESSO_P("UVT", "2024", 1, 0), 0);
    EXPECT_DOUBLE_EQ(f.LEERESSO_P("SMLV", "2026", 1, 0), 0);
}

// The variables are those of the current employee in the EMP record.
inline void expectWorkerVariables(PayrollFunctions& f, DataLibrary& d) {
    struct Case {
        const char* current;
        std::uint8_t number;
        double expected;
    } const cases[] = {{"E1", 3, 150}, {"E1", 5, 0}, {"E2", 3, 999}, {"E3", 3, 0}};
    for (const auto& k : cases) {
        d.emp().EMPLEADO = k.current;
        EXPECT_DOUBLE_EQ(f.LEERVRBTRB(k.number), k.expected) << k.current << " " << int(k.number);
    }
}

inline void expectSqlLiterals(PayrollFunctions& f) {
    EXPECT_EQ(f.FNSQLFMT(" "), "' '");
    EXPECT_EQ(f.FNSQLFMT("0"), "'0'");
    EXPECT_EQ(f.FNSQLFMT(""), "''");
    EXPECT_EQ(f.FNSQLFMT("O'Neil"), "'O''Neil'");
    EXPECT_EQ(f.FNSQLFMT("O'Neil''"), "'O''Neil'''''");
}

// ---- records --------------------------------------------------------------------

inline void emvKey(DataLibrary& d, const char* emp, const char* variable) {
    d.clear(File::EMV);
    d.emv().EMPLEADO = emp;
    d.emv().VARIABLE = variable;
}

// The variable SALUD of E1 through its life: get and put fail while it is
// missing, an add stores it, a second add is a duplicate, the key ignores
// trailing blanks, and a put rewrites VALOR. DATO_EMP is stored as given
// and read back as datoEmpRead.
inline void expectVariableAddGetPut(DataLibrary& d, const char* datoEmp, const char* datoEmpRead) {
    emvKey(d, "E1", "SALUD");
    d.get(File::EMV);
    expectError(d, notFound(File::EMV), "get of a missing record");
    d.put(File::EMV);
    expectError(d, notFound(File::EMV), "put of a missing record");

    d.emv().VALOR = "100";
    d.emv().DATO_EMP = datoEmp;
    d.add(File::EMV);
    expectOk(d, "add");
    emvKey(d, "E1                  ", "SALUD   ");
    d.add(File::EMV);
    expectError(d, duplicateKey(File::EMV), "second add");

    d.get(File::EMV);
    expectOk(d, "get");
    EXPECT_EQ(d.emv().VALOR.str(), "100");
    EXPECT_EQ(d.emv().DATO_EMP.str(), datoEmpRead);
    d.emv().VALOR = "250.5";
    d.put(File::EMV);
    expectOk(d, "put");
}

// With payroll type QN ("Quincenal") on file: it is found by its code
// without trailing blanks, and MN is not.
inline void expectPayrollTypes(DataLibrary& d) {
    d.clear(File::TNM);
    d.tnm().TIPO_NOMINA = "QN  ";
    d.get(File::TNM);
    expectOk(d, "get QN");
    EXPECT_EQ(d.tnm().NOMBRE, "Quincenal");
    d.clear(File::TNM);
    d.tnm().TIPO_NOMINA = "MN";
    d.get(File::TNM);
    expectError(d, notFound(File::TNM), "get MN");
}

}  // namespace kolt3::host::contract
