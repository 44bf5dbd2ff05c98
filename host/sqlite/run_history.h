// The run history in an SQLite file (host/history/run_history.h): the tables made
// beside the schema, codes compared without trailing blanks by the RTRIM
// collation. Every function throws DatabaseError with the database's
// message when a statement fails.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/history/run_history.h"

namespace kolt3::sqlite {

using host::EmployeeRow;

class SqliteRunHistory final : public host::RunHistoryStore {
public:
    // The history of an open file; the handle outlives the store.
    explicit SqliteRunHistory(sqlite3* db) : db_(db) {}

    bool hasHistory() override;
    std::vector<host::RunSummary> listRuns() override;
    std::optional<host::RunSummary> findRun(std::int64_t id) override;
    std::optional<std::int64_t> latestRun() override;
    std::vector<EmployeeRow> runEmployees(std::int64_t runId) override;
    std::vector<EmployeeRow> runEmployeesAfter(std::int64_t runId, long after,
                                               std::size_t limit) override;
    std::vector<EmployeeRow> employeeSeries(const std::string& code) override;

private:
    void createTables() override;
    std::int64_t insertRun(host::RunKind kind, std::optional<std::int64_t> undoes,
                           const host::RunSettings& settings,
                           const host::RunSummary& counts) override;
    void updateRunCounts(std::int64_t runId, const host::RunSummary& counts) override;
    void insertRows(std::int64_t runId, const std::vector<EmployeeRow>& rows) override;
    std::vector<std::optional<EmpName>>
    findEmployees(const std::vector<std::string>& codes) override;
    // Each code is one index lookup: a block at a time.
    std::size_t codesAtOnce() const override { return 1000; }
    std::vector<EmpName> allEmployees() override;
    std::vector<EmployeeRow> changingRowsAfter(std::int64_t runId, long after,
                                               std::size_t limit) override;
    std::vector<EmployeeRow> seriesRows(std::int64_t runId, long after, long upTo) override;
    // BEGIN IMMEDIATE: the undo holds the file's write lock from its first
    // read.
    void beginUndo() override;
    void commitUndo() override;
    void rollbackUndo() override;
    std::map<std::string, std::int64_t> undoneBy(std::int64_t runId,
                                                 const std::vector<std::string>& codes,
                                                 std::int64_t besides) override;
    std::map<std::string, std::int64_t>
    laterChanges(std::int64_t runId, const std::vector<std::string>& codes) override;
    std::map<std::string, EmpValues> currentValues(const std::vector<std::string>& codes) override;
    void restore(const std::vector<std::pair<std::string, EmpValues>>& values) override;

    sqlite3* db_;
};

}  // namespace kolt3::sqlite
