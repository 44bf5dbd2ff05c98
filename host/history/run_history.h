// The run history of a database: the host's own tables KOLT3_RUN (one row a
// run or undo) and KOLT3_RUN_EMPLOYEE (one row an employee a run fetched or
// an undo considered), beside the schema. They are made when a run first
// records itself, in that run's transaction, so a run that is rolled back
// leaves no history and a database made elsewhere needs nothing more.
//
// This is what every database keeps alike: the rows, the words they are
// stored with, the rows a run leaves and the undo's decisions. A store
// (host/sqlite/run_history.h, host/postgres/run_history.h) says only how it
// reads and writes them.
//
// Texts are UTF-8. Employee codes and names are the database's own, as
// written (the run's records may hold "?" for what Windows-1252 lacks).
// Every function throws the store's DataSourceError (or RunAbort) with the
// database's message when a statement fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/engine/schema_tables.h"
#include "host/history/run_recorder.h"

namespace kolt3::host {

// The settings of a run, recorded beside what the recorder saw.
struct RunSettings {
    std::string started;  // local time, "YYYY-MM-DD HH:MM:SS"
    std::string ended;
    std::string user;
    std::string conceptCode;
    std::string from;  // ISO dates, empty when missing
    std::string to;
    std::string year;
    std::string mode;         // "web" or "interactivo"
    std::string destination;  // the device dialog's answer
    std::string filter;
    std::string company;
    std::string version;
    int exitCode = 0;
    std::string listingFile;
    std::string traceFile;
    // The bytes of the trace file the run appended, and their digest, so a
    // reader can tell that they are still there.
    std::optional<std::int64_t> traceStart;
    std::optional<std::int64_t> traceEnd;
    std::string traceDigest;
};

enum class RunKind { Run, Undo };

struct RunSummary {
    std::int64_t id = 0;
    RunKind kind = RunKind::Run;
    std::optional<std::int64_t> undoes;  // the run an undo put back
    RunSettings settings;
    long selected = 0;
    long listed = 0;
    long updated = 0;  // records written back (undo: restored)
    long changed = 0;  // of those, records whose procedure or percentage changed
    long notCalculated = 0;
    long passedOver = 0;
    long leftAlone = 0;  // undo: employees not put back
    // Trace lines of the run written by the end of its employee walk.
    std::optional<std::int64_t> traceWalkEnd;
};

// What a row of KOLT3_RUN_EMPLOYEE says happened.
enum class RowOutcome { PassedOver, NotCalculated, Listed, Updated, Restored, LeftAlone };

struct EmployeeRow {
    std::int64_t runId = 0;
    long seq = 0;
    std::string code;
    std::string name;  // surnames and first names
    RowOutcome outcome = RowOutcome::PassedOver;
    std::string procedureBefore;
    double percentageBefore = 0.0;
    std::string procedureAfter;
    double percentageAfter = 0.0;
    bool changed = false;
    std::optional<std::string> procedureListed;
    std::optional<double> percentageListed;
    std::optional<double> monthlyBase;
    std::optional<double> baseUvt;
    std::string reason;
    std::optional<std::string> listingLine;
    // The first of the run's trace lines written while the employee was
    // the current one (0 for the run's first line).
    std::optional<std::int64_t> traceLine;
    // The run the row belongs to (for an employee's series).
    std::string runStarted;
    RunKind runKind = RunKind::Run;
    // Why the row's stored procedures or percentages cannot be read as
    // values (NULL, a text that is not a number), as the store found it;
    // empty when they can. Those read as "" or 0 above.
    std::string unreadable;

