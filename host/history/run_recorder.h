// Watches one run through the host interfaces and keeps what it did to each
// employee: the record fetched, the record written back, the listing line
// and the log lines. It sits between the policy and the real host (a
// decorator of the data library and of the runtime), changes nothing that
// passes through, and knows no database: a host stores the record.
//
// The policy's calls give the employee's course: a fetch of EMP starts an
// employee; beginEmployee() opens its calculation; discardEmployee() means
// it was not calculated; keepEmployee() that it was listed; a put of EMP
// that its record was written back. An employee fetched and never opened
// was passed over.
//
// Each employee's place in the trace is asked of the trace's writer at the
// fetch that starts it, so a line written past the recorder (the console's
// own log lines) moves nobody. A finished employee goes to a spool, not to
// memory: the recorder holds one employee at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/data_library.h"
#include "host/history/employee_spool.h"
#include "host/runtime.h"

namespace kolt3::host {

enum class EmployeeOutcome {
    PassedOver,     // fetched, not calculated, no line
    NotCalculated,  // calculated with an error: no line, nothing written
    Listed,         // listed, record not written back (or the write failed)
    Updated,        // listed and record written back
};

// What one run did to one employee. Texts are Windows-1252, as the
// policy's records hold them.
struct EmployeeRecord {
    std::string code;      // EMP:EMPLEADO without trailing blanks
    std::string surnames;  // as fetched, without trailing blanks
    std::string names;
    std::string procedureBefore;  // the record fetched
    double percentageBefore = 0.0;
    std::string procedureAfter;  // the record written back, else as fetched
    double percentageAfter = 0.0;
    EmployeeOutcome outcome = EmployeeOutcome::PassedOver;
    // The listing line, when the run wrote its text file, or else the
    // values of the report's detail band of the employee joined the same
    // way (every column but the divisor), and the columns the host takes
    // from it.
    std::optional<std::string> listingLine;
    std::optional<std::string> procedureListed;  // column "PTO ACTUAL"
    std::optional<double> percentageListed;      // column "PORC ACTUAL"
    std::optional<double> monthlyBase;           // column "BASE MES"
    std::optional<double> baseUvt;               // column "BASE UVT"
    // Why an employee was not calculated, not listed or not written back:
    // the log line that says so (for a record not written back, the traced
    // line before the update, or a general reason when the run was not
    // traced), or the data library's error of the write.
    std::string reason;
    // The first line the run's trace got while this employee was the
    // current one (counting the lines written since the run began), and the
    // trace's bytes from its fetch to the next one (or the end of the walk),
    // both as the trace's writer counted them.
    long traceLine = 0;
    std::optional<std::int64_t> traceFrom;
    std::optional<std::int64_t> traceTo;
};

// How many employees of a run ended each way.
struct RunCounts {
    long selected = 0;
    long listed = 0;  // listed or updated
    long updated = 0;
    long changed = 0;  // updated with another procedure or percentage
    long notCalculated = 0;
    long passedOver = 0;
};

// Where the trace's writer stands: the lines and bytes it has taken since
// the run began (those it could not write not counted).
struct TracePosition {
    long lines = 0;
    std::int64_t bytes = 0;
};
using TracePositionSource = std::function<TracePosition()>;

// The run as the recorder saw it.
struct RunRecord {
    EmployeeSpool employees;  // in the order fetched
    RunCounts counts;
    std::string listingFile;  // the text file the run made new (Windows-1252), if any
    long listingLines = 0;    // lines appended to it, the header included
    long traceLines = 0;      // lines of the trace file written (RRU)
    // The trace lines written by the end of the employee walk (the rest are
    // the run's closing lines); nothing when the walk did not end.
    std::optional<long> traceLinesAtWalkEnd;

    long count(EmployeeOutcome outcome) const;
    // Every employee read back from the spool (for a small run: a test).
    std::vector<EmployeeRecord> all() const;
};

// The columns of a listing line: the texts between the "|" of the line, in
// order. A line cut at its width loses its last columns.
std::vector<std::string> listingColumns(const std::string& line);
// A numeric column of the listing as a number: grouping "," removed;
// nothing for a blank or missing column or one that is not a number.
std::optional<double> listingAmount(const std::vector<std::string>& columns, std::size_t index);

class RunRecorder {
public:
    // position: where the run's trace stands; without one, the trace lines
    // are counted as they pass through the data library.
    RunRecorder(DataLibrary& data, Runtime& runtime, TracePositionSource position = {});
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // What the policy is given in place of the host's own.
    DataLibrary& data();
    Runtime& runtime();

    // The record of the run so far, the employee in progress included.
    const RunRecord& record();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kolt3::host
