// The undo's decision for one employee, as a table of cases: what a run
// changed, what EMP holds now, what the history says happened since.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/history/run_history.h"

namespace kolt3::host {
namespace {

// Run 4 changed the employee from procedure 1, 3.25 % to 2, 4.79 %.
EmployeeRow changedByRun4(std::string unreadable = "") {
    // Every field an Updated row can carry from its run is filled, so that the checks on the
    // decision's row can tell what it takes over from what it leaves behind.
    EmployeeRow r;
    r.runId = 4;
    r.seq = 7;
    r.code = "E002";
    r.name = "MUÑOZ DÍAZ ANA";
    r.outcome = RowOutcome::Updated;
    // The before pair is what a restore puts back; the after pair is what EMP must still hold for
    // the undo to go ahead without force. With 1 and 3.25 before, 2 and 4.79 after, an EMP row at
    // 2 and 9.99 counts as changed since.
    r.procedureBefore = "1";
    r.percentageBefore = 3.25;
    r.procedureAfter = "2";
    r.percentageAfter = 4.79;
    r.changed = true;
    r.procedureListed = "2";
    r.percentageListed = 4.79;
    r.monthlyBase = 3802500;
    r.baseUvt = 127;
    r.listingLine = "E002|...";
    r.traceLine = 12;
    // Empty means the stored row was read whole. Any text here makes the decision leave the
    // employee alone, force or not, and is quoted in its reason.
    r.unreadable = std::move(unreadable);
    return r;
}

// The cases fix which obstacle wins when several hold. An unreadable row is reported even when the
// employee is gone from EMP, and an earlier undo is reported ahead of a later run. Force overrides
// only a record that differs from what the run left; it does not get past an unreadable row, an
// earlier undo, a later run or a missing employee.
TEST(UndoDecision, EachCaseGivesItsOutcomeValuesAndReason) {
    struct Case {
        const char* what;
        EmployeeRow row;
        // Empty when EMP no longer has the employee. The first case holds "2  " against the run's
        // "2" and is still restored, so trailing blanks in the procedure must not count as a
        // change.
        std::optional<EmpValues> now;
        // The number of the undo run that already put this employee back, quoted in the reason as
        // the "reversión".
        std::optional<std::int64_t> undoneBy;
        // The number of a later run that also updated the employee; that run has to be undone
        // first.
        std::optional<std::int64_t> later;
        bool force;
        RowOutcome outcome;
        std::string procedureAfter;  // what the employee is left with
        double percentageAfter;
        // Whether the undo alters EMP's values, which is separate from the outcome. Forcing 3 and
        // 9.99 back to 1 and 3.25 is a change; when EMP already holds 1 and 3.25 the row is still
        // Restored, but changed is false.
        bool changed;
        std::string reason;
    } const cases[] = {
        {"as the run left it",
         changedByRun4(),
         EmpValues{"2  ", 4.79},
         {},
         {},
         false,
         RowOutcome::Restored,
         "1",
         3.25,
         true,
         ""},
        {"already undone",
         changedByRun4(),
         EmpValues{"1", 3.25},
         6,
         {},
         false,
         RowOutcome::LeftAlone,
         "1",
         3.25,
         false,
         "la corrida 4 ya se deshizo para este empleado (reversión 6)"},
        {"already undone, a later run too: the undo is said", changedByRun4(), EmpValues{"1", 3.25},
         6, 8, true, RowOutcome::LeftAlone, "1", 3.25, false,
         "la corrida 4 ya se deshizo para este empleado (reversión 6)"},
        {"a later run changed it, forced or not",
         changedByRun4(),
         EmpValues{"2", 5.5},
         {},
         5,
         true,
         RowOutcome::LeftAlone,
         "2",
         5.5,
         false,
         "la corrida 4 no es la última que lo cambió: la corrida 5 también lo actualizó (deshaga "
         "primero la "
         "corrida 5)"},
        {"gone from EMP",
         changedByRun4(),
         std::nullopt,
         {},
         {},
         true,
         RowOutcome::LeftAlone,
         "",
         0.0,
         false,
         "ya no está en EMP"},
        {"changed by hand",
         changedByRun4(),
         EmpValues{"2", 9.99},
         {},
         {},
         false,
         RowOutcome::LeftAlone,
         "2",
         9.99,
         false,
         "su registro cambió después de la corrida 4 (ahora procedimiento 2, porcentaje 9.99; la "
         "corrida dejó 2 y "
         "4.79); use --force para restaurarlo"},
        {"changed by hand, forced",
         changedByRun4(),
         EmpValues{"3", 9.99},
         {},
         {},
         true,
         RowOutcome::Restored,
         "1",
         3.25,
         true,
         "restaurado con --force: su registro había cambiado después de la corrida 4 "
         "(procedimiento 3, porcentaje "
         "9.99)"},
        {"changed by hand to what the undo puts back",
         changedByRun4(),
         EmpValues{"1", 3.25},
         {},
         {},
         true,
         RowOutcome::Restored,
         "1",
         3.25,
         false,
         "restaurado con --force: su registro había cambiado después de la corrida 4 "
         "(procedimiento 1, porcentaje "
         "3.25)"},
        {"a row that cannot be read, even forced",
         changedByRun4("PERCENTAGE_BEFORE '7,61' no es un número"),
         EmpValues{"2", 4.79},
         {},
         {},
         true,
         RowOutcome::LeftAlone,
         "2",
         4.79,
         false,
         "su fila de la corrida 4 no se puede leer (PERCENTAGE_BEFORE '7,61' no es un número); no "
         "se escribe nada "
         "para este empleado"},
        {"a row that cannot be read, and gone: the row is said",
         changedByRun4("PROCEDURE_BEFORE está vacío (NULL)"),
         std::nullopt,
         {},
         {},
         false,
         RowOutcome::LeftAlone,
         "",
         0.0,
         false,
         "su fila de la corrida 4 no se puede leer (PROCEDURE_BEFORE está vacío (NULL)); no se "
         "escribe nada para "
         "este empleado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EmployeeRow undo = undoDecision(c.row, 4, c.now, c.undoneBy, c.later, c.force);
        EXPECT_EQ(undo.outcome, c.outcome);
        EXPECT_EQ(undo.procedureAfter, c.procedureAfter);
        // Exact equality works for these doubles because the expected figures are the same
        // literals as the inputs, with no arithmetic between.
        EXPECT_EQ(undo.percentageAfter, c.percentageAfter);
        EXPECT_EQ(undo.changed, c.changed);
        EXPECT_EQ(undo.reason, c.reason);
        // Before: EMP as it is now, without trailing blanks.
        EXPECT_EQ(undo.procedureBefore, c.now ? std::string(c.now->procedure.substr(0, 1)) : "");
        // An employee gone from EMP has no current values, so the row shows an empty procedure and
        // 0.0.
        EXPECT_EQ(undo.percentageBefore, c.now ? c.now->percentage : 0.0);
        // The employee's code and name are the run's; what only a run has
        // is not the undo's.
        EXPECT_EQ(undo.code, "E002");
        EXPECT_EQ(undo.name, "MUÑOZ DÍAZ ANA");
        // The run's row sets all six of these, so a decision that copied it and forgot to clear
        // one would fail here.
        EXPECT_FALSE(undo.procedureListed || undo.percentageListed || undo.monthlyBase ||
                     undo.baseUvt || undo.listingLine || undo.traceLine);
        // The complaint about the run's row goes into the reason only; the undo's own row stays
        // readable.
        EXPECT_TRUE(undo.unreadable.empty());
    }
}

// What the stores note for values they cannot read.
TEST(UndoDecision, UnreadableValuesAreNotedWithTheirColumn) {
    EmployeeRow r;
    noteUnreadableText(r, "PROCEDURE_BEFORE", false);
    // Blanks around a number do not make it unreadable, so neither this call nor its neighbours
    // may leave a note.
    noteUnreadableNumber(r, "PERCENTAGE_BEFORE", false, std::string_view(" 7.61 "));
    noteUnreadableNumber(r, "PERCENTAGE_AFTER", false, std::nullopt);
    EXPECT_EQ(r.unreadable, "");
    // A decimal comma is not accepted as a number, and the note quotes the text as it was found.
    noteUnreadableNumber(r, "PERCENTAGE_BEFORE", false, std::string_view("7,61"));
    noteUnreadableText(r, "PROCEDURE_AFTER", true);
    noteUnreadableNumber(r, "PERCENTAGE_AFTER", true, std::nullopt);
    // Notes are joined with "; " in the order of the calls, and a NULL is worded the same for text
    // and for numbers.
    EXPECT_EQ(r.unreadable, "PERCENTAGE_BEFORE '7,61' no es un número; PROCEDURE_AFTER está vacío "
                            "(NULL); PERCENTAGE_AFTER está "
                            "vacío (NULL)");
}

}  // namespace
}  // namespace kolt3::host
