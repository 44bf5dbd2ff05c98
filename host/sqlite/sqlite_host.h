// The reference host on one SQLite database file: the data library and the
// payroll functions of a run. The runtime and the device dialog come from
// the command's console runtime.
//
// Texts are Windows-1252 in the records and UTF-8 in the database. Codes
// are compared without trailing blanks. The writes of a run form one
// transaction (beginRun .. commitRun), the writes of one employee a
// savepoint inside it.
// The error state follows the host core (host/engine/host_error.h).
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/engine/code_list.h"
#include "host/engine/database_core.h"
#include "host/sqlite/database.h"
#include "host/sqlite/ordered_history.h"
#include "host/trace_sink.h"

namespace kolt3::sqlite {

class SqliteHost final : public host::DatabaseCore {
public:
    // Opens an existing database for a run. Throws DatabaseError naming the
    // file when it does not exist, is not an SQLite database or lacks a
    // table or column of the schema. Never makes a file.
    // A lock another connection holds is waited for out of wait (which
    // outlives the host); without it, for a few seconds each time.
    static std::unique_ptr<SqliteHost> open(const std::string& path,
                                            host::WaitBudget* wait = nullptr);
    // An unfinished run is rolled back: it changes nothing.
    ~SqliteHost() override;

    sqlite3* handle() const { return db_.get(); }
    const std::string& path() const { return db_.path(); }

    // ---- DatabaseHost -------------------------------------------------
    const std::string& name() const override { return db_.path(); }
    // BEGIN IMMEDIATE: another writer of the file is waited for a few
    // seconds, then the run is refused with a clear message.
    void beginRun() override;
    void commitRun() override;
    void rollbackRun() override;
    void endWalk() override { history_.selectionEnded(); }
    // Employees whose history was read ahead, on threads of its own.
    long employeesReadAhead() const { return history_.employeesReadAhead(); }
    long statementsRun() const override {
        return statementCount_ + history_.statements() + absencesPass_.statements() +
               variablesPass_.statements();
    }

    // ---- DataLibrary --------------------------------------------------
    // Savepoints; they throw DatabaseError when the database refuses.
    void beginEmployee() override;
    void keepEmployee() override;
    void discardEmployee() override;

private:
    explicit SqliteHost(Database db);

    Statement& cached(std::string_view sql);

    // ---- how the SQLite host reads and writes --------------------------
    // EMP and PRF: selections come as Windows-1252 and run as UTF-8; the
    // whole EMP selection is read at once, into the spool.
    void selectEmployees(std::string_view sql) override;
    void selectPolicy(std::string_view sql) override;
    // Prepares the single read-only query of a selection text into query;
    // returns the message that refuses it, empty when it is fit.
    [[nodiscard]] std::string prepareQuery(std::string_view utf8Sql, Statement& query);
    bool writeEmployee(const host::EmpRecord& now, const host::EmpRecord& was,
                       const std::string& key) override;
    // EMV is found by its key without trailing blanks.
    void getVariable() override;
    void addVariable() override;
    // Writes the fields that differ from the row as last read or written.
    void putVariable() override;
    bool emvExists(const std::string& employee, const std::string& variable);
    void execute(const char* sql);

    // The run's fixed tables and one employee's rows, each by one query
    // taken from the statement cache; codes compared with COLLATE RTRIM.
    std::optional<host::CptRecord> readConcept(const std::string& code) override;
    std::optional<host::VsyRecord> readSystemValues() override;
    void readGroupings(host::GroupingTable& codes) override;
    void readParams(const std::string& conceptCode,
                    const std::function<void(std::string_view, std::string_view)>& onRow) override;
    void readTaxTable(TaxTable& table) override;
    double readLegalValue(const std::string& key, const std::string& year) override;
    std::optional<host::TnmRecord> readPayrollType(const std::string& code) override;
    host::HistoryReader& history() override { return history_; }
    void selectionEnded() override { history_.selectionEnded(); }
    void readAbsences(const std::string& employee) override;
    void readVariables(const std::string& employee) override;
    // A run begins with nothing read.
    void forgetAll();

    Database db_;
    host::WaitBudget* wait_ = nullptr;
    std::map<std::string, Statement, std::less<>> statements_;
    long statementCount_ = 0;
    // One employee's history, through the ordered pass.
    host::CodeList selectionCodes_;  // the codes of the selection, for history_
    OrderedHistory history_;
    OrderedAbsences absencesPass_;
    OrderedVariables variablesPass_;
};

}  // namespace kolt3::sqlite
