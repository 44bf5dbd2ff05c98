/*
 * Plays the database, payroll functions, user interface and system library from plain containers,
 * so a test can run payroll code without outside services. Set-up methods fill the containers; the
 * code under test then works through record buffers such as emp_ and emv_, which a read fills and
 * a write stores. Payroll functions log their call before they compute, so a test can check
 * arguments as well as results. Failure switches are read at the moment of the operation, and
 * employee snapshots let a failed employee be undone.
 */
#include "host/memory/memory_host.h"

#include <cmath>

#include "base/number_text.h"
#include "base/text.h"

namespace kolt3::host::memory {

namespace {

// Applied to keys both when stored and when looked up, so a record field padded as "E1   " finds
// what a test stored as "E1".
std::string trimmed(std::string_view s) { return std::string(rtrim(s)); }

// Answers yes or no, so a concept added twice to a grouping still counts once in the sums. An
// unknown grouping gives an empty range and false.
bool inGrouping(const std::multimap<std::string, std::string>& groupings,
                const std::string& grouping, const std::string& conceptCode) {
    const auto [from, to] = groupings.equal_range(grouping);
    for (auto it = from; it != to; ++it)
        if (it->second == conceptCode) return true;
    return false;
}

// The widening matters: std::uint8_t is normally a character type, and the log needs 1 as the
// digit "1".
std::string byteText(std::uint8_t b) { return plainNumber(static_cast<std::int64_t>(b)); }
std::string dayText(std::int32_t d) { return plainNumber(static_cast<std::int64_t>(d)); }

}  // namespace

// The same object fills all four places of Host, so calls made through host() reach the state a
// test sets up here.
MemoryHost::MemoryHost() : host_{*this, *this, *this, *this} {}

// ---- set-up -------------------------------------------------------------

void MemoryHost::setParam(const std::string& conceptCode, const std::string& name,
                          std::string value) {
    // Only the key is normalised; the value stays as given. An empty value is still an entry,
    // which VARCPTGEN tells apart from a missing one.
    params_[{trimmed(conceptCode), upper(rtrim(name))}] = std::move(value);
}

void MemoryHost::addGrouping(const std::string& grouping, const std::string& conceptCode) {
    groupings_.emplace(trimmed(grouping), trimmed(conceptCode));
}

void MemoryHost::addHistory(const std::string& employee, const std::string& conceptCode,
                            std::int32_t day, double value) {
    // Trimmed here once, so O_SALPRO can compare employee and concept directly.
    history_.push_back({trimmed(employee), trimmed(conceptCode), day, value});
}

// Order counts: O_TABIMP takes the first row that matches.
void MemoryHost::addTableRow(TableRow row) { table_.push_back(std::move(row)); }

void MemoryHost::setLegal(const std::string& key, const std::string& year, double value) {
    legal_[{trimmed(key), trimmed(year)}] = value;
}

void MemoryHost::setWorkerVariable(const std::string& employee, int number, double value) {
    // LEERVRBTRB looks numbers up as a byte, so only 0 to 255 can be read back.
    workerVars_[{trimmed(employee), number}] = value;
}

// Stored as given, unlike history; O_REVAPE evens out the texts when it reads them.
void MemoryHost::addAbsence(AbsenceRow row) { absences_.push_back(std::move(row)); }

void MemoryHost::addPayrollType(const std::string& code, std::string name) {
    payrollTypes_[trimmed(code)] = std::move(name);
}

void MemoryHost::addEmployee(const EmpRecord& employee) { employees.push_back(employee); }

// ---- how the memory host reads and writes --------------------------------

void MemoryHost::selectEmployees(std::string_view sql) {
    // The SQL is kept for inspection and not evaluated: nextEmployee walks the whole employees
    // list in its order, whatever the text filters.
    lastEmpSelection = std::string(sql);
    empCursor_ = 0;
    // A refused selection leaves an empty one: fetching ends at once.
    empSelected_ = !failEmpSelection;
    if (failEmpSelection) fail(sqlError(File::EMP, *failEmpSelection));
}

void MemoryHost::selectPolicy(std::string_view sql) {
    lastPrfSelection = std::string(sql);
    if (failPrfSelection) return fail(sqlError(File::PRF, *failPrfSelection));
    holdPolicyRow(prfRow);
}

bool MemoryHost::nextEmployee() {
    if (!empSelected_ || empCursor_ >= employees.size()) return false;
    // The cursor runs one ahead of the current row. With two employees, the fetches leave
    // current/cursor at 0/1 and 1/2; a third returns false and leaves emp_ and the current row
    // alone.
    empCurrent_ = empCursor_++;
    emp_ = employees[empCurrent_];
    return true;
}

// The key comes from emv_ itself, and a hit replaces the whole buffer, key fields included.
void MemoryHost::getVariable() {
    const auto found = emvTable.find({trimmed(emv_.EMPLEADO), trimmed(emv_.VARIABLE)});
    if (found == emvTable.end()) return fail(notFound(File::EMV));
    emv_ = found->second;
}

void MemoryHost::getPayrollType() {
    const auto found = payrollTypes_.find(trimmed(tnm_.TIPO_NOMINA));
    if (found == payrollTypes_.end()) return fail(notFound(File::TNM));
    tnm_.TIPO_NOMINA = found->first;
    tnm_.NOMBRE = found->second;
}

void MemoryHost::addVariable() {
    // The injected failure comes before the duplicate check, so a test sees the write error even
    // for a key that exists.
    if (failEmvAdd) return fail(writeError(File::EMV, "escritura rechazada"));
    const auto key = std::make_pair(trimmed(emv_.EMPLEADO), trimmed(emv_.VARIABLE));
    if (emvTable.count(key) != 0) return fail(duplicateKey(File::EMV));
    emvTable.emplace(key, emv_);
}

void MemoryHost::putEmployee() {
    // empCurrent_ is 0 both before any fetch and on the first row; the cursor tells them apart.
    // The last test covers a list that a test shortened after the fetch.
    if (!empSelected_ || empCursor_ == 0 || empCurrent_ >= employees.size())
        return fail(notFound(File::EMP));
    employees[empCurrent_] = emp_;
    ++empPuts;
}

// Replaces an existing row and never adds one; addVariable is the way in for a new key.
void MemoryHost::putVariable() {
    if (failEmvPut) return fail(writeError(File::EMV, "escritura rechazada"));
    const auto found = emvTable.find({trimmed(emv_.EMPLEADO), trimmed(emv_.VARIABLE)});
    if (found == emvTable.end()) return fail(notFound(File::EMV));
    found->second = emv_;
}

void MemoryHost::appendTrace() {
    // Counts attempts, failed ones included, so a failing window can end. From 2 until 4, attempts
    // 0 and 1 are stored, 2 and 3 fail, and 4 is stored again.
    const int index = traceAppends_++;
    const bool failing = failTraceAppendsFrom >= 0 && index >= failTraceAppendsFrom &&
                         (failTraceAppendsUntil < 0 || index < failTraceAppendsUntil);
    if (failing) return fail(writeError(File::RRU, "disco lleno"));
    traceLines.push_back(trimmed(rru_.str()));
}

// Copies both tables whole. A second call replaces the snapshot, so there is one level of undo.
void MemoryHost::beginEmployee() {
    emvSnapshot_ = emvTable;
    employeesSnapshot_ = employees;
}

void MemoryHost::keepEmployee() {
    emvSnapshot_.reset();
    employeesSnapshot_.reset();
}

// Restores the two tables only: trace lines, logged calls, empPuts and the fetch position stay, so
// the next fetch moves on to the following employee. Without a snapshot, as after keepEmployee,
// nothing changes.
void MemoryHost::discardEmployee() {
    if (!emvSnapshot_) return;
    emvTable = std::move(*emvSnapshot_);
    emvSnapshot_.reset();
    if (employeesSnapshot_) employees = std::move(*employeesSnapshot_);
    employeesSnapshot_.reset();
}

// ---- PayrollFunctions -----------------------------------------------------

std::string MemoryHost::VARCPTGEN(std::string_view name, std::string_view d1, std::string_view d2,
                                  std::string_view key, std::optional<std::uint8_t> b) {
    Call call{"VARCPTGEN", {std::string(name), std::string(d1), std::string(d2), std::string(key)}};
    // The optional argument is logged only when given, so the entry has four or five arguments.
    if (b) call.args.push_back(byteText(*b));
    calls.push_back(std::move(call));
    const auto found = params_.find({trimmed(key), upper(rtrim(name))});
    return found == params_.end() ? std::string(d1) : found->second;
}

// Sums the employee's history rows whose day is in the range and whose concept is in the grouping.
// With 100 on day 10 and 50 on day 20, the range 10 to 19 gives 100. id2, type and option are only
// logged.
double MemoryHost::O_SALPRO(std::string_view id2, std::string_view type, std::string_view emp,
                            std::string_view grouping, std::int32_t first, std::int32_t last,
                            std::uint8_t option) {
    calls.push_back({"O_SALPRO",
                     {std::string(id2), std::string(type), std::string(emp), std::string(grouping),
                      dayText(first), dayText(last), byteText(option)}});
    const std::string group = trimmed(grouping);
    if (group.empty()) return 0.0;
    const std::string employee = trimmed(emp);
    double sum = 0.0;
    for (const auto& row : history_) {
        if (row.employee == employee && row.day >= first && row.day <= last &&
            inGrouping(groupings_, group, row.conceptCode))
            sum += row.value;
    }
    return std::isfinite(sum) ? sum : 0.0;  // as the reference host does
}

// Each row excludes its lower end and includes its upper one. With rows 0 to 10 and 10 to 20, a
// base of 10 takes the first and 10.5 the second; a base of 0 matches neither.
std::uint8_t MemoryHost::O_TABIMP(std::string_view tableClass, double base) {
    calls.push_back({"O_TABIMP", {std::string(tableClass), plainNumber(base)}});
    for (const auto& row : table_) {
        if (sameText(row.tableClass, tableClass) && row.fromUvt < base &&
            (!row.toUvt || base <= *row.toUvt)) {
            tim_ = TimRecord{row.ratePercent, row.lessUvt, row.plusUvt};
            return 1;
        }
    }
    // Cleared so that the rates of an earlier lookup do not survive a miss.
    tim_ = TimRecord{};
    return 0;
}

double MemoryHost::LEERESSO_P(std::string_view key, std::string_view year, std::uint8_t a,
                              std::uint8_t b) {
    calls.push_back(
        {"LEERESSO_P", {std::string(key), std::string(year), byteText(a), byteText(b)}});
    const auto found = legal_.find({trimmed(key), trimmed(year)});
    return found == legal_.end() ? 0.0 : found->second;
}

double MemoryHost::LEERVRBTRB(std::uint8_t n) {
    calls.push_back({"LEERVRBTRB", {byteText(n)}});
    // The employee is whoever emp_ holds at this moment, so a fetch must come first.
    const auto found = workerVars_.find({trimmed(emp_.EMPLEADO), n});
    return found == workerVars_.end() ? 0.0 : found->second;
}

// Like O_SALPRO, but for the employee in emp_ and filtered by type. A row counts whole by its day:
// 5 days dated day 10 add 5 to a range ending on day 12.
double MemoryHost::O_REVAPE(std::string_view grouping, std::int32_t first, std::int32_t last,
                            std::string_view type, std::uint8_t trace) {
    calls.push_back({"O_REVAPE",
                     {std::string(grouping), dayText(first), dayText(last), std::string(type),
                      byteText(trace)}});
    const std::string group = trimmed(grouping);
    if (group.empty()) return 0.0;
    const std::string employee = trimmed(emp_.EMPLEADO);
    double sum = 0.0;
    for (const auto& row : absences_) {
        if (sameText(row.employee, employee) && sameText(row.type, type) && row.day >= first &&
            row.day <= last && inGrouping(groupings_, group, trimmed(row.conceptCode)))
            sum += row.days;
    }
    // An infinite or NaN total, from overflow or from the values set up, becomes 0.
    return std::isfinite(sum) ? sum : 0.0;  // as the reference host does
}

std::string MemoryHost::FNSQLFMT(std::string_view text) {
    calls.push_back({"FNSQLFMT", {std::string(text)}});
    return HostCore::FNSQLFMT(text);
}

// ---- Runtime --------------------------------------------------------------

Answer MemoryHost::messageBox(std::string_view text, std::string_view caption, Icon, Buttons,
                              Answer defaultAnswer) {
    messages.push_back(std::string(caption) + "|" + std::string(text));
    // Scripted answers are used up in order; with two queued, a third box gets its default.
    if (messageAnswers.empty()) return defaultAnswer;
    const Answer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

void MemoryHost::stopPrompt(std::string_view text) { stopPrompts.emplace_back(text); }

void MemoryHost::progressOpen(std::string_view title) { progressTexts.emplace_back(title); }

void MemoryHost::progressText(std::string_view text) { progressTexts.emplace_back(text); }

// Like the other text calls, returns an empty string on success and a message on failure. The
// lines stay private until textClose, so textFiles shows closed files only.
std::string MemoryHost::textMakeNew(std::string_view name) {
    if (failTextMakeNew) return "No se puede crear el archivo " + std::string(name);
    textName_ = std::string(name);
    textLines_.clear();
    textOpen_ = true;
    return {};
}

std::string MemoryHost::textAppend(std::string_view line) {
    if (!textOpen_) return "Archivo de texto no abierto";
    if (failTextAppend) return "No se puede escribir el archivo " + textName_;
    textLines_.push_back(trimmed(line));
    return {};
}

std::string MemoryHost::textClose() {
    if (!textOpen_) return "Archivo de texto no abierto";
    // Replaces an earlier file of the same name. The clear that follows gives the moved-from list
    // a known state.
    textFiles[textName_] = std::move(textLines_);
    textLines_.clear();
    textOpen_ = false;
    return {};
}

ReportEngine& MemoryHost::report() {
    return reportEngine != nullptr ? *reportEngine : nullReportEngine();
}

FileState MemoryHost::probeFile(std::string_view name) {
    const std::string key(name);
    const auto it = files.find(key);
    // Missing and locked files look the same to the caller.
    if (it == files.end() || lockedFiles.count(key) > 0) return FileState::Unreadable;
    return it->second.empty() ? FileState::Empty : FileState::Readable;
}

std::string MemoryHost::copyFile(std::string_view from, std::string_view to) {
    const auto it = files.find(std::string(from));
    if (it == files.end()) return "No existe el archivo " + std::string(from);
    if (failCopiesTo.count(std::string(to)) > 0) return "Disco lleno";
    // Adding the target name to a std::map leaves the iterator to the source valid.
    files[std::string(to)] = it->second;
    return {};
}

// ---- SystemLibrary --------------------------------------------------------

void MemoryHost::O_GETDEV() {
    // Stands in for the user's choice: the scripted response and destination go straight into the
    // globals.
    ++devDialogCalls;
    globals_.GLOBALRESPONSE = devDialogResponse;
    globals_.SYF_DESTINO = devDialogDestination;
}

}  // namespace kolt3::host::memory
