// The run history on a PostgreSQL server (host/history/run_history.h): the same
// tables and columns as in the SQLite file, run ids from an identity
// column (two runs recording at once never share one; a run rolled back
// leaves a gap), codes compared by rtrim(). A run records itself through
// its own connection, in its REPEATABLE READ transaction; the history
// commands read and undo through a connection of their own. Every function
// throws as the connection does (DataSourceError, RunAbort).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/history/run_history.h"
#include "host/postgres/connection.h"

namespace kolt3::postgres {

class PgRunHistory final : public host::RunHistoryStore {
public:
    // The connection outlives the store.
    explicit PgRunHistory(Connection& db) : db_(db) {}

    bool hasHistory() override;
    std::vector<host::RunSummary> listRuns() override;
    std::optional<host::RunSummary> findRun(std::int64_t id) override;
    std::optional<std::int64_t> latestRun() override;
    std::vector<host::EmployeeRow> runEmployees(std::int64_t runId) override;
    std::vector<host::EmployeeRow> runEmployeesAfter(std::int64_t runId, long after,
                                                     std::size_t limit) override;
    std::vector<host::EmployeeRow> employeeSeries(const std::string& code) override;

private:
    // Two runs that find the tables missing make them one after the other
    // (a lock of the transaction), so the second finds them made.
    void createTables() override;
    std::int64_t insertRun(host::RunKind kind, std::optional<std::int64_t> undoes,
                           const host::RunSettings& settings,
                           const host::RunSummary& counts) override;
    // The rows in one statement (inside a run, through its pipeline). A
    // refused row is reported before this returns.
    void insertRows(std::int64_t runId, const std::vector<host::EmployeeRow>& rows) override;
    void updateRunCounts(std::int64_t runId, const host::RunSummary& counts) override;
    // A block of codes in one statement through EMP's key; the codes it
    // misses (stored with trailing blanks) in one more, compared by rtrim().
    std::vector<std::optional<EmpName>>
    findEmployees(const std::vector<std::string>& codes) override;
    std::size_t codesAtOnce() const override { return 1000; }
    std::vector<EmpName> allEmployees() override;
    std::vector<host::EmployeeRow> changingRowsAfter(std::int64_t runId, long after,
                                                     std::size_t limit) override;
    std::vector<host::EmployeeRow> seriesRows(std::int64_t runId, long after, long upTo) override;
    // REPEATABLE READ, the EMP rows locked as they are read: a run that
    // changes them meanwhile stops the undo, or waits for it.
    void beginUndo() override;
    void commitUndo() override;
    void rollbackUndo() override;
    // One query each for all the codes: the server looks each code up in
    // KOLT3_RUN_EMPLOYEE's index, without a round trip per employee.
    std::map<std::string, std::int64_t> undoneBy(std::int64_t runId,
                                                 const std::vector<std::string>& codes,
                                                 std::int64_t besides) override;
    std::map<std::string, std::int64_t>
    laterChanges(std::int64_t runId, const std::vector<std::string>& codes) override;
    std::map<std::string, EmpValues> currentValues(const std::vector<std::string>& codes) override;
    void restore(const std::vector<std::pair<std::string, EmpValues>>& values) override;

    std::vector<host::EmployeeRow> rows(const std::string& where, const Params& params);
    // For each code, the id a subquery finds ($2 the run, c.code the code,
    // $3 and on the further parameters), in one statement; by code, a code
    // it finds none for missing.
    std::map<std::string, std::int64_t> idsByCode(const std::string& lookup, std::int64_t runId,
                                                  const std::vector<std::string>& codes,
                                                  const Params& more = {});

    // The lock an undo holds while it writes, as a run does
    // (kRunLockKey).
    void releaseRunLock();

    Connection& db_;
    bool runLock_ = false;
    // The lengths of EMP codes stored with trailing blanks that
    // findEmployees has met: the next blocks look those paddings up by key.
    static constexpr std::size_t kPaddedWidths = 8;
    std::vector<long> paddedWidths_;
    // Whether an index serves EMPLEADO = code on EMP (asked once).
    bool keyIndex();
    std::optional<bool> keyIndex_;
    // The lengths of every EMP code stored with trailing blanks, as an
    // int[] parameter with 0 for codes stored bare (asked once an undo),
    // so that an undo finds each employee's rows through the key: nothing
    // without an index on the codes or with more than kCodeWidths lengths.
    std::optional<std::string> codeWidths();
    static constexpr std::size_t kCodeWidths = 32;
    std::optional<std::string> codeWidths_;  // "" for none
    // The condition on EMP that finds the rows of code (an SQL expression)
    // through the key, $widths the parameter of codeWidths().
    static std::string keyedCode(const std::string& code, int widths);
};

}  // namespace kolt3::postgres
