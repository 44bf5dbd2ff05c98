/*
 * Runs the whole policy through runKolt3 on an in-memory host and checks what the employee loop
 * leaves behind: the text listing, the employee records, the worker variables and the trace. The
 * fixture stores a set of parameters, groupings and a withholding table; a test then changes what
 * it needs, adds employees with their payments and starts the run. Settings must be in place
 * before that call, since the results are read from the same host afterwards. The tests follow an
 * employee through being passed over, calculated and updated, or abandoned halfway, and check what
 * carries over between employees and between runs.
 */
#include "policy/employee_loop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/dates.h"
#include "host/memory/memory_host.h"
#include "policy/run_flow.h"
#include "tests/support/trace_values.h"
#include "tests/support/web_run.h"

namespace kolt3 {
namespace {

using testing::kJan1;
using testing::kJun30;
// 31 days of January, 28 of February and 14 more make 73, so the offset holds for a year that is
// not a leap year.
constexpr std::int32_t kMar15 = kJan1 + 73;

// A small company on the in-memory host: a six-month period, salaries in
// grouping BASE, health in SALU, a two-row withholding table.
class EmployeeLoopTest : public ::testing::Test {
protected:
    // Must stay declared before h, which is bound to the host inside it. GoogleTest builds a new
    // fixture for each test, so no employee, parameter or trace line passes from one test to
    // another.
    host::memory::MemoryHost mem;
    host::Host& h = mem.host();

    void SetUp() override {
        testing::setUpWebRun(mem, "T");
        mem.setLegal("UVT", "2025", 100);
        const char* params[][2] = {
            {"RetDebug", "0"},
            {"RetDebugEmp", ""},
            {"RetSemBas", "BASE"},
            {"RetSemPen", ""},
            {"RetSemDenB", "6"},
            {"RetSemDenP", "6"},
            {"RetSemDenS", "6"},
            {"RetSemDenD", "6"},
            {"RetVlrUVT", "100"},
            {"RetSinActEMP", "N"},
            {"RetSemPm1Ps4", "A"},
            {"RetAgTik", ""},
            {"RetAgrupa_2", ""},
            {"RetAgrupa_Int", ""},
            {"RetAgrupa_Otr", ""},
            {"PrfAgrup_Cpt_Sl", "SALU"},
            {"PrfAgr_Ded_Sl", ""},
            {"RteTopDias", "0"},
            {"Prf:VaribSldObl", "SALUD"},
            {"RetFechaCorte", "0"},
            {"PrfFechaCorteE", "0"},
            {"PRF:Vrb_Dep", "0"},
            {"RteAgrup_Cpt_Au", ""},
            {"RetSemPm1Ps3", "N"},
        };
        // These are defaults: a test overrides one by calling setParam again with the same name
        // before it starts the run.
        for (const auto& p : params) mem.setParam("RF01", p[0], p[1]);
        mem.addGrouping("BASE", "SAL");
        mem.addGrouping("SALU", "EPS");
        testing::setUpTwoRowTable(mem);
    }

    // Stores the employee and six monthly payments at day offsets 10, 40, up to 160 from 1
    // January, all inside the period whatever the hire date. Someone hired late therefore has
    // payments dated before joining. Health is 4 % of salary: 30,000 a month gives 1,200, or 7,200
    // in all.
    void addEmployee(const std::string& code, std::int32_t hire, double monthly,
                     const char* procedure = "2") {
        host::EmpRecord e;
        e.EMPLEADO = code;
        e.APELLIDOS = "APELLIDO " + code;
        e.NOMBRES = "NOMBRE";
        e.F_ANTIGUEDAD = dayToPacked(hire);
        e.Procedimto = procedure;
        // A starting value the tests can recognise: a record still at 1.0 after the run was not
        // updated.
        e.PORC_RET = 1.0;
        mem.addEmployee(e);
        for (int m = 0; m < 6; ++m) {
            mem.addHistory(code, "SAL", kJan1 + 30 * m + 10, monthly);
            mem.addHistory(code, "EPS", kJan1 + 30 * m + 10, monthly * 0.04);
        }
    }