    friend bool operator==(const EmployeeRow&, const EmployeeRow&) = default;
};

// What a store notes in a row's unreadable for one of its stored values:
// column, whether it is NULL, and for a number stored as text, its text.
void noteUnreadableText(EmployeeRow& row, std::string_view column, bool isNull);
void noteUnreadableNumber(EmployeeRow& row, std::string_view column, bool isNull,
                          std::optional<std::string_view> text);

// What an undo did: its id (none when nothing was put back) and how many
// employees it put back and left alone.
struct UndoResult {
    std::optional<std::int64_t> undoId;
    long restored = 0;
    long leftAlone = 0;
};

// An undo's row as it is decided: Restored (before: now, after: put back)
// or LeftAlone with the reason.
using UndoRowSeen = std::function<void(const EmployeeRow&)>;

// How many of a run's rows an undo reads, decides and writes at a time.
inline constexpr std::size_t kUndoRowsAtOnce = 1000;

// The stored words of the outcomes and kinds ("ACTUALIZADO", "CORRIDA", ...),
// and back (an unknown word reads as a passed-over employee, a run).
const char* outcomeWord(RowOutcome outcome);
const char* kindWord(RunKind kind);
RowOutcome outcomeOfWord(std::string_view word);
RunKind kindOfWord(std::string_view word);

// The columns of KOLT3_RUN; those of KOLT3_RUN_EMPLOYEE; and those of a row
// of KOLT3_RUN_EMPLOYEE e with its run r (the row's, then the run's STARTED
// and KIND), in the order the stores write and read them.
inline const std::string kRunColumns = columnNames(historySchema().table("KOLT3_RUN"));
inline const std::string kEmployeeColumns =
    columnNames(historySchema().table("KOLT3_RUN_EMPLOYEE"));
inline const std::string kRowColumns =
    columnNames(historySchema().table("KOLT3_RUN_EMPLOYEE"), "e.") + ", r.STARTED, r.KIND";
inline constexpr const char* kRowsWithRun =
    " FROM KOLT3_RUN_EMPLOYEE e JOIN KOLT3_RUN r ON r.RUN_ID = e.RUN_ID";

// The texts of a run's settings and its counts, in the order of their
// KOLT3_RUN columns (from STARTED to VERSION, from SELECTED to LEFT_ALONE),
// for a store that writes or reads them one column after another.
template <typename Settings> auto settingTexts(Settings& s) {
    return std::array{&s.started, &s.ended, &s.user,        &s.conceptCode, &s.from,    &s.to,
                      &s.year,    &s.mode,  &s.destination, &s.filter,      &s.company, &s.version};
}
template <typename Summary> auto summaryCounts(Summary& r) {
    return std::array{&r.selected,      &r.listed,     &r.updated,  &r.changed,
                      &r.notCalculated, &r.passedOver, &r.leftAlone};
}

// An employee's procedure and percentage as EMP holds them.
struct EmpValues {
    std::string procedure;
    double percentage = 0.0;
};

// What the undo of run runId does with one employee the run changed (row):
// the undo's row, Restored (procedureAfter and percentageAfter: what is put
// back) or LeftAlone with the reason. now: the employee's values in EMP
// (none when it is gone); undoneBy: the undo that already restored it;
// later: a later run that changed it and was not undone. A row whose
// stored values cannot be read is left alone, whatever force says.
EmployeeRow undoDecision(const EmployeeRow& row, std::int64_t runId,
                         const std::optional<EmpValues>& now, std::optional<std::int64_t> undoneBy,
                         std::optional<std::int64_t> later, bool force);

// The history of one database.
class RunHistoryStore {
public:
    virtual ~RunHistoryStore() = default;

    // Whether the database has the history tables.
    virtual bool hasHistory() = 0;

    // Makes the tables when missing and records a run; returns its id. Call
    // it inside the run's transaction.
    std::int64_t recordRun(const RunSettings& settings, const RunRecord& record);

    // Every run and undo, newest first.
    virtual std::vector<RunSummary> listRuns() = 0;
    virtual std::optional<RunSummary> findRun(std::int64_t id) = 0;
    // The newest run (not an undo); nothing when there is none.
    virtual std::optional<std::int64_t> latestRun() = 0;

    // The rows of one run, in the order fetched.
    virtual std::vector<EmployeeRow> runEmployees(std::int64_t runId) = 0;
    // At most limit of them, those after the row of seq after (0 for the
    // first), in the order fetched: a reader that walks a large run in
    // blocks holds one block at a time.
    virtual std::vector<EmployeeRow> runEmployeesAfter(std::int64_t runId, long after,
                                                       std::size_t limit) = 0;
    // The rows of one employee (code compared without trailing blanks),
    // oldest run first.
    virtual std::vector<EmployeeRow> employeeSeries(const std::string& code) = 0;
    // The series of every employee of one run, in one query: by the code as
    // the run's rows hold it, the rows employeeSeries gives for that code.
    std::map<std::string, std::vector<EmployeeRow>> runSeries(std::int64_t runId);
    // The same for the employees of the run's rows after seq after up to
    // seq upTo.
    std::map<std::string, std::vector<EmployeeRow>> runSeries(std::int64_t runId, long after,
                                                              long upTo);

