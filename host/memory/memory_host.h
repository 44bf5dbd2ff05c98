// A host held in memory, for unit tests: records, tables and payroll
// functions set up per test, and failures that can be injected.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/engine/host_core.h"
#include "host/host.h"

namespace kolt3::host::memory {

struct TableRow {
    std::string tableClass;
    double fromUvt = 0.0;
    std::optional<double> toUvt;  // none: no upper end
    double ratePercent = 0.0;
    double lessUvt = 0.0;
    double plusUvt = 0.0;
};

struct HistoryRow {
    std::string employee;
    std::string conceptCode;
    std::int32_t day = 0;
    double value = 0.0;
};

struct AbsenceRow {
    std::string employee;
    std::string conceptCode;
    std::string type;
    std::int32_t day = 0;
    double days = 0.0;
};

// One call of a payroll function, as the host received it.
struct Call {
    std::string function;           // "O_SALPRO", "VARCPTGEN", ...
    std::vector<std::string> args;  // every argument as text
};

class MemoryHost final : public HostCore, public Runtime, public SystemLibrary {
public:
    MemoryHost();
    Host& host() { return host_; }

    // ---- set-up -------------------------------------------------------
    // Parameters of a concept (names compared without regard to case).
    void setParam(const std::string& conceptCode, const std::string& name, std::string value);
    void addGrouping(const std::string& grouping, const std::string& conceptCode);
    void addHistory(const std::string& employee, const std::string& conceptCode, std::int32_t day,
                    double value);
    void addTableRow(TableRow row);
    void setLegal(const std::string& key, const std::string& year, double value);
    void setWorkerVariable(const std::string& employee, int number, double value);
    void addAbsence(AbsenceRow row);
    void addPayrollType(const std::string& code, std::string name);
    void addEmployee(const EmpRecord& employee);

    // ---- what a test inspects ----------------------------------------
    std::vector<EmpRecord> employees;  // the EMP table; put writes here
    std::map<std::pair<std::string, std::string>, EmvRecord>
        emvTable;                         // by trimmed (employee, variable)
    std::vector<std::string> traceLines;  // appended RRU lines, trailing blanks removed
    std::vector<Call> calls;              // payroll-function calls in order
    std::string lastEmpSelection;         // SQL text of the last EMP selection
    std::string lastPrfSelection;
    std::map<std::string, std::vector<std::string>> textFiles;  // closed text files by name
    std::vector<std::string> messages;  // message boxes: caption + "|" + text
    std::vector<std::string> stopPrompts;
    std::string clipboard;
    std::vector<std::string> progressTexts;
    int devDialogCalls = 0;
    int empPuts = 0;

    // ---- scripted answers and injected failures ------------------------
    std::deque<Answer>
        messageAnswers;  // next answers of message boxes (default: the default button)
    std::uint8_t devDialogResponse = 1;  // GLOBALRESPONSE the device dialog leaves
    std::string devDialogDestination = "Archivo";
    std::optional<std::string> failEmpSelection;  // data-source message of a refused selection
    std::optional<std::string> failPrfSelection;
    int failTraceAppendsFrom = -1;   // appends with this index or later fail (-1: none)
    int failTraceAppendsUntil = -1;  // ... up to before this index (-1: no end)
    bool failEmvAdd = false;
    bool failEmvPut = false;
    bool failTextMakeNew = false;
    bool failTextAppend = false;
    std::optional<PrfRecord> prfRow;  // the first PRF row; none: the selection has no row

    // ---- report, printer and files -------------------------------------
    ReportEngine* reportEngine = nullptr;  // a test's engine; none: one that keeps nothing
    Printer printerState;
    std::map<std::string, std::string> files;  // files by name, with their content
    std::set<std::string> lockedFiles;         // files that cannot be opened
    std::set<std::string> failCopiesTo;        // copies to these names fail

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
    std::string FNSQLFMT(std::string_view text) override;

    // ---- Runtime ------------------------------------------------------
    std::int32_t todayValue = 82185;
    std::int32_t timeValue = 1;
    std::int32_t today() override { return todayValue; }
    std::int32_t clockTime() override { return timeValue; }
    Answer messageBox(std::string_view text, std::string_view caption, Icon icon, Buttons buttons,
                      Answer defaultAnswer) override;
    void stopPrompt(std::string_view text) override;
    void setClipboard(std::string_view text) override { clipboard = std::string(text); }
    void progressOpen(std::string_view title) override;
    void progressText(std::string_view text) override;
    void progressClose() override {}
    [[nodiscard]] std::string textMakeNew(std::string_view name) override;
    [[nodiscard]] std::string textAppend(std::string_view line) override;
    [[nodiscard]] std::string textClose() override;
    ReportEngine& report() override;
    Printer& printer() override { return printerState; }
    FileState probeFile(std::string_view name) override;
    [[nodiscard]] std::string copyFile(std::string_view from, std::string_view to) override;

    // ---- SystemLibrary ------------------------------------------------
    void O_GETDEV() override;

private:
    // ---- how the memory host reads and writes ----------------------------
    void selectEmployees(std::string_view sql) override;
    void selectPolicy(std::string_view sql) override;
    bool nextEmployee() override;
    void putEmployee() override;
    void getVariable() override;
    void addVariable() override;
    void putVariable() override;
    void getPayrollType() override;
    void appendTrace() override;

    Host host_;

    std::map<std::pair<std::string, std::string>, std::string> params_;  // (concept, upper name)
    std::multimap<std::string, std::string> groupings_;
    std::vector<HistoryRow> history_;
    std::vector<TableRow> table_;
    std::map<std::pair<std::string, std::string>, double> legal_;
    std::map<std::pair<std::string, int>, double> workerVars_;
    std::vector<AbsenceRow> absences_;
    std::map<std::string, std::string> payrollTypes_;

    std::size_t empCursor_ = 0;
    bool empSelected_ = false;
    std::size_t empCurrent_ = 0;
    int traceAppends_ = 0;
    std::optional<std::map<std::pair<std::string, std::string>, EmvRecord>> emvSnapshot_;
    std::optional<std::vector<EmpRecord>> employeesSnapshot_;

    std::string textName_;
    std::vector<std::string> textLines_;
    bool textOpen_ = false;
};

}  // namespace kolt3::host::memory