    // The T in the file name is the user given to setUpWebRun. Indexing the map creates an empty
    // entry when the run wrote no file, so the size is then 0, while a file with only its header
    // line has size 1.
    std::vector<std::string> listing() { return mem.textFiles["KOLT3T.txt"]; }
    bool traced(const std::string& text) {
        return std::any_of(mem.traceLines.begin(), mem.traceLines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // Whether a line holds these values.
    bool tracedLine(const testing::LineValues& values) {
        // traceMismatch returns an empty text when the line agrees with the expected values, so
        // empty means found.
        return std::any_of(mem.traceLines.begin(), mem.traceLines.end(), [&](const std::string& l) {
            return testing::traceMismatch(l, values).empty();
        });
    }
};

// Someone hired on the last day is passed over, but one day earlier is enough to be listed. That
// employee's regular payments all fall before the hire date, so the extra payment on 30 June
// supplies the income.
TEST_F(EmployeeLoopTest, PassOverRulesLeaveNoLineAndNoUpdate) {
    addEmployee("HIRED_AT_END", kJun30, 30000);
    addEmployee("HIRED_DAY_BEFORE", kJun30 - 1, 30000);
    mem.addHistory("HIRED_DAY_BEFORE", "SAL", kJun30, 2000);  // paid within its two days
    addEmployee("OLD", kJan1 - 500, 30000);
    runKolt3(h);
    const auto lines = listing();
    ASSERT_EQ(lines.size(), 3u);  // header + two
    EXPECT_EQ(lines[1].rfind("HIRED_DAY_BEFORE|", 0), 0u);
    EXPECT_EQ(lines[2].rfind("OLD|", 0), 0u);
    EXPECT_EQ(mem.employees[0].PORC_RET, 1.0);  // the passed-over one keeps its record
}

// The limit is inclusive: with a minimum of 106 an employee with exactly 106 days is still listed.
// The count uses 30-day months, 16 days from 15 March plus 3 x 30. An expected size of 1 is the
// header alone.
TEST_F(EmployeeLoopTest, MinimumDaysMoveTheStartAndPassOverShortPeriods) {
    struct Case {
        const char* minimum;
        std::size_t lines;
    } cases[] = {{"180", 1}, {"106", 2}, {"0", 2}};
    for (const Case& k : cases) {
        host::memory::MemoryHost fresh;
        std::swap(mem.employees, fresh.employees);  // start each case without employees
        mem.textFiles.clear();
        mem.setParam("RF01", "RteTopDias", k.minimum);
        // The code differs in each case because the history of earlier cases stays in the host.
        addEmployee("LATE" + std::string(k.minimum), kMar15, 30000);
        mem.employees.erase(mem.employees.begin(), mem.employees.end() - 1);
        runKolt3(h);
        // 15 March to 30 June counts 106 days: fewer than 180 passes over.
        EXPECT_EQ(listing().size(), k.lines) << "RteTopDias " << k.minimum;
    }
}

// The employee would otherwise be listed, so the header-only file comes from the parameter alone.
// The trace must then end with the line that shows the employee filter.
TEST_F(EmployeeLoopTest, NpagSPassesTheEmployeeOver) {
    mem.setParam("RF01", "PRf:NPAG", "S");
    addEmployee("A", kJan1 - 500, 30000);
    runKolt3(h);
    EXPECT_EQ(listing().size(), 1u);
    const testing::LineValues nothing =
        {"Calculos",
         {{"filtrado", "SELECT * FROM EMP WHERE EMP.ESTADO = ' ' AND EMP.IND_P_LIQ <> '0'"}}};
    EXPECT_EQ(testing::traceMismatch(mem.traceLines.back(), nothing), "");
}

TEST_F(EmployeeLoopTest, ListedEmployeesAreUpdatedWithTheNewPercentage) {
    // 6 x 30,000 = 180,000 over 6 months; health 7,200; exempt 25 %:
    // (180,000 - 7,200) x 0.75 = 129,600; monthly 21,600 = 216 UVT of 100;
    // (216 - 95) x 19 % = 22.99 UVT; 22.99 / 216 = 10.64 %.
    addEmployee("A", kJan1 - 500, 30000);
    runKolt3(h);
    ASSERT_EQ(listing().size(), 2u);
    EXPECT_NEAR(mem.employees[0].PORC_RET, 10.64, 1e-9);
    EXPECT_EQ(mem.employees[0].Procedimto.str(), "2");
    // at() throws when the run stored no SALUD variable for A, which fails the test instead of
    // creating an empty entry.
    const auto& emv = mem.emvTable.at({"A", "SALUD"});
    EXPECT_EQ(emv.VALOR.str(), "1200");  // 7,200 over 6 months
}

// The divisor is found to be zero after the health variable has been written, so leaving the
// employee has to take that write back as well.
TEST_F(EmployeeLoopTest, AZeroDivisorLeavesNothingWrittenForTheEmployee) {
    mem.setParam("RF01", "RetVlrUVT", "0");
    addEmployee("A", kJan1 - 500, 30000);
    runKolt3(h);
    EXPECT_EQ(listing().size(), 1u);
    EXPECT_TRUE(mem.emvTable.empty());  // the health variable of DED_SAL was undone
    EXPECT_EQ(mem.employees[0].PORC_RET, 1.0);
    EXPECT_TRUE(tracedLine({"Empleado", {{"Empleado", "A"}, {"divisor", "RetVlrUVT"}}}));
    EXPECT_TRUE(traced(" ERR# Despues de politica 2 RetSinActEMP N % Ret Actual"));
    EXPECT_EQ(mem.traceLines.back().rfind("Calculos no realizados - Revise filtrado ", 0), 0u);
}

TEST_F(EmployeeLoopTest, AnAmountThatOverflowsLeavesTheEmployeeUncalculated) {
    // A UVT of hundreds of digits reads as the largest real; the legal
    // maximum of the deductions (3800 UVT) then overflows.
    mem.setParam("RF01", "RetSemPen", "SALU");
    // 400 digits exceed the range of a double, about 1.8e308. The value read is finite, and only
    // the multiplication by 3800 takes it out of range.
    mem.setParam("RF01", "RetVlrUVT", "-" + std::string(400, '9'));
    addEmployee("A", kJan1 - 500, 30000);
    runKolt3(h);
    EXPECT_EQ(listing().size(), 1u);
    EXPECT_TRUE(mem.emvTable.empty());
    EXPECT_EQ(mem.employees[0].PORC_RET, 1.0);
    EXPECT_TRUE(traced(" Empleado A no calculado: valor no finito en wDedObl"));
    EXPECT_TRUE(traced(" ERR# Despues de politica 3 "));
}

// A comes first on purpose: B in the first line after the header shows that the loop goes on after
// an employee without income.
TEST_F(EmployeeLoopTest, AnEmployeeWithoutIncomeIsNeitherListedNorUpdated) {
    addEmployee("A", kJan1 - 500, 0);
    addEmployee("B", kJan1 - 500, 30000);
    runKolt3(h);
    const auto lines = listing();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("B|", 0), 0u);
    EXPECT_TRUE(traced("Empleado sin acumulado A"));
    EXPECT_TRUE(traced(" ERR# Despues de politica 1 RetSinActEMP N"));
}

TEST_F(EmployeeLoopTest, TheSecondEmployeeSeesWhatTheFirstLeft) {
    // Denom_3 is set only by the health window; the denominators' last
    // trace line of the next employee shows the value the previous left.
    mem.setParam("RF01", "RetDebug", "1");
    mem.setParam("RF01", "RetSemDenS", "4");
    addEmployee("A", kJan1 - 500, 30000);
    addEmployee("B", kJan1 - 500, 30000);
    runKolt3(h);
    std::vector<std::string> finals;
    // rfind with position 0 matches only at the start of the line, so this keeps one closing line
    // per employee, in processing order.
    for (const std::string& l : mem.traceLines)
        if (l.rfind(" Fin calculaDenominadores", 0) == 0) finals.push_back(l);
    ASSERT_EQ(finals.size(), 2u);
    EXPECT_NE(finals[0].find(" DENOM_3$ 0 "), std::string::npos) << finals[0];
    EXPECT_NE(finals[1].find(" DENOM_3$ 4 "), std::string::npos) << finals[1];
}

// Comparing the complete traces catches any value that outlives a run. What the first run wrote to
// the host is put back beforehand, as the second would otherwise start from the updated percentage
// and a stored variable.
TEST_F(EmployeeLoopTest, TwoRunsStartFromTheSameInitialValues) {
    mem.setParam("RF01", "RetDebug", "1");
    addEmployee("A", kJan1 - 500, 30000);
    runKolt3(h);
    const std::vector<std::string> first = mem.traceLines;
    mem.traceLines.clear();
    mem.employees[0].PORC_RET = 1.0;
    mem.emvTable.clear();
    runKolt3(h);
    EXPECT_EQ(mem.traceLines, first);
}

TEST_F(EmployeeLoopTest, OnlyTheTracedEmployeeGetsItsFullTrace) {
    mem.setParam("RF01", "RetDebugEmp", "B");
    addEmployee("A", kJan1 - 500, 30000);
    addEmployee("B", kJan1 - 500, 30000);
    addEmployee("C", kJan1 - 500, 30000);
    runKolt3(h);
    // Counts lines, not occurrences, so a text that appears twice in one line counts once.
    auto count = [&](const std::string& text) {
        return std::count_if(mem.traceLines.begin(), mem.traceLines.end(),
                             [&](const std::string& l) {
                                 return l.find(text) != std::string::npos;
                             });
    };
    // A gets its first two header lines (flag on from the run level), B its
    // whole trace, C its first two header lines (written before the switch).
    EXPECT_EQ(count("INICIA CALCULO EMPLEADO A-"), 1);
    EXPECT_EQ(count("INICIA CALCULO EMPLEADO C-"), 1);
    EXPECT_EQ(count("Inicia calculaDenominadores"), 1);
    EXPECT_EQ(count("Para la Politica KOLT2  Inicia Debug para APELLIDO B NOMBRE"), 1);
    EXPECT_EQ(count("Para la Politica KOLT2  Inicia Debug para APELLIDO A"), 0);
}

}  // namespace
}  // namespace kolt3
