/*
 * Checks what ACTUALIZA_VARI leaves in emvTable and in the trace, using an in-memory host. The
 * call reads its input from the context: the variable name in Prf_VaribSldObl, the switch in
 * RetSinActEMP and the amount in wDedsld. A blank name or a switch of S or s stops it before the
 * table is touched; otherwise it adds a record, or puts the value into the one stored under the
 * same employee and name. AddOrPut checks the records with tracing off, while the trace tests hand
 * small set-up functions to the trace helpers.
 */
#include "calc/deductions/health_variable.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "tests/calc/deductions/deductions_fixture.h"

namespace kolt3 {
namespace {

using namespace kolt3::testing;

// The key in emvTable is given separately, so a caller has to use the same employee and variable
// in both places.
host::EmvRecord emvRecord(const char* employee, const char* variable, const char* value,
                          const char* datoEmp) {
    host::EmvRecord r;
    r.EMPLEADO = employee;
    r.VARIABLE = variable;
    r.VALOR = value;
    r.DATO_EMP = datoEmp;
    return r;
}

// The fields up to amount are the input of one run, those from storedName on the record expected
// afterwards. With a null storedName, value and datoEmp are not read.
struct VariableCase {
    const char* name;
    const char* variable;    // Prf:VaribSldObl
    const char* noUpdate;    // RetSinActEMP
    bool existing;           // a record under the stored name is there already
    double amount;           // wDedsld
    const char* storedName;  // nullptr: nothing written
    // Compared as text, so the number format is tested too: 10 has to give "10", without decimals.
    const char* value;
    // Tells an add from a put: a new record takes the employee's DATO_EMV, an existing one keeps
    // its own reference.
    const char* datoEmp;
};

TEST(HealthVariable, AddOrPut) {
    const VariableCase cases[] = {
        {"new variable", "SALUD", "N", false, 283.55, "SALUD", "283.55", "REF-NUEVA"},
        {"existing variable keeps DATO_EMP", "SALUD", "N", true, 283.55, "SALUD", "283.55",
         "REF-VIEJA"},
        {"V writes", "SALUD", "V", false, 10, "SALUD", "10", "REF-NUEVA"},
        {"S forbids", "SALUD", "S", false, 10, nullptr, nullptr, nullptr},
        {"s forbids", "SALUD", "s", false, 10, nullptr, nullptr, nullptr},
        {"blank variable", "", "N", false, 10, nullptr, nullptr, nullptr},
        {"name cut to 20", "SALUD_OBLIGATORIA_MENSUAL", "N", false, 5, "SALUD_OBLIGATORIA_ME", "5",
         "REF-NUEVA"},
        {"cut name finds the existing record", "SALUD_OBLIGATORIA_MENSUAL", "N", true, 5,
         "SALUD_OBLIGATORIA_ME", "5", "REF-VIEJA"},
        {"zero", "SALUD", "N", false, 0, "SALUD", "0", "REF-NUEVA"},
        {"shortest text that reads back", "SALUD", "N", false, 0.1 + 0.2, "SALUD",
         "0.30000000000000004", "REF-NUEVA"},
    };
    for (const VariableCase& k : cases) {
        // A fresh host for each case, since a record left by one would turn the next add into a
        // put.
        host::memory::MemoryHost mem;
        CalcContext c;
        setUpRun(mem, c);
        mem.emp().DATO_EMV = "REF-NUEVA";
        // The fallback avoids building a std::string from a null pointer in the cases that expect
        // no record.
        const std::string stored = k.storedName ? k.storedName : "SALUD";
        // The old record is stored under the cut name: the 25 characters of
        // SALUD_OBLIGATORIA_MENSUAL have to be cut to 20 before the lookup, or it would miss this
        // record and add one with REF-NUEVA.
        if (k.existing)
            mem.emvTable[{kEmployee, stored}] =
                emvRecord(kEmployee, stored.c_str(), "1", "REF-VIEJA");
        c.Prf_VaribSldObl = k.variable;
        c.RetSinActEMP = k.noUpdate;
        c.wDedsld = k.amount;
        ACTUALIZA_VARI(c, mem.host());
        if (k.storedName == nullptr) {
            EXPECT_TRUE(mem.emvTable.empty()) << k.name;
            continue;
        }
        // One record after a put as well: the value is replaced, not added in a second record.
        ASSERT_EQ(mem.emvTable.size(), 1u) << k.name;
        const auto found = mem.emvTable.find({kEmployee, k.storedName});
        ASSERT_NE(found, mem.emvTable.end()) << k.name;
        EXPECT_EQ(found->second.VARIABLE.str(), k.storedName) << k.name;
        EXPECT_EQ(found->second.EMPLEADO.trimmed(), kEmployee) << k.name;
        EXPECT_EQ(found->second.VALOR.str(), k.value) << k.name;
        EXPECT_EQ(found->second.DATO_EMP.str(), k.datoEmp) << k.name;
        EXPECT_TRUE(mem.traceLines.empty()) << k.name << ": tracing is off";
    }
}

// Adds or puts depending on what the caller left in emvTable: an empty table gives the ADD line, a
// record for SALUD the PUT line.
void addPass(host::memory::MemoryHost& mem, CalcContext& c) {
    c.Prf_VaribSldObl = "SALUD";
    c.RetSinActEMP = "N";
    c.wDedsld = 283.55;
    ACTUALIZA_VARI(c, mem.host());
}

TEST(HealthVariableTrace, Add) {
    expectTrace(addPass,
                {{"INICIA",
                  {{"Salud", 283.55}, {"Prf:VaribSldObl", "SALUD"}, {"RetSinActEMP", "N"}}},
                 direct({"ADD",
                         {{"EMPV", kEmployee},
                          {"SALUD", 283.55},
                          {"ERROR", ""},
                          {"RetSinActEMP", "N"}}}),
                 direct({"FIN",
                         {{"EMPLEADO", kEmployee},
                          {"SALUD", 283.55},
                          {"Prf:VaribSldObl", "SALUD"},
                          {"RetSinActEMP", "N"}}})});
}

TEST(HealthVariableTrace, Put) {
    expectTrace(
        [](host::memory::MemoryHost& mem, CalcContext& c) {
            mem.emvTable[{kEmployee, "SALUD"}] = emvRecord(kEmployee, "SALUD", "1", "REF");
            addPass(mem, c);
        },
        {{"INICIA", {{"Salud", 283.55}, {"Prf:VaribSldObl", "SALUD"}, {"RetSinActEMP", "N"}}},
         direct({"PUT", {{"EMPV", kEmployee}, {"SALUD", 283.55}, {"RetSinActEMP", "N"}}}),
         direct({"FIN",
                 {{"EMPLEADO", kEmployee},
                  {"SALUD", 283.55},
                  {"Prf:VaribSldObl", "SALUD"},
                  {"RetSinActEMP", "N"}}})});
}

// The lower-case switch forbids the update as S does, and the trace shows it as given. The pass
// ends on the No line, without FIN.
void updateForbidden(host::memory::MemoryHost& mem, CalcContext& c) {
    c.Prf_VaribSldObl = "SALUD";
    c.RetSinActEMP = "s";
    c.wDedsld = 7;
    ACTUALIZA_VARI(c, mem.host());
}

TEST(HealthVariableTrace, UpdateForbidden) {
    expectTrace(updateForbidden,
                {{"INICIA", {{"Salud", 7}, {"Prf:VaribSldObl", "SALUD"}, {"RetSinActEMP", "s"}}},
                 {"No", {{"RetSinActEMP", "s"}}}});
}

TEST(HealthVariableTrace, BlankVariableWritesOnlyTheFirstLine) {
    expectTrace(
        [](host::memory::MemoryHost& mem, CalcContext& c) {
            // The switch permits writing, so the blank name alone ends the pass; neither No nor
            // FIN follows INICIA.
            c.RetSinActEMP = "N";
            c.wDedsld = 7;
            ACTUALIZA_VARI(c, mem.host());
        },
        {{"INICIA", {{"Salud", 7}, {"Prf:VaribSldObl", ""}, {"RetSinActEMP", "N"}}}});
}

// A failed add or put is a log line, written also while tracing is off; the
// traced lines show the failed add's error.
void failedAdd(host::memory::MemoryHost& mem, CalcContext& c) {
    mem.failEmvAdd = true;
    addPass(mem, c);
    EXPECT_TRUE(mem.emvTable.empty());
}

TEST(HealthVariableTrace, FailedAdd) {
    // Shared by the traced and untraced expectations. The line comes before ADD, which then
    // carries the error and the escritura value. FIN still follows, so a failed write does not cut
    // the pass short.
    const LineValues logged = {"en", {{"en", "add"}, {"ERROR", "Error"}, {"EMV", 5}}};
    expectTrace(failedAdd,
                {{"INICIA",
                  {{"Salud", 283.55}, {"Prf:VaribSldObl", "SALUD"}, {"RetSinActEMP", "N"}}},
                 direct(logged),
                 direct({"ADD",
                         {{"EMPV", kEmployee},
                          {"SALUD", 283.55},
                          {"ERROR", "Error"},
                          {"escritura", "EMV"},
                          {"RetSinActEMP", "N"}}}),
                 direct({"FIN",
                         {{"EMPLEADO", kEmployee},
                          {"SALUD", 283.55},
                          {"Prf:VaribSldObl", "SALUD"},
                          {"RetSinActEMP", "N"}}})});
    expectUntracedLines(failedAdd, {logged});
}

void failedPut(host::memory::MemoryHost& mem, CalcContext& c) {
    mem.emvTable[{kEmployee, "SALUD"}] = emvRecord(kEmployee, "SALUD", "1", "REF");
    mem.failEmvPut = true;
    addPass(mem, c);
    // The seeded "1" has to survive: a failed put must not leave 283.55 behind.
    EXPECT_EQ(mem.emvTable.at({kEmployee, "SALUD"}).VALOR.str(), "1");
}

TEST(HealthVariableTrace, FailedPut) {
    // The PUT line is the same as after a successful put, so this logged line is the one sign of
    // the failure.
    const LineValues logged = {"en", {{"en", "Put"}, {"ERROR", "Error"}, {"EMV", 5}}};
    expectTrace(failedPut,
                {{"INICIA",
                  {{"Salud", 283.55}, {"Prf:VaribSldObl", "SALUD"}, {"RetSinActEMP", "N"}}},
                 direct(logged),
                 direct({"PUT", {{"EMPV", kEmployee}, {"SALUD", 283.55}, {"RetSinActEMP", "N"}}}),
                 direct({"FIN",
                         {{"EMPLEADO", kEmployee},
                          {"SALUD", 283.55},
                          {"Prf:VaribSldObl", "SALUD"},
                          {"RetSinActEMP", "N"}}})});
    expectUntracedLines(failedPut, {logged});
}

// The failed add and put, and a forbidden update, line for line.
TEST(HealthVariableTrace, Wording) {
    expectGoldenTrace(failedAdd, "tests/calc/deductions/golden/HealthVariableFailedAdd.trace");
    expectGoldenTrace(failedPut, "tests/calc/deductions/golden/HealthVariableFailedPut.trace");
    expectGoldenTrace(updateForbidden,
                      "tests/calc/deductions/golden/HealthVariableUpdateForbidden.trace");
}

}  // namespace
}  // namespace kolt3
