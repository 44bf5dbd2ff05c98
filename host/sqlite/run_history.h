// The run history of a database: the host's own tables KOLT3_RUN (one row a
// run or undo) and KOLT3_RUN_EMPLOYEE (one row an employee a run fetched or
// an undo considered), beside the schema. They are made when a run first
// records itself, in that run's transaction, so a run that is rolled back
// leaves no history and a database made elsewhere needs nothing more.
//
// Texts are UTF-8. Employee codes and names are the database's own, as
// written (the run's records may hold "?" for what Windows-1252 lacks).
// Every function throws DatabaseError with the database's message when a
// statement fails.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/run_recorder.h"

namespace kolt3::sqlite {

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

    friend bool operator==(const EmployeeRow&, const EmployeeRow&) = default;
};

// The stored words of the outcomes and kinds ("ACTUALIZADO", "CORRIDA", ...).
const char* outcomeWord(RowOutcome outcome);
const char* kindWord(RunKind kind);

// Whether the database has the history tables.
bool hasHistory(sqlite3* db);

// Makes the tables when missing and records a run; returns its id. Call it
// inside the run's transaction.
std::int64_t recordRun(sqlite3* db, const RunSettings& settings, const host::RunRecord& record);

// Every run and undo, newest first.
std::vector<RunSummary> listRuns(sqlite3* db);
std::optional<RunSummary> findRun(sqlite3* db, std::int64_t id);
// The newest run (not an undo); nothing when there is none.
std::optional<std::int64_t> latestRun(sqlite3* db);

// The rows of one run, in the order fetched.
std::vector<EmployeeRow> runEmployees(sqlite3* db, std::int64_t runId);
// The rows of one employee (code compared without trailing blanks), oldest
// run first.
std::vector<EmployeeRow> employeeSeries(sqlite3* db, const std::string& code);
// The series of every employee of one run, in one query: by the code as the
// run's rows hold it, the rows employeeSeries gives for that code.
std::map<std::string, std::vector<EmployeeRow>> runSeries(sqlite3* db, std::int64_t runId);

struct UndoResult {
    std::optional<std::int64_t> undoId;  // none when nothing was put back
    std::vector<EmployeeRow> restored;   // before: now, after: put back
    std::vector<EmployeeRow> leftAlone;  // with the reason
};

// Puts back the procedure and percentage of the employees the run changed,
// in one transaction, and records that as an undo run. An employee is left
// alone when the run is not the latest that changed it (refused whatever
// force says), when the run was already undone for it, when it is no longer
// in EMP, or when its record changed after the run (unless force). When no
// employee is put back nothing is written. The run must exist, be a run
// (not an undo) and have changed some employee: the caller checks.
UndoResult undoRun(sqlite3* db, std::int64_t runId, bool force, const RunSettings& settings);

}  // namespace kolt3::sqlite
