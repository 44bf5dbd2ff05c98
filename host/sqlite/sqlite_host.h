// The reference host on one SQLite database file: the data library and the
// payroll functions of a run. The runtime and the device dialog come from
// the command's console runtime.
//
// Texts are Windows-1252 in the records and UTF-8 in the database. Codes
// are compared without trailing blanks. The writes of a run form one
// transaction (beginRun .. commitRun), the writes of one employee a
// savepoint inside it.
// The error state follows the host core (host/host_error.h).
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

#include "host/database_host.h"
#include "host/payroll_amounts.h"
#include "host/selection_spool.h"
#include "host/sqlite/database.h"
#include "host/sqlite/ordered_history.h"
#include "host/sqlite/trace_sink.h"

namespace kolt3::sqlite {

class SqliteHost final : public host::DatabaseHost {
public:
    // Opens an existing database for a run. Throws DatabaseError naming the
    // file when it does not exist, is not an SQLite database or lacks a
    // table or column of the schema. Never makes a file.
    static std::unique_ptr<SqliteHost> open(const std::string& path);
    // An unfinished run is rolled back: it changes nothing.
    ~SqliteHost() override;
    SqliteHost(const SqliteHost&) = delete;
    SqliteHost& operator=(const SqliteHost&) = delete;

    sqlite3* handle() const { return db_.get(); }
    const std::string& path() const { return db_.path(); }

    // ---- DatabaseHost -------------------------------------------------
    const std::string& name() const override { return db_.path(); }
    void loadConcept(std::string_view utf8Code) override;
    void loadSystemValues() override;
    void setTraceSink(TraceSink* sink) override { traceSink_ = sink; }
    // BEGIN IMMEDIATE: another writer of the file is waited for a few
    // seconds, then the run is refused with a clear message.
    void beginRun() override;
    void commitRun() override;
    void rollbackRun() override;
    long empSelections() const override { return empSelections_; }
    long empRowsFetched() const override { return empRowsFetched_; }
    long empRowsUpdated() const override { return empRowsUpdated_; }
    long empPuts() const override { return empPuts_; }
    std::size_t empRowsSelected() const override { return static_cast<std::size_t>(empSpool_.rows()); }
    long statementsRun() const override { return statementCount_ + history_.statements(); }
    const std::vector<std::string>& notes() const override { return notes_; }
    // The days the ordered pass reads for each employee: those the run's
    // accumulations asked for.
    host::DayRange historyDays() const override { return payDays_; }

    // ---- DataLibrary --------------------------------------------------
    // Savepoints; they throw DatabaseError when the database refuses.
    void beginEmployee() override;
    void keepEmployee() override;
    void discardEmployee() override;

    // ---- PayrollFunctions ---------------------------------------------
    // They throw DatabaseError when a query fails.
    std::string VARCPTGEN(std::string_view name, std::string_view d1, std::string_view d2,
                          std::string_view key, std::optional<std::uint8_t> b) override;
    double O_SALPRO(std::string_view id2, std::string_view type, std::string_view emp,
                    std::string_view grouping, std::int32_t first, std::int32_t last,
                    std::uint8_t option) override;
    std::uint8_t O_TABIMP(std::string_view tableClass, double base) override;
    double LEERESSO_P(std::string_view key, std::string_view year, std::uint8_t a,
                      std::uint8_t b) override;
    double LEERVRBTRB(std::uint8_t n) override;
    double O_REVAPE(std::string_view grouping, std::int32_t first, std::int32_t last,
                    std::string_view type, std::uint8_t trace) override;

private:
    // An EMP row of the selection as read: the record the buffer is
    // compared with on put, and the stored code that finds the row.
    using EmpRow = host::SelectedEmployee;
    // A withholding-table row.
    struct Rate {
        double from = 0.0;
        std::optional<double> to;  // none: no upper end
        host::TimRecord tim;
    };
    // A payroll type as stored.
    using TnmRow = std::optional<host::TnmRecord>;

    explicit SqliteHost(Database db);

    Statement& cached(std::string_view sql);

    // ---- how the SQLite host reads and writes --------------------------
    // EMP and PRF: selections come as Windows-1252 and run as UTF-8; the
    // whole EMP selection is read at once, into the spool.
    void selectEmployees(std::string_view sql) override;
    void selectPolicy(std::string_view sql) override;
    // The single read-only query of a selection text, or the message that
    // refuses it.
    std::optional<std::string> prepareQuery(std::string_view utf8Sql, Statement& query);
    bool nextEmployee() override;
    // Writes the fields that differ from the row as read.
    void putEmployee() override;
    // EMV and TNM are found by their keys without trailing blanks.
    void getVariable() override;
    void addVariable() override;
    // Writes the fields that differ from the row as last read or written.
    void putVariable() override;
    bool emvExists(const std::string& employee, const std::string& variable);
    void getPayrollType() override;
    // RRU: to the trace sink.
    void appendTrace() override;
    void execute(const char* sql);
    // What does not change during a run, read once; forgotten when a run
    // begins.
    void forgetRunTables();
    void loadGroupings();
    const std::map<std::string, std::string>& paramsOf(const std::string& key);
    void loadTaxTable();
    // The current employee's rows, read once an employee.
    host::EmployeeAmounts& historyOf(const std::string& employee, host::DayRange days);
    host::EmployeeAmounts& absencesOf(const std::string& employee);

    Database db_;
    std::map<std::string, Statement, std::less<>> statements_;
    TraceSink* traceSink_ = nullptr;

    // The selection is spooled; only the current row is in memory.
    host::SelectionSpool empSpool_;
    EmpRow empRow_;
    long empNumber_ = 0;                   // rows fetched from the current selection
    std::optional<long> empCurrent_;       // number of the row in empRow_
    std::optional<host::EmvRecord> emvStored_;  // the EMV row as last read or written

    // The employee unit: rows whose stored record a put changed, and the
    // updates counted, undone by discardEmployee().
    bool inEmployee_ = false;
    std::vector<std::pair<long, EmpRow>> unitSaved_;
    long unitUpdates_ = 0;

    long empSelections_ = 0;
    long empPuts_ = 0;
    long empRowsFetched_ = 0;
    long empRowsUpdated_ = 0;
    long statementCount_ = 0;
    std::vector<std::string> notes_;

    // The run's fixed tables.
    host::GroupingTable codes_;
    bool groupingsLoaded_ = false;
    std::map<std::string, std::map<std::string, std::string>> params_;  // by concept, by name
    std::map<std::string, std::vector<Rate>> taxTable_;                  // by class
    bool taxTableLoaded_ = false;
    std::map<std::pair<std::string, std::string>, double> legalValues_;
    std::map<std::string, TnmRow> payrollTypes_;

    // One employee's rows: the history through the ordered pass, over the
    // days the accumulations have asked for so far; absences and worker
    // variables by one query an employee.
    OrderedHistory history_;
    host::EmployeeAmounts pay_;
    host::DayRange payDays_;
    host::EmployeeAmounts absences_;
    std::string variablesOf_;
    bool variablesLoaded_ = false;
    std::vector<std::pair<std::int64_t, double>> variables_;
};

}  // namespace kolt3::sqlite
