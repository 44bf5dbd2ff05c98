// What the database hosts share beyond the host core: the run's fixed
// tables (parameters, groupings, withholding table, legal values, payroll
// types) read once a run and forgotten when a run begins, one employee's
// rows read once an employee, the spooled EMP selection, the bookkeeping
// of the employee unit, the counters the command reports, and the payroll
// functions answered from all of these. A database host says only how it
// reads each table and how it writes.
//
// Codes are UTF-8 without trailing blanks (see host/payroll_amounts.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/engine/database_host.h"
#include "host/engine/history_reader.h"
#include "host/engine/payroll_amounts.h"
#include "host/engine/selection_spool.h"

namespace kolt3::host {

// A text of a record (Windows-1252) as the database holds it: UTF-8
// without trailing blanks; and back.
std::string toDb(std::string_view cp1252);
std::string fromDb(std::string_view utf8);

// A NOMINA_HIST or AUSENCIA row as a host reads it: its day (none when its
// date is not valid), its codes as stored without trailing blanks, its
// amount and its place in the table.
struct StoredAmount {
    std::optional<std::int32_t> day;
    std::string_view conceptCode;
    std::optional<std::string_view> type;  // an absence's
    double amount = 0.0;
    std::int64_t order = 0;
};
// Keeps the row in out, its codes numbered in codes; a row without a day
// is in no range and is left out.
void keepAmount(const StoredAmount& row, GroupingTable& codes, EmployeeAmounts& out);

// The line for the user about a lookup index a host made for the run's
// searches, or could not make (error: the database's message).
std::string lookupIndexNote(std::string_view name, std::string_view table, std::string_view columns,
                            std::optional<std::string_view> error = std::nullopt);

class DatabaseCore : public DatabaseHost {
public:
    DatabaseCore() = default;
    DatabaseCore(const DatabaseCore&) = delete;
    DatabaseCore& operator=(const DatabaseCore&) = delete;

    void loadConcept(std::string_view utf8Code) final;
    void loadSystemValues() final;
    void setTraceSink(TraceSink* sink) final { traceSink_ = sink; }
    long empSelections() const final { return empSelections_; }
    long empRowsFetched() const final { return empRowsFetched_; }
    long empRowsUpdated() const final { return empRowsUpdated_; }
    long empPuts() const final { return empPuts_; }
    std::size_t empRowsSelected() const final { return static_cast<std::size_t>(empSpool_.rows()); }
    const std::vector<std::string>& notes() const final { return notes_; }
    // The days the ordered pass reads for each employee: those the run's
    // accumulations asked for.
    DayRange historyDays() const final { return payDays_; }

    // ---- PayrollFunctions ---------------------------------------------
    // They throw DataSourceError when a read fails. The arguments a
    // database answers without (the second default, the options, the trace
    // switch) are left unnamed.
    // From the concept's parameters, read once a concept.
    std::string VARCPTGEN(std::string_view name, std::string_view d1, std::string_view,
                          std::string_view key, std::optional<std::uint8_t>) final;
    // From the groupings and the employee's history, read once an employee.
    double O_SALPRO(std::string_view, std::string_view, std::string_view emp,
                    std::string_view grouping, std::int32_t first, std::int32_t last,
                    std::uint8_t) final;
    // From the withholding table, read once a run.
    std::uint8_t O_TABIMP(std::string_view tableClass, double base) final;
    // From the legal values, each read once.
    double LEERESSO_P(std::string_view key, std::string_view year, std::uint8_t,
                      std::uint8_t) final;
    // From the current employee's worker variables.
    double LEERVRBTRB(std::uint8_t n) final;
    // From the groupings and the current employee's absences.
    double O_REVAPE(std::string_view grouping, std::int32_t first, std::int32_t last,
                    std::string_view type, std::uint8_t) final;

protected:
    // An EMP row of the selection as read: the record the buffer is
    // compared with on put, and the stored code that finds the row.
    using EmpRow = SelectedEmployee;
    // A withholding-table row.
    struct Rate {
        double from = 0.0;
        std::optional<double> to;  // none: no upper end
        TimRecord tim;
    };
    using TaxTable = std::map<std::string, std::vector<Rate>>;  // by class

