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

#include "host/engine/code_list.h"
#include "host/engine/database_core.h"
#include "host/postgres/connection.h"
#include "host/postgres/ordered_history.h"

namespace kolt3::host {
class WaitBudget;
}

namespace kolt3::postgres {

class PgHost final : public host::DatabaseCore {
public:
    // Connects for a run. Throws DataSourceError with the server's message
    // when the server cannot be reached, refuses the login, or the database
    // lacks a table or column of the schema.
    // Locks other writers hold are waited for out of wait (which outlives
    // the host); without it, for a few seconds each.
    static std::unique_ptr<PgHost> open(const std::string& url, host::WaitBudget* wait = nullptr);
    ~PgHost() override;

    Connection& connection() { return db_; }
    // Whether the connection is a superuser's, whose SQL (a run's filter)
    // can read and write the server's files.
    bool superuser() const;

    // ---- DatabaseHost -------------------------------------------------
    const std::string& name() const override { return db_.name(); }
    void beginRun() override;
    void commitRun() override;
    void rollbackRun() override;
    long statementsRun() const override { return db_.statements(); }
    // ---- DataLibrary --------------------------------------------------
    void beginEmployee() override;
    void keepEmployee() override;
    void discardEmployee() override;

private:
    explicit PgHost(Connection db);

    // ---- how the PostgreSQL host reads and writes ----------------------
    // Selections run read-only; the EMP selection is spooled.
    void selectEmployees(std::string_view sql) override;
    void selectPolicy(std::string_view sql) override;
    // Sent with the next read, or held with the unit's other writes.
    bool writeEmployee(const host::EmpRecord& now, const host::EmpRecord& was,
                       const std::string& key) override;
    // The current employee's EMV rows come with the employee's other rows.
    void getVariable() override;
    void addVariable() override;
    void putVariable() override;

    // The run's fixed tables, codes compared by rtrim(). Those read once a
    // run by a plain query:
    std::optional<host::CptRecord> readConcept(const std::string& code) override;
    std::optional<host::VsyRecord> readSystemValues() override;
    void readGroupings(host::GroupingTable& codes) override;
    void readTaxTable(TaxTable& table) override;
    // Those read for each concept, key or code, by a prepared statement:
    void readParams(const std::string& conceptCode,
                    const std::function<void(std::string_view, std::string_view)>& onRow) override;
    double readLegalValue(const std::string& key, const std::string& year) override;
    std::optional<host::TnmRecord> readPayrollType(const std::string& code) override;
    // An employee's absences, worker variables and EMV rows come by one
    // round trip.
    void readAbsences(const std::string& employee) override { loadEmployeeRows(employee); }
    void readVariables(const std::string& employee) override { loadEmployeeRows(employee); }
    host::HistoryReader& history() override { return history_; }
    // A run begins with nothing read.
    void forgetAll();

    // Runs a selection read-only, row by row; each row to onRow. Returns
    // why the database refused it, empty when it ran.
    template <typename OnRow>
    [[nodiscard]] std::string readOnlyQuery(const std::string& utf8Sql, OnRow onRow);
    bool emvExists(const std::string& employee, const std::string& variable);

    void loadEmployeeRows(const std::string& employee);
    // The rows of the employees that follow in the selection, from this
    // one on, in one round trip; false when the employee is not the next
    // of the selection (it is then read alone).
    bool readAhead(const std::string& employee);
    void loadEmployeeAlone(const std::string& employee);
    // A write of the current employee: held until the employee is kept (or
    // until the unit reads), then sent without waiting.
    void write(const char* name, const std::string& sql, Params values,
               std::function<void(Result&)> onResult = {});
    void sendUnitWrites();
    // Sends the unit's writes behind its savepoint and reads their answer;
    // throws DataSourceError with the server's message when one is
    // refused, the unit rolled back to its savepoint.
    void confirmUnitWrites();
    // Before a read that could see the unit's writes: they go out, behind a
    // savepoint.
    void beforeRead();
    // The names of statements prepared with a built text live as long as
    // the host.
    const char* preparedName(const std::string& name);
    // The key of an EMV row (employee and variable as stored).
    static std::string emvKey(const std::string& employee, const std::string& variable);

    Connection db_;
    host::WaitBudget* wait_ = nullptr;
    // Whether the run holds the lock that keeps two runs (or a run and an
    // undo) of one database from writing at once.
    bool runLock_ = false;
    void takeRunLock();
    void releaseRunLock();

    long unit_ = 0;  // employee units begun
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

    // The selection's codes in order (as toDb gives them), and the rows read
    // ahead for the employees that come next, by code; an employee's entry
    // is used once, so one read again (its unit undone) comes fresh.
    struct RowsAhead {
        std::vector<std::pair<std::int64_t, double>> variables;
        std::map<std::string, std::pair<std::string, std::string>> emv;
        struct Absence {
            std::optional<std::int32_t> day;
            std::string conceptCode, type;
            double days = 0.0;
        };
        std::vector<Absence> absences;
    };
    host::CodeList selectionCodes_;
    std::size_t nextCode_ = 0;
    std::map<std::string, RowsAhead> ahead_;

    // One employee's history, through the ordered pass.
    OrderedHistory history_;
};

}  // namespace kolt3::postgres
