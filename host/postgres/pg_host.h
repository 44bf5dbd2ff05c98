// The host on a PostgreSQL server through libpq: the same schema and the
// same behaviour as the SQLite host. The writes of a run form one
// transaction (REPEATABLE READ: a row another run changed meanwhile is not
// overwritten, the run fails instead), the writes of one employee a
// savepoint inside it. A lock held by another writer is waited for a few
// seconds, then the run fails with a clear message. A lost connection ends
// the run at once (host::RunAbort); the server rolls it back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/database_host.h"
#include "host/payroll_amounts.h"
#include "host/postgres/connection.h"
#include "host/postgres/ordered_history.h"
#include "host/selection_spool.h"

namespace kolt3::postgres {

class PgHost final : public host::DatabaseHost {
public:
    // Connects for a run. Throws DataSourceError with the server's message
    // when the server cannot be reached, refuses the login, or the database
    // lacks a table or column of the schema.
    static std::unique_ptr<PgHost> open(const std::string& url);
    ~PgHost() override;
    PgHost(const PgHost&) = delete;
    PgHost& operator=(const PgHost&) = delete;

    Connection& connection() { return db_; }

    // ---- DatabaseHost -------------------------------------------------
    const std::string& name() const override { return db_.name(); }
    void loadConcept(std::string_view utf8Code) override;
    void loadSystemValues() override;
    void setTraceSink(host::TraceSink* sink) override { traceSink_ = sink; }
    void beginRun() override;
    void commitRun() override;
    void rollbackRun() override;
    long empSelections() const override { return empSelections_; }
    long empRowsFetched() const override { return empRowsFetched_; }
    long empRowsUpdated() const override { return empRowsUpdated_; }
    long empPuts() const override { return empPuts_; }
    std::size_t empRowsSelected() const override { return static_cast<std::size_t>(empSpool_.rows()); }
    long statementsRun() const override { return db_.statements(); }
    const std::vector<std::string>& notes() const override { return notes_; }
    host::DayRange historyDays() const override { return payDays_; }

    // ---- DataLibrary --------------------------------------------------
    void beginEmployee() override;
    void keepEmployee() override;
    void discardEmployee() override;

    // ---- PayrollFunctions ---------------------------------------------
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
    using EmpRow = host::SelectedEmployee;
    struct Rate {
        double from = 0.0;
        std::optional<double> to;
        host::TimRecord tim;
    };

    explicit PgHost(Connection db);

    void selectEmployees(std::string_view sql) override;
    void selectPolicy(std::string_view sql) override;
    bool nextEmployee() override;
    void putEmployee() override;
    void getVariable() override;
    void addVariable() override;
    void putVariable() override;
    void getPayrollType() override;
    void appendTrace() override;

    // Runs a selection read-only, row by row; each row to onRow.
    template <typename OnRow>
    std::optional<std::string> readOnlyQuery(const std::string& utf8Sql, OnRow onRow);
    bool emvExists(const std::string& employee, const std::string& variable);

    void forgetRunTables();
    void loadGroupings();
    const std::map<std::string, std::string>& paramsOf(const std::string& key);
    void loadTaxTable();
    host::EmployeeAmounts& historyOf(const std::string& employee, host::DayRange days);
    host::EmployeeAmounts& absencesOf(const std::string& employee);
    void loadEmployeeRows(const std::string& employee);
    // A write of the current employee: held until the employee is kept (or
    // until the unit reads), then sent without waiting.
    void write(const char* name, const std::string& sql, Params values, std::function<void(Result&)> onResult = {});
    void sendUnitWrites();
    // Before a read that could see the unit's writes: they go out, behind a
    // savepoint.
    void beforeRead();
    // The names of statements prepared with a built text live as long as
    // the host.
    const char* preparedName(const std::string& name);
    static std::string emvKey(const host::EmvRecord& r);

    Connection db_;
    host::TraceSink* traceSink_ = nullptr;
    std::vector<std::string> notes_;

    host::SelectionSpool empSpool_;
    EmpRow empRow_;
    long empNumber_ = 0;
    std::optional<long> empCurrent_;
    std::optional<host::EmvRecord> emvStored_;

    bool inEmployee_ = false;
    long unit_ = 0;  // employee units begun
    std::vector<std::pair<long, EmpRow>> unitSaved_;
    long unitUpdates_ = 0;
    struct Write {
        const char* name;
        std::string sql;
        Params values;
        std::function<void(Result&)> onResult;
    };
    std::vector<Write> unitWrites_;
    bool unitSavepoint_ = false;
    // Whether the EMV key last looked up or written is stored.
    std::optional<std::pair<std::string, bool>> emvKnown_;
    std::set<std::string> preparedNames_;
    // The current employee's EMV rows (variable, VALOR, DATO_EMP), kept in
    // step with the run's own writes.
    std::string emvRowsOf_;
    bool emvRowsLoaded_ = false;
    std::map<std::string, std::pair<std::string, std::string>> emvRows_;

    long empSelections_ = 0;
    long empPuts_ = 0;
    long empRowsFetched_ = 0;
    long empRowsUpdated_ = 0;

    host::GroupingTable codes_;
    bool groupingsLoaded_ = false;
    std::map<std::string, std::map<std::string, std::string>> params_;
    std::map<std::string, std::vector<Rate>> taxTable_;
    bool taxTableLoaded_ = false;
    std::map<std::pair<std::string, std::string>, double> legalValues_;
    std::map<std::string, std::optional<host::TnmRecord>> payrollTypes_;

    OrderedHistory history_;
    host::EmployeeAmounts pay_;
    host::DayRange payDays_;
    host::EmployeeAmounts absences_;
    std::string variablesOf_;
    bool variablesLoaded_ = false;
    std::vector<std::pair<std::int64_t, double>> variables_;
};

}  // namespace kolt3::postgres
