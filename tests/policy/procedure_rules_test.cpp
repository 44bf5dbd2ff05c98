/*
 * Takes one employee through the procedure rules on an in-memory host: stage 1 decides whether the
 * employee is calculated at all, stages 2 and 3 settle the percentage and procedure for the
 * listing, and updateEmployee writes the EMP record. The calculation that belongs between stages 2
 * and 3 is replaced by storing a fixed percentage. Listing and stored record are checked apart,
 * because a rule can list one procedure and store another. The remaining tests cover a zero
 * percentage, the log line for a passed-over employee and the prompt of a traced update.
 */
#include "policy/procedure_rules.h"

#include <gtest/gtest.h>

#include "base/dates.h"
#include "host/memory/memory_host.h"

#include "tests/support/trace_values.h"

namespace kolt3 {
namespace {

// Settings first, expected results after them. When calculated is false the listed values and
// updated are not looked at, since the test stops after stage 1 for that row.
struct RuleCase {
    const char* name;
    const char* procedure;    // EMP:Procedimto before the run
    const char* rule;         // "RetSemPm1Ps4" as read
    const char* noUpdate;     // "RetSinActEMP" as read
    int startMonth;           // month of the period start
    std::int32_t daysWorked;  // LOC:DIASLAB
    bool calculated;
    double listedPercentage;      // RPT:RFTE_ACT in the listing
    const char* listedProcedure;  // LOC:PROCEDIMTO2 in the listing
    bool updated;
};

// The computed percentage every calculated employee gets in these cases.
constexpr double kComputed = 4.08;

// Employee 1001 on a procedure, fetched into the record as the walk does.
void fetchEmployee(host::memory::MemoryHost& mem, const char* procedure, double percentage = 0.0) {
    // The order matters: the row has to exist and be selected before next() can load it as the
    // current EMP record, which the update later writes back.
    host::EmpRecord e;
    e.EMPLEADO = "1001";
    e.Procedimto = procedure;
    e.PORC_RET = percentage;
    mem.addEmployee(e);
    mem.setSelection(host::File::EMP, "SELECT");
    ASSERT_TRUE(mem.next(host::File::EMP));
}

// The rows pin the edges of each rule. With a limit of 360 days, rule A at 359 days lists 0
// percent on procedure 1, and at 360 lists 4.08 on procedure 2. Rule E moves to procedure 2 when
// the period starts in month 12, not in month 1. S, s or V in the no-update setting keeps the
// record as it was even when a percentage is listed.
const RuleCase kCases[] = {
    {"S", "1", "S", "N", 1, 400, false, 0, "1", false},
    {"C", "1", "C", "N", 1, 400, true, kComputed, "1", false},
    {"N", "1", "N", "N", 1, 400, true, 0, "1", false},
    {"n lower case", "1", "n", "N", 1, 400, true, 0, "1", false},
    {"A short of the days", "1", "A", "N", 1, 359, true, 0, "1", false},
    {"A enough days", "1", "A", "N", 1, 360, true, kComputed, "2", true},
    {"E December", "1", "E", "N", 12, 400, true, kComputed, "2", true},
    {"E December, S from the start", "1", "E", "S", 12, 400, true, kComputed, "2", false},
    {"E other month", "1", "E", "N", 1, 400, true, 0, "1", false},
    {"other rule, update allowed", "1", "X", "N", 1, 400, true, kComputed, "1", true},
    {"other rule, V", "1", "X", "V", 1, 400, true, kComputed, "1", false},
    {"procedure 2 ignores the rule", "2", "S", "N", 1, 400, true, kComputed, "2", true},
    {"procedure 2 with V", "2", "A", "V", 1, 400, true, kComputed, "2", false},
    {"procedure 2 with s", "2", "A", "s", 1, 400, true, kComputed, "2", false},
};

// Each row gets its own host and context, so neither a changed record nor the count of EMP writes
// carries over to the next row.
TEST(ProcedureRules, BehaviourOfEachRule) {
    for (const RuleCase& k : kCases) {
        host::memory::MemoryHost mem;
        host::Host& h = mem.host();
        // The ASSERT inside the helper only leaves the helper, so this wrapper is what ends the
        // test when the fetch fails. The stored 1.5 is neither 0 nor 4.08, which makes an unwanted
        // write visible.
        ASSERT_NO_FATAL_FAILURE(fetchEmployee(mem, k.procedure, 1.5));
        mem.globals().GLO_F_I =
            dayToPacked(static_cast<std::int32_t>(dayNumber(2026, k.startMonth, 1)));

        CalcContext c;
        c.RetSemPm1Ps4 = k.rule;
        c.RetSinActEMP = k.noUpdate;
        c.RettopProc1 = 360;
        c.LOC_DIASLAB = k.daysWorked;
        c.LOC_PROCEDIMTO2 = k.procedure;

        // A false result means the employee is passed over: the record must still hold its
        // procedure, and the later stages are not run.
        const bool calculated = procedureStage1(c, h);
        EXPECT_EQ(calculated, k.calculated) << k.name;
        if (!calculated) {
            EXPECT_EQ(mem.employees[0].Procedimto.str(), k.procedure) << k.name;
            continue;
        }
        procedureStage2(c, h);
        // Stage 3 may replace the percentage, so it has to be stored before that call. For rule N
        // the 4.08 put here comes out as 0.
        c.RPT_RFTE_ACT.store(kComputed);
        procedureStage3(c, h);
        EXPECT_DOUBLE_EQ(c.RPT_RFTE_ACT.value(), k.listedPercentage) << k.name;
        EXPECT_EQ(c.LOC_PROCEDIMTO2.str(), k.listedProcedure) << k.name;

        updateEmployee(c, h);
        EXPECT_EQ(mem.empPuts, k.updated ? 1 : 0) << k.name;
        const host::EmpRecord& stored = mem.employees[0];
        if (k.updated) {
            // An update stores procedure 2 whatever the listing shows: the row with rule X lists
            // procedure 1 and still ends with 2 in the record.
            EXPECT_EQ(stored.Procedimto.str(), "2") << k.name;
            EXPECT_DOUBLE_EQ(stored.PORC_RET, k.listedPercentage) << k.name;
        } else {
            EXPECT_EQ(stored.Procedimto.str(), k.procedure) << k.name;
            EXPECT_DOUBLE_EQ(stored.PORC_RET, 1.5) << k.name;
        }
    }
}

// Rule A with enough days (400 against 360) but nothing to withhold: the listing stays on
// procedure 1, while the update still moves the record to 2 with 0 percent.
TEST(ProcedureRules, RuleAWithAZeroPercentageStillUpdatesToProcedure2) {
    host::memory::MemoryHost mem;
    host::Host& h = mem.host();
    ASSERT_NO_FATAL_FAILURE(fetchEmployee(mem, "1"));
    CalcContext c;
    c.RetSemPm1Ps4 = "A";
    c.RetSinActEMP = "N";
    c.RettopProc1 = 360;
    c.LOC_DIASLAB = 400;
    c.LOC_PROCEDIMTO2 = "1";
    ASSERT_TRUE(procedureStage1(c, h));
    procedureStage2(c, h);
    c.RPT_RFTE_ACT.store(0);
    procedureStage3(c, h);
    EXPECT_EQ(c.LOC_PROCEDIMTO2.str(), "1");  // the listing keeps procedure 1
    updateEmployee(c, h);
    EXPECT_EQ(mem.employees[0].Procedimto.str(), "2");
    EXPECT_DOUBLE_EQ(mem.employees[0].PORC_RET, 0.0);
}

TEST(ProcedureRules, StageOneSLogsThePassedOverEmployee) {
    host::memory::MemoryHost mem;
    host::Host& h = mem.host();
    // The record is filled directly, without a fetch, because stage 1 only has to read it here.
    // The lower-case s passes the employee over just as S does.
    mem.emp().EMPLEADO = "1001";
    mem.emp().Procedimto = "1";
    CalcContext c;  // tracing off: the line is a log line
    c.RetSemPm1Ps4 = "s";
    c.RetSinActEMP = "N";
    EXPECT_FALSE(procedureStage1(c, h));
    testing::expectTraceValues(mem.traceLines, {{"Empleado",
                                                 {{"Empleado", "1001"},
                                                  {"RetSemPm1Ps4", "s"},
                                                  {"EMP:Procedimto", 1},
                                                  {"RetSinActEMP", "N"}}}});
}

TEST(ProcedureRules, TracedUpdateAsksWhetherToGoOnTracingInteractively) {
    host::memory::MemoryHost mem;
    host::Host& h = mem.host();
    ASSERT_NO_FATAL_FAILURE(fetchEmployee(mem, "2"));
    // The answer is queued before the update asks its question. No sets RetDebug back to 0, yet
    // both trace lines of this update are still written.
    mem.messageAnswers.push_back(host::Answer::No);
    CalcContext c;
    c.RetDebug = 1;
    c.RetSinActEMP = "N";
    c.RetSinActEMPOrg = "N";
    c.RPT_RFTE_ACT.store(4.08);
    c.LOC_PROCEDIMTO2 = "2";
    updateEmployee(c, h);
    // The code in its 20 characters, the percentage in its 7.
    EXPECT_EQ(mem.messages,
              (std::vector<std::string>{"Sigue Mostrando?|1001                 %    4.08"}));
    EXPECT_EQ(c.RetDebug, 0);
    const std::vector<testing::TraceValue> update = {{"RetSinActEMP", "N"},
                                                     {"RetSinActEMPOrg", "N"},
                                                     {"RPT:RFTE_ACT", 4.08},
                                                     {"LOC:PROCEDIMTO2", 2}};
    testing::expectTraceValues(mem.traceLines, {{"PARA", update}, {"ACTUALIZANDO", update}});
}

}  // namespace
}  // namespace kolt3
