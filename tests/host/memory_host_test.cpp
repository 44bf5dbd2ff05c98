#include "host/memory/memory_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolt3::host::memory {
namespace {

struct ErrorState {
    std::string text;
    int code;
    std::string file;
    std::string message;
};

void expectError(const MemoryHost& mem, const ErrorState& e, const std::string& where) {
    EXPECT_EQ(mem.errorText(), e.text) << where;
    EXPECT_EQ(mem.errorCode(), e.code) << where;
    EXPECT_EQ(mem.fileInError(), e.file) << where;
    EXPECT_EQ(mem.dataSourceMessage(), e.message) << where;
}

void expectOk(const MemoryHost& mem, const std::string& where) {
    expectError(mem, {"", 0, "", ""}, where);
}

EmpRecord employee(const char* code, double porcRet = 0.0) {
    EmpRecord e;
    e.EMPLEADO = code;
    e.PORC_RET = porcRet;
    return e;
}

// ---- accumulations --------------------------------------------------------

class AccumulationTest : public ::testing::Test {
protected:
    void SetUp() override {
        mem.addGrouping("BAS", "SAL");
        mem.addGrouping("BAS", "HEX");
        mem.addGrouping("OTR", "BON");
        mem.addHistory("E1", "SAL", 100, 1000);
        mem.addHistory("E1", "HEX", 130, 200);
        mem.addHistory("E1", "SAL", 131, 5);      // one day after the range
        mem.addHistory("E1", "SAL", 99, 7);       // one day before
        mem.addHistory("E1", "BON", 110, 300);    // another grouping
        mem.addHistory("E2", "SAL", 110, 4000);   // another employee
        mem.addAbsence({"E1", "AUS", "M", 100, 2});
        mem.addAbsence({"E1", "AUS", "M", 130, 3});
        mem.addAbsence({"E1", "AUS", "M", 131, 50});  // out of range
        mem.addAbsence({"E1", "AUS", "V", 110, 40});  // another type
        mem.addAbsence({"E1", "VAC", "M", 110, 60});  // concept outside the grouping
        mem.addAbsence({"E2", "AUS", "M", 110, 70});  // another employee
        mem.addGrouping("AU", "AUS");
        mem.emp().EMPLEADO = "E1";
    }
    MemoryHost mem;
};

TEST_F(AccumulationTest, SalproSumsTheGroupingInAnInclusiveRange) {
    struct Case {
        const char* emp;
        const char* grouping;
        std::int32_t first, last;
        double expected;
    } cases[] = {
        {"E1", "BAS", 100, 130, 1200},
        {"E1                  ", "BAS ", 100, 130, 1200},  // codes compared trimmed
        {"E1", "BAS", 100, 100, 1000},
        {"E1", "BAS", 101, 129, 0},
        {"E1", "BAS", 99, 131, 1212},
        {"E1", "OTR", 100, 130, 300},
        {"E2", "BAS", 100, 130, 4000},
        {"E3", "BAS", 100, 130, 0},
        {"E1", "NADA", 100, 130, 0},
        {"E1", "    ", 0, 1000, 0},  // a blank grouping accumulates nothing
        {"E1", "", 0, 1000, 0},
        {"E1", "BAS", 130, 100, 0},  // reversed range
    };
    for (const auto& k : cases) {
        EXPECT_DOUBLE_EQ(mem.O_SALPRO("ALT", "QN", k.emp, k.grouping, k.first, k.last, 0), k.expected)
            << k.emp << " " << k.grouping << " " << k.first << ".." << k.last;
    }
}

TEST_F(AccumulationTest, SalproRecordsItsArgumentsAsText) {
    mem.O_SALPRO("ALT1", "QN", "E1", "BAS ", 82185, 82365, 0);
    ASSERT_EQ(mem.calls.size(), 1u);
    EXPECT_EQ(mem.calls[0].function, "O_SALPRO");
    EXPECT_EQ(mem.calls[0].args, (std::vector<std::string>{"ALT1", "QN", "E1", "BAS ", "82185",
                                                           "82365", "0"}));
}

TEST_F(AccumulationTest, RevapeSumsTheCurrentEmployeesAbsences) {
    struct Case {
        const char* current;
        const char* grouping;
        const char* type;
        std::int32_t first, last;
        double expected;
    } cases[] = {
        {"E1", "AU", "M", 100, 130, 5},
        {"E1", "AU  ", "M   ", 100, 130, 5},
        {"E1", "AU", "V", 100, 130, 40},
        {"E1", "AU", "M", 101, 131, 53},
        {"E1", "AU", "X", 0, 1000, 0},
        {"E2", "AU", "M", 0, 1000, 70},
        {"E1", "    ", "M", 0, 1000, 0},
        {"E9", "AU", "M", 0, 1000, 0},
    };
    for (const auto& k : cases) {
        mem.emp().EMPLEADO = k.current;
        EXPECT_DOUBLE_EQ(mem.O_REVAPE(k.grouping, k.first, k.last, k.type, 0), k.expected)
            << k.current << " " << k.grouping << " " << k.type << " " << k.first << ".." << k.last;
    }
}

TEST_F(AccumulationTest, WorkerVariablesBelongToTheCurrentEmployee) {
    mem.setWorkerVariable("E1", 3, 150);
    mem.setWorkerVariable("E2", 3, 999);
    EXPECT_DOUBLE_EQ(mem.LEERVRBTRB(3), 150);
    EXPECT_DOUBLE_EQ(mem.LEERVRBTRB(4), 0);
    mem.emp().EMPLEADO = "E2";
    EXPECT_DOUBLE_EQ(mem.LEERVRBTRB(3), 999);
    mem.emp().EMPLEADO = "E3";
    EXPECT_DOUBLE_EQ(mem.LEERVRBTRB(3), 0);
}

// ---- table, parameters, legal values --------------------------------------

TEST(MemoryHostTable, RowCoversBasesAboveItsStartUpToItsEnd) {
    MemoryHost mem;
    mem.addTableRow({"T1", 0, 95, 0, 0, 0});
    mem.addTableRow({"T1", 95, 150, 19, 95, 0});
    mem.addTableRow({"T1", 150, std::nullopt, 28, 150, 10});
    mem.addTableRow({"T2", 0, 1000, 50, 1, 2});
    struct Case {
        const char* tableClass;
        double base;
        int found;
        TimRecord tim;
    } cases[] = {
        {"T1", 0, 0, {}},  // DESDE < base: 0 is in no row
        {"T1", 0.01, 1, {0, 0, 0}},
        {"T1", 95, 1, {0, 0, 0}},
        {"T1", 95.01, 1, {19, 95, 0}},
        {"T1", 150, 1, {19, 95, 0}},
        {"T1", 150.5, 1, {28, 150, 10}},
        {"T1", 1e9, 1, {28, 150, 10}},  // no upper end
        {"T1  ", 100, 1, {19, 95, 0}},
        {"T2", 1000, 1, {50, 1, 2}},
        {"T2", 1000.01, 0, {}},
        {"T3", 10, 0, {}},
        {"T1", -5, 0, {}},
    };
    for (const auto& k : cases) {
        mem.tim() = TimRecord{7, 7, 7};  // a miss clears what was there
        EXPECT_EQ(mem.O_TABIMP(k.tableClass, k.base), k.found) << k.tableClass << " " << k.base;
        EXPECT_DOUBLE_EQ(mem.tim().valor1, k.tim.valor1) << k.tableClass << " " << k.base;
        EXPECT_DOUBLE_EQ(mem.tim().valor2, k.tim.valor2) << k.tableClass << " " << k.base;
        EXPECT_DOUBLE_EQ(mem.tim().valor3, k.tim.valor3) << k.tableClass << " " << k.base;
    }
}

TEST(MemoryHostParams, NamesIgnoreCaseAndMissingOnesGiveTheFirstDefault) {
    MemoryHost mem;
    mem.setParam("R01", "RetVlrUVT", "47065");
    mem.setParam("R01", "RetVacio", "");
    struct Case {
        const char* name;
        const char* key;
        std::string expected;
    } cases[] = {
        {"RetVlrUVT", "R01", "47065"},
        {"RETVLRUVT", "R01", "47065"},
        {"retvlruvt", "R01 ", "47065"},
        {"RetVacio", "R01", ""},
        {"RetOtro", "R01", "No"},
        {"RetVlrUVT", "R02", "No"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(mem.VARCPTGEN(k.name, "No", "Si", k.key, std::nullopt), k.expected)
            << k.name << " " << k.key;
    mem.VARCPTGEN("RetSem", "AG", "AG", "R01", 0);
    EXPECT_EQ(mem.calls.back().args, (std::vector<std::string>{"RetSem", "AG", "AG", "R01", "0"}));
    EXPECT_EQ(mem.calls[0].args.size(), 4u);  // the optional byte left out
}

TEST(MemoryHostParams, LegalValuesByKeyAndYear) {
    MemoryHost mem;
    mem.setLegal("UVT", "2026", 52374);
    EXPECT_DOUBLE_EQ(mem.LEERESSO_P("UVT", "2026", 1, 0), 52374);
    EXPECT_DOUBLE_EQ(mem.LEERESSO_P("UVT", "2025", 1, 0), 0);
    EXPECT_DOUBLE_EQ(mem.LEERESSO_P("SMLV", "2026", 1, 0), 0);
}

TEST(MemoryHostParams, SqlLiteralsDoubleTheirQuotes) {
    MemoryHost mem;
    EXPECT_EQ(mem.FNSQLFMT(" "), "' '");
    EXPECT_EQ(mem.FNSQLFMT("0"), "'0'");
    EXPECT_EQ(mem.FNSQLFMT(""), "''");
    EXPECT_EQ(mem.FNSQLFMT("O'Neil''"), "'O''Neil'''''");
}

// ---- files ----------------------------------------------------------------

TEST(MemoryHostFiles, EmployeesAreWalkedInOrderAndPutBack) {
    MemoryHost mem;
    mem.addEmployee(employee("E1", 1));
    mem.addEmployee(employee("E2", 2));
    mem.put(File::EMP);  // nothing fetched yet
    expectError(mem, {"Registro no encontrado", 35, "EMP", ""}, "put before a fetch");

    mem.setSelection(File::EMP, "SELECT * FROM EMP");
    expectOk(mem, "selection");
    EXPECT_EQ(mem.lastEmpSelection, "SELECT * FROM EMP");
    ASSERT_TRUE(mem.next(File::EMP));
    ASSERT_TRUE(mem.next(File::EMP));
    EXPECT_EQ(mem.emp().EMPLEADO.trimmed(), "E2");
    mem.emp().PORC_RET = 9.5;
    mem.put(File::EMP);
    expectOk(mem, "put");
    EXPECT_FALSE(mem.next(File::EMP));
    EXPECT_EQ(mem.empPuts, 1);
    EXPECT_DOUBLE_EQ(mem.employees[0].PORC_RET, 1);
    EXPECT_DOUBLE_EQ(mem.employees[1].PORC_RET, 9.5);
}

TEST(MemoryHostFiles, RefusedSelectionSetsTheErrorAndFetchesNothing) {
    MemoryHost mem;
    mem.addEmployee(employee("E1"));
    mem.failEmpSelection = "no such column: X";
    mem.setSelection(File::EMP, "SELECT * FROM EMP WHERE X");
    expectError(mem, {"Error de SQL", 90, "EMP", "no such column: X"}, "refused");
    EXPECT_EQ(mem.lastEmpSelection, "SELECT * FROM EMP WHERE X");
    EXPECT_FALSE(mem.next(File::EMP));
    expectOk(mem, "next after a refused selection");
}

TEST(MemoryHostFiles, PolicyRecordIsFetchedOnce) {
    MemoryHost mem;
    mem.setSelection(File::PRF, "SELECT * FROM PRF");
    EXPECT_FALSE(mem.next(File::PRF));  // no row
    PrfRecord row;
    row.Clase_TImp = "T1";
    mem.prfRow = row;
    mem.setSelection(File::PRF, "SELECT * FROM PRF");
    ASSERT_TRUE(mem.next(File::PRF));
    EXPECT_EQ(mem.prf().Clase_TImp, "T1");
    mem.prf().Clase_TImp = "kept";
    EXPECT_FALSE(mem.next(File::PRF));
    EXPECT_EQ(mem.prf().Clase_TImp, "kept");

    mem.failPrfSelection = "no such table: PRF";
    mem.setSelection(File::PRF, "SELECT * FROM PRF");
    expectError(mem, {"Error de SQL", 90, "PRF", "no such table: PRF"}, "refused PRF");
    EXPECT_FALSE(mem.next(File::PRF));
}

class EmvTest : public ::testing::Test {
protected:
    void key(const char* emp, const char* variable) {
        mem.clear(File::EMV);
        mem.emv().EMPLEADO = emp;
        mem.emv().VARIABLE = variable;
    }
    MemoryHost mem;
};

TEST_F(EmvTest, AddGetPutAndTheirFailures) {
    key("E1", "SALUD");
    mem.get(File::EMV);
    expectError(mem, {"Registro no encontrado", 35, "EMV", ""}, "get of a missing record");
    mem.put(File::EMV);
    expectError(mem, {"Registro no encontrado", 35, "EMV", ""}, "put of a missing record");

    mem.emv().VALOR = "100";
    mem.emv().DATO_EMP = "REF";
    mem.add(File::EMV);
    expectOk(mem, "add");
    mem.add(File::EMV);
    expectError(mem, {"Registro duplicado", 40, "EMV", ""}, "second add");

    key("E1                  ", "SALUD ");  // the key is compared trimmed
    mem.get(File::EMV);
    expectOk(mem, "get");
    EXPECT_EQ(mem.emv().VALOR.str(), "100");
    EXPECT_EQ(mem.emv().DATO_EMP.str(), "REF");

    mem.emv().VALOR = "250.5";
    mem.failEmvPut = true;
    mem.put(File::EMV);
    expectError(mem, {"Error de escritura", 5, "EMV", "escritura rechazada"}, "injected put");
    EXPECT_EQ(mem.emvTable.at({"E1", "SALUD"}).VALOR.str(), "100");
    mem.failEmvPut = false;
    mem.put(File::EMV);
    expectOk(mem, "put");
    EXPECT_EQ(mem.emvTable.at({"E1", "SALUD"}).VALOR.str(), "250.5");
    EXPECT_EQ(mem.emvTable.at({"E1", "SALUD"}).DATO_EMP.str(), "REF");

    key("E2", "SALUD");
    mem.failEmvAdd = true;
    mem.add(File::EMV);
    expectError(mem, {"Error de escritura", 5, "EMV", "escritura rechazada"}, "injected add");
    EXPECT_EQ(mem.emvTable.size(), 1u);
}

TEST_F(EmvTest, DiscardedEmployeeLeavesNothingBehind) {
    mem.addEmployee(employee("E1", 1));
    mem.addEmployee(employee("E2", 2));
    mem.setSelection(File::EMP, "SELECT * FROM EMP");

    mem.beginEmployee();
    ASSERT_TRUE(mem.next(File::EMP));
    key("E1", "SALUD");
    mem.add(File::EMV);
    mem.emp().PORC_RET = 11;
    mem.put(File::EMP);
    mem.keepEmployee();

    mem.beginEmployee();
    ASSERT_TRUE(mem.next(File::EMP));
    key("E2", "SALUD");
    mem.add(File::EMV);
    key("E1", "SALUD");
    mem.get(File::EMV);
    mem.emv().VALOR = "changed";
    mem.put(File::EMV);
    mem.emp().PORC_RET = 22;
    mem.put(File::EMP);
    mem.discardEmployee();

    ASSERT_EQ(mem.emvTable.size(), 1u);
    EXPECT_EQ(mem.emvTable.at({"E1", "SALUD"}).VALOR.str(), "");
    EXPECT_DOUBLE_EQ(mem.employees[0].PORC_RET, 11);
    EXPECT_DOUBLE_EQ(mem.employees[1].PORC_RET, 2);
    EXPECT_FALSE(mem.next(File::EMP));  // the walk goes on where it was
}

TEST(MemoryHostFiles, PayrollTypesAreFoundByTrimmedCode) {
    MemoryHost mem;
    mem.addPayrollType("QN", "Quincenal");
    mem.clear(File::TNM);
    mem.tnm().TIPO_NOMINA = "QN  ";
    mem.get(File::TNM);
    expectOk(mem, "get QN");
    EXPECT_EQ(mem.tnm().NOMBRE, "Quincenal");
    mem.clear(File::TNM);
    mem.tnm().TIPO_NOMINA = "MN";
    mem.get(File::TNM);
    expectError(mem, {"Registro no encontrado", 35, "TNM", ""}, "get MN");
}

TEST(MemoryHostFiles, TraceAppendsFailInTheirWindow) {
    struct Case {
        int from, until;
        std::vector<std::string> kept;
    } cases[] = {
        {-1, -1, {"a", "b", "c"}},
        {0, -1, {}},
        {1, -1, {"a"}},
        {1, 2, {"a", "c"}},
    };
    for (const auto& k : cases) {
        MemoryHost mem;
        mem.failTraceAppendsFrom = k.from;
        mem.failTraceAppendsUntil = k.until;
        for (const char* line : {"a", "b", "c"}) {
            mem.rru() = line;
            mem.append(File::RRU);
            const bool kept = mem.traceLines.size() > 0 && mem.traceLines.back() == line;
            if (kept) expectOk(mem, line);
            else expectError(mem, {"Error de escritura", 5, "RRU", "disco lleno"}, line);
        }
        EXPECT_EQ(mem.traceLines, k.kept) << "from " << k.from << " until " << k.until;
    }
}

// ---- runtime --------------------------------------------------------------

TEST(MemoryHostRuntime, TextFilesAreStoredWhenClosed) {
    MemoryHost mem;
    EXPECT_EQ(mem.textMakeNew("lista.txt"), "");
    EXPECT_EQ(mem.textAppend("uno   "), "");
    EXPECT_TRUE(mem.textFiles.empty());  // not complete before it is closed
    EXPECT_EQ(mem.textClose(), "");
    EXPECT_EQ(mem.textFiles["lista.txt"], (std::vector<std::string>{"uno"}));

    mem.failTextAppend = true;
    EXPECT_EQ(mem.textMakeNew("otra.txt"), "");
    EXPECT_NE(mem.textAppend("dos"), "");
    mem.failTextMakeNew = true;
    EXPECT_NE(mem.textMakeNew("tercera.txt"), "");
}

TEST(MemoryHostRuntime, DialogsFollowTheirScript) {
    MemoryHost mem;
    mem.messageAnswers = {Answer::No};
    EXPECT_EQ(mem.messageBox("texto", "titulo", Icon::Question, Buttons::OkNo, Answer::Ok),
              Answer::No);
    EXPECT_EQ(mem.messageBox("otro", "t2", Icon::Question, Buttons::OkNo, Answer::Ok), Answer::Ok);
    EXPECT_EQ(mem.messages, (std::vector<std::string>{"titulo|texto", "t2|otro"}));

    mem.devDialogResponse = 0;
    mem.devDialogDestination = "Disco";
    mem.O_GETDEV();
    EXPECT_EQ(mem.devDialogCalls, 1);
    EXPECT_EQ(mem.globals().GLOBALRESPONSE, 0);
    EXPECT_EQ(mem.globals().SYF_DESTINO.trimmed(), "Disco");
}

}  // namespace
}  // namespace kolt3::host::memory
