/*
 * Tests the in-memory host both as a provider of payroll functions and as a record store with a
 * runtime. The payroll tests load the shared contract rows into a fresh host and hand it to the
 * shared checks. The file tests drive it through selection, next, get, add and put, and look at
 * the error state and the stored rows afterwards. Failures are injected by setting public fields
 * of the host before the call that should fail.
 */
#include "host/memory/memory_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/host_cases.h"

namespace kolt3::host::memory {
namespace {

using contract::expectError;
using contract::expectOk;

// Builds a row for the employee table. Tests that write back give each employee a different
// PORC_RET, so that a put landing on the wrong row is visible.
EmpRecord employee(const char* code, double porcRet = 0.0) {
    EmpRecord e;
    e.EMPLEADO = code;
    e.PORC_RET = porcRet;
    return e;
}

// ---- payroll functions ----------------------------------------------------

// The memory host loaded with the rows of the host contract; E1 current.
class MemoryHostFunctions : public ::testing::Test {
protected:
    // Runs before each test of this fixture on a newly built host, so rows, recorded calls and the
    // current employee never carry over from one test to the next.
    void SetUp() override {
        for (const auto& g : contract::kGroupings) mem.addGrouping(g.grouping, g.code);
        for (const auto& p : contract::kPayments)
            mem.addHistory(p.employee, p.code, p.day, p.value);
        // The braces fill the host's row by position, so the order here must follow the field
        // order of that type.
        for (const auto& a : contract::kAbsences)
            mem.addAbsence({a.employee, a.code, a.type, a.day, a.days});
        for (const auto& r : contract::kRates)
            mem.addTableRow({r.tableClass, r.from, r.to, r.rate, r.less, r.plus});
        for (const auto& l : contract::kLegalValues) mem.setLegal(l.key, l.year, l.value);
        for (const auto& v : contract::kWorkerVariables)
            mem.setWorkerVariable(v.employee, v.number, v.value);
        for (const auto& p : contract::kParams) mem.setParam(p.code, p.name, p.value);
        // The absence and worker variable functions take no employee argument and read this record
        // instead. Their shared checks overwrite it for each case.
        mem.emp().EMPLEADO = "E1";
    }
    MemoryHost mem;
};

// For E1 and BAS in the first half of 2026 the sum is 1000 + 200 + 20 = 1220. The 20 comes from
// the row stored with trailing blanks, and the 300 under OTR stays out.
TEST_F(MemoryHostFunctions, SalproSumsTheGroupingInAnInclusiveRange) {
    contract::expectSalpro(mem);
}

TEST_F(MemoryHostFunctions, SalproRecordsItsArgumentsAsText) {
    // The grouping is recorded with its trailing blank, although the sum ignores such blanks, and
    // the numbers are recorded as decimal text.
    mem.O_SALPRO("ALT1", "QN", "E1", "BAS ", 82185, 82365, 0);
    ASSERT_EQ(mem.calls.size(), 1u);
    EXPECT_EQ(mem.calls[0].function, "O_SALPRO");
    EXPECT_EQ(mem.calls[0].args,
              (std::vector<std::string>{"ALT1", "QN", "E1", "BAS ", "82185", "82365", "0"}));
}

// The same host is passed twice, as the functions and as the data library, because the check sets
// the employee through one and reads the sum through the other. For E1, type M, in the first half
// of 2026 the sum is 2 + 3 = 5.
TEST_F(MemoryHostFunctions, RevapeSumsTheCurrentEmployeesAbsences) {
    contract::expectRevape(mem, mem);
}

TEST_F(MemoryHostFunctions, WorkerVariablesBelongToTheCurrentEmployee) {
    contract::expectWorkerVariables(mem, mem);
}

// A base of exactly 95 still belongs to the row from 0 to 95 and gives rate 0, while 95.01 falls
// in the next row and gives 19.
TEST_F(MemoryHostFunctions, TableRowCoversBasesAboveItsStartUpToItsEnd) {
    contract::expectTableRows(mem, mem);
}

TEST_F(MemoryHostFunctions, ParamNamesIgnoreCaseAndMissingOnesGiveTheFirstDefault) {
    contract::expectParams(mem);
    mem.VARCPTGEN("RetSem", "AG", "AG", "R01", 0);
    EXPECT_EQ(mem.calls.back().args, (std::vector<std::string>{"RetSem", "AG", "AG", "R01", "0"}));
    // The first recorded call comes from the shared check, which passes nullopt as the last
    // argument. The call above passes 0 and records five arguments.
    EXPECT_EQ(mem.calls[0].args.size(), 4u);  // the optional byte left out
}

TEST_F(MemoryHostFunctions, LegalValuesByKeyAndYear) { contract::expectLegalValues(mem); }

// Each inner quote becomes two and one is added at either end, so the two quotes closing O'Neil''
// come out as five.
TEST_F(MemoryHostFunctions, SqlLiteralsDoubleTheirQuotes) { contract::expectSqlLiterals(mem); }

// ---- files ----------------------------------------------------------------

TEST(MemoryHostFiles, EmployeesAreWalkedInOrderAndPutBack) {
    MemoryHost mem;
    mem.addEmployee(employee("E1", 1));
    mem.addEmployee(employee("E2", 2));
    mem.put(File::EMP);  // nothing fetched yet
    expectError(mem, notFound(File::EMP), "put before a fetch");

    mem.setSelection(File::EMP, "SELECT * FROM EMP");
    expectOk(mem, "selection");
    EXPECT_EQ(mem.lastEmpSelection, "SELECT * FROM EMP");
    ASSERT_TRUE(mem.next(File::EMP));
    ASSERT_TRUE(mem.next(File::EMP));
    EXPECT_EQ(mem.emp().EMPLEADO.trimmed(), "E2");
    // The record is only a buffer. The change reaches the table with the put, which writes to the
    // row fetched last, here E2.
    mem.emp().PORC_RET = 9.5;
    mem.put(File::EMP);
    expectOk(mem, "put");
    EXPECT_FALSE(mem.next(File::EMP));
    // The put refused at the start is not counted.
    EXPECT_EQ(mem.empPuts, 1);
    EXPECT_DOUBLE_EQ(mem.employees[0].PORC_RET, 1);
    EXPECT_DOUBLE_EQ(mem.employees[1].PORC_RET, 9.5);
}

TEST(MemoryHostFiles, RefusedSelectionSetsTheErrorAndFetchesNothing) {
    MemoryHost mem;
    mem.addEmployee(employee("E1"));
    mem.failEmpSelection = "no such column: X";
    mem.setSelection(File::EMP, "SELECT * FROM EMP WHERE X");
    expectError(mem, sqlError(File::EMP, "no such column: X"), "refused");
    EXPECT_EQ(mem.lastEmpSelection, "SELECT * FROM EMP WHERE X");
    EXPECT_FALSE(mem.next(File::EMP));
    // Running out of rows is not an error, and next clears the one left by the refused selection.
    expectOk(mem, "next after a refused selection");
}

TEST(MemoryHostFiles, PolicyRecordIsFetchedOnce) {
    MemoryHost mem;
    mem.setSelection(File::PRF, "SELECT * FROM PRF");
    EXPECT_FALSE(mem.next(File::PRF));  // no row
    PrfRecord row;
    row.Clase_TImp = "T1";
    mem.prfRow = row;
    // The row was set after the first selection, so a new selection is made before fetching it.
    mem.setSelection(File::PRF, "SELECT * FROM PRF");
    ASSERT_TRUE(mem.next(File::PRF));
    EXPECT_EQ(mem.prf().Clase_TImp, "T1");
    // A marker value: a next that finds no row must leave the record as it was.
    mem.prf().Clase_TImp = "kept";
    EXPECT_FALSE(mem.next(File::PRF));
    EXPECT_EQ(mem.prf().Clase_TImp, "kept");

    mem.failPrfSelection = "no such table: PRF";
    mem.setSelection(File::PRF, "SELECT * FROM PRF");
    expectError(mem, sqlError(File::PRF, "no such table: PRF"), "refused PRF");
    // The row is still set, so the false result comes from the refused selection and not from an
    // empty table.
    EXPECT_FALSE(mem.next(File::PRF));
}

class EmvTest : public ::testing::Test {
protected:
    void key(const char* emp, const char* variable) { contract::emvKey(mem, emp, variable); }
    MemoryHost mem;
};

TEST_F(EmvTest, AddGetPutAndTheirFailures) {
    contract::expectVariableAddGetPut(mem, "REF", "REF");
    // The shared check did its put under a key padded with blanks. Finding 250.5 under the plain
    // key shows that the table stores trimmed keys.
    EXPECT_EQ(mem.emvTable.at({"E1", "SALUD"}).VALOR.str(), "250.5");
    EXPECT_EQ(mem.emvTable.at({"E1", "SALUD"}).DATO_EMP.str(), "REF");

    mem.emv().VALOR = "300";
    mem.failEmvPut = true;
    mem.put(File::EMV);
    expectError(mem, writeError(File::EMV, "escritura rechazada"), "injected put");
    // The record holds 300 by now, but a failed put leaves the stored row alone.
    EXPECT_EQ(mem.emvTable.at({"E1", "SALUD"}).VALOR.str(), "250.5");

    key("E2", "SALUD");
    mem.failEmvAdd = true;
    mem.add(File::EMV);
    expectError(mem, writeError(File::EMV, "escritura rechazada"), "injected add");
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
    // Makes the first employee's work final, so the later discard reaches back only to the second
    // beginEmployee.
    mem.keepEmployee();

    mem.beginEmployee();
    ASSERT_TRUE(mem.next(File::EMP));
    key("E2", "SALUD");
    mem.add(File::EMV);
    // The second employee also changes a row the first one added, so the discard has to restore an
    // overwritten row as well as remove a new one.
    key("E1", "SALUD");
    mem.get(File::EMV);
    mem.emv().VALOR = "changed";
    mem.put(File::EMV);
    mem.emp().PORC_RET = 22;
    mem.put(File::EMP);
    mem.discardEmployee();

    ASSERT_EQ(mem.emvTable.size(), 1u);
    // The key helper clears the record and the first add set no VALOR, so blank is the value to
    // return to.
    EXPECT_EQ(mem.emvTable.at({"E1", "SALUD"}).VALOR.str(), "");
    EXPECT_DOUBLE_EQ(mem.employees[0].PORC_RET, 11);
    EXPECT_DOUBLE_EQ(mem.employees[1].PORC_RET, 2);
    // Discarding undoes writes but not the position in the selection. Otherwise E2 would be
    // fetched a second time.
    EXPECT_FALSE(mem.next(File::EMP));  // the walk goes on where it was
}

TEST(MemoryHostFiles, PayrollTypesAreFoundByTrimmedCode) {
    MemoryHost mem;
    mem.addPayrollType("QN", "Quincenal");
    contract::expectPayrollTypes(mem);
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
    // Appends are numbered from 0 and fail from the first bound up to, but not including, the
    // second; -1 as start means no failures and -1 as end means no end. With 1 and 2 only "b"
    // fails. Failed appends count too, or "c" would still be number 1 and fail as well.
    for (const auto& k : cases) {
        MemoryHost mem;
        mem.failTraceAppendsFrom = k.from;
        mem.failTraceAppendsUntil = k.until;
        for (const char* line : {"a", "b", "c"}) {
            mem.rru() = line;
            mem.append(File::RRU);
            // The three lines differ, so finding the current one at the back means that this
            // append stored it.
            const bool kept = mem.traceLines.size() > 0 && mem.traceLines.back() == line;
            if (kept) expectOk(mem, line);
            else expectError(mem, writeError(File::RRU, "disco lleno"), line);
        }
        EXPECT_EQ(mem.traceLines, k.kept) << "from " << k.from << " until " << k.until;
    }
}

// ---- runtime --------------------------------------------------------------

TEST(MemoryHostRuntime, TextFilesAreStoredWhenClosed) {
    MemoryHost mem;
    EXPECT_EQ(mem.textMakeNew("lista.txt"), "");
    // Trailing blanks are dropped from the line, which is stored as "uno". An empty result means
    // success, and a failure returns a text.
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
    // Scripted answers are used up in order. The second box finds none left and gets the default
    // passed to it, Ok.
    mem.messageAnswers = {Answer::No};
    EXPECT_EQ(mem.messageBox("texto", "titulo", Icon::Question, Buttons::OkNo, Answer::Ok),
              Answer::No);
    EXPECT_EQ(mem.messageBox("otro", "t2", Icon::Question, Buttons::OkNo, Answer::Ok), Answer::Ok);
    // Messages are recorded as title, bar, text, the reverse of the argument order.
    EXPECT_EQ(mem.messages, (std::vector<std::string>{"titulo|texto", "t2|otro"}));

    // The scripted response and destination reach the caller through the globals record, not as a
    // return value.
    mem.devDialogResponse = 0;
    mem.devDialogDestination = "Disco";
    mem.O_GETDEV();
    EXPECT_EQ(mem.devDialogCalls, 1);
    EXPECT_EQ(mem.globals().GLOBALRESPONSE, 0);
    EXPECT_EQ(mem.globals().SYF_DESTINO.trimmed(), "Disco");
}

}  // namespace
}  // namespace kolt3::host::memory