    // Puts back the procedure and percentage of the employees the run
    // changed, in one transaction, and records that as an undo run. An
    // employee is left alone when the run is not the latest that changed it
    // (refused whatever force says), when the run was already undone for
    // it, when it is no longer in EMP, or when its record changed after the
    // run (unless force). When no employee is put back nothing is written.
    // The run must exist, be a run (not an undo) and have changed some
    // employee: the caller checks.
    //
    // The rows the run changed are taken rowsAtOnce at a time (in the order
    // fetched):
    // each block is decided and its undo rows written before the next is
    // read, so the undo holds one block whatever the run's size. seen is
    // told each of the undo's rows once, in order, as it is decided: before
    // the transaction ends, so a caller that shows them waits for the
    // result (nothing is saved when this throws or finds nobody to put
    // back).
    UndoResult undoRun(std::int64_t runId, bool force, const RunSettings& settings,
                       const UndoRowSeen& seen, std::size_t rowsAtOnce = kUndoRowsAtOnce);

    // An employee's code and names as EMP holds them (trailing blanks and
    // all).
    struct EmpName {
        std::string code;
        std::string surnames;
        std::string names;
    };
    using EmpValues = host::EmpValues;

protected:
    // ---- how a store reads and writes its rows ------------------------------
    // Makes the tables and their index when missing.
    virtual void createTables() = 0;
    // Inserts one KOLT3_RUN row (its id the next free one) and returns its id.
    virtual std::int64_t insertRun(RunKind kind, std::optional<std::int64_t> undoes,
                                   const RunSettings& settings, const RunSummary& counts) = 0;
    // Sets the counts of a KOLT3_RUN row (an undo's, known once its rows
    // are written).
    virtual void updateRunCounts(std::int64_t runId, const RunSummary& counts) = 0;
    // Inserts the rows of a run, in order.
    virtual void insertRows(std::int64_t runId, const std::vector<EmployeeRow>& rows) = 0;
    // The EMP row of each code (compared without trailing blanks; the first
    // in table order), in the order of the codes; none when EMP lacks it.
    virtual std::vector<std::optional<EmpName>>
    findEmployees(const std::vector<std::string>& codes) = 0;
    // How many codes findEmployees is best asked at once while a run
    // records itself: 0 for all of them (a store that reads EMP whole).
    virtual std::size_t codesAtOnce() const { return 0; }
    // Every EMP row, in table order.
    virtual std::vector<EmpName> allEmployees() = 0;
    // At most limit of the rows of a run that changed an employee's values
    // (ACTUALIZADO and CHANGED) or of an undo that put them back
    // (RESTAURADO), those after the row of seq after, in order. It may give
    // more (a row whose words do not read back as those): the caller keeps
    // the rows whose outcome and changed say so.
    virtual std::vector<EmployeeRow> changingRowsAfter(std::int64_t runId, long after,
                                                       std::size_t limit) = 0;
    // The rows of every run of every employee of one run whose row there
    // lies after seq after up to seq upTo (codes compared without trailing
    // blanks), oldest run first.
    virtual std::vector<EmployeeRow> seriesRows(std::int64_t runId, long after, long upTo) = 0;

    // The undo's transaction; rollbackUndo never throws.
    virtual void beginUndo() = 0;
    virtual void commitUndo() = 0;
    virtual void rollbackUndo() = 0;
    // For each of those codes (compared without trailing blanks), by code as
    // given: the undo of the run that restored the employee, other than
    // undo besides (the one being written; 0 for none); a code without one
    // is missing.
    virtual std::map<std::string, std::int64_t>
    undoneBy(std::int64_t runId, const std::vector<std::string>& codes, std::int64_t besides) = 0;
    // For each of those codes, by code as given: the latest run after this
    // one that changed the employee and was not undone for it; a code
    // without one is missing.
    virtual std::map<std::string, std::int64_t>
    laterChanges(std::int64_t runId, const std::vector<std::string>& codes) = 0;
    // The values now of the employees of those codes, by code; a code EMP
    // lacks is missing.
    virtual std::map<std::string, EmpValues>
    currentValues(const std::vector<std::string>& codes) = 0;
    // Writes the values back to the EMP rows of those codes.
    virtual void restore(const std::vector<std::pair<std::string, EmpValues>>& values) = 0;

private:
    // The undo's rows for the rows the run changed among block (the run's
    // rows in order), numbered after seq; undoId: the undo being written.
    std::vector<EmployeeRow> decideUndo(std::int64_t runId, bool force,
                                        std::vector<EmployeeRow> block, long& seq,
                                        std::int64_t undoId);
};

}  // namespace kolt3::host