    // ---- how a database host reads --------------------------------------
    // The CPT row of a code (UTF-8, without trailing blanks); none when
    // there is none.
    virtual std::optional<CptRecord> readConcept(const std::string& code) = 0;
    // The first VSY row; none when VSY is empty.
    virtual std::optional<VsyRecord> readSystemValues() = 0;
    // Every AGRUPACION row into codes.
    virtual void readGroupings(GroupingTable& codes) = 0;
    // Each CPT_PARAM row of a concept as stored (name and value in UTF-8).
    virtual void
    readParams(const std::string& conceptCode,
               const std::function<void(std::string_view, std::string_view)>& onRow) = 0;
    // Every TABLA_RET row into table.
    virtual void readTaxTable(TaxTable& table) = 0;
    // VALOR_LEGAL of a key and year; 0 when there is none.
    virtual double readLegalValue(const std::string& key, const std::string& year) = 0;
    // The TNM row of a code; none when there is none.
    virtual std::optional<TnmRecord> readPayrollType(const std::string& code) = 0;
    // The reader of the payroll history.
    virtual HistoryReader& history() = 0;
    // The selection has no more rows: what a host reads ahead for it ends.
    virtual void selectionEnded() {}
    // Writes the fields of now that differ from was to the EMP row of key
    // (as stored); false when none differs. A host counts the rows it
    // changed in empRowsUpdated_ (and unitUpdates_ inside a unit).
    virtual bool writeEmployee(const EmpRecord& now, const EmpRecord& was,
                               const std::string& key) = 0;
    // The employee's absences into absences_ (started by startAbsences),
    // and worker variables into variables_ (variablesOf_, variablesLoaded_
    // set).
    virtual void readAbsences(const std::string& employee) = 0;
    virtual void readVariables(const std::string& employee) = 0;

    // The employee's absences start again, over every day; a host keeps
    // each row it reads in absences_ with keepAmount.
    void startAbsences(const std::string& employee);
    // Forgets the fixed tables and the employee's rows; a host forgets its
    // own caches beside.
    void forgetRunTables();
    // The employee selection starts again, empty.
    void startSelection();
    // Undoes the bookkeeping of a discarded employee unit: the current row
    // as it was before the unit's puts, the unit's updates uncounted.
    void undoUnit();
    // The EMV fields a put writes: those of emv_ that differ from the row
    // as last read or written, every field for another row.
    struct EmvChange {
        bool valor = true;
        bool dato = true;
    };
    EmvChange emvChange() const;

    // ---- the steps every database host takes alike ----------------------
    bool nextEmployee() final;
    // Only a row of the selection, one with its key; the row as written
    // is what the next put is compared with.
    void putEmployee() final;
    void getPayrollType() final;
    // RRU: to the trace sink.
    void appendTrace() final;

    TraceSink* traceSink_ = nullptr;
    std::vector<std::string> notes_;

    // The selection is spooled; only the current row is in memory.
    SelectionSpool empSpool_;
    EmpRow empRow_;
    long empNumber_ = 0;                  // rows fetched from the current selection
    std::optional<long> empCurrent_;      // number of the row in empRow_
    std::optional<EmvRecord> emvStored_;  // the EMV row as last read or written

    // The employee unit: rows whose stored record a put changed, and the
    // updates counted, undone by undoUnit().
    bool inEmployee_ = false;
    std::vector<std::pair<long, EmpRow>> unitSaved_;
    long unitUpdates_ = 0;

    long empSelections_ = 0;
    long empPuts_ = 0;
    long empRowsFetched_ = 0;
    long empRowsUpdated_ = 0;

    // The current employee's worker variables (number, value).
    std::string variablesOf_;
    bool variablesLoaded_ = false;
    std::vector<std::pair<std::int64_t, double>> variables_;
    EmployeeAmounts absences_;
    GroupingTable codes_;

private:
    void loadGroupings();
    const std::map<std::string, std::string>& paramsOf(const std::string& key);
    void loadTaxTable();
    EmployeeAmounts& historyOf(const std::string& employee, DayRange days);
    EmployeeAmounts& absencesOf(const std::string& employee);

    // The database form of a grouping name or absence type. The
    // accumulations are called with a few of them again and again: each is
    // converted once. The text is valid until the next call.
    const std::string& dbCode(std::string_view cp1252);
    // The database form of the employee code of the accumulations, kept
    // from one call to the next of the same employee.
    const std::string& dbEmployee(std::string_view cp1252);

    // Found by a string_view, without making a string.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    // By the text as called.
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> dbCodes_;
    std::string employeeText_, employeeDb_;  // employeeDb_ == toDb(employeeText_)

    bool groupingsLoaded_ = false;
    std::map<std::string, std::map<std::string, std::string>> params_;  // by concept, by name
    // The parameters of the key VARCPTGEN was last called with (as called),
    // and the name it was called with as they are kept.
    const std::map<std::string, std::string>* paramValues_ = nullptr;
    std::string paramKey_, paramNameKey_;
    struct ParamHit {
        bool used = false;
        std::string name;                    // as called
        const std::string* value = nullptr;  // in *paramValues_; none: the default
    };
    std::vector<ParamHit> paramHits_;
    TaxTable taxTable_;
    bool taxTableLoaded_ = false;
    std::map<std::pair<std::string, std::string>, double> legalValues_;
    std::map<std::string, std::optional<TnmRecord>> payrollTypes_;

    // The history through the ordered pass, over the days the
    // accumulations have asked for so far.
    EmployeeAmounts pay_;
    DayRange payDays_;
};

}  // namespace kolt3::host
