/*
 * Serves the employee selection, the EMP put and the payroll functions from memory, calling the
 * derived host's read methods when something is not held yet. nextEmployee fills emp_ and a stored
 * copy beside it; putEmployee has the differences between the two written and, inside a unit,
 * saves the old copy for undoUnit. The accumulations turn grouping and type codes into numbers
 * from codes_, which the rows in pay_ and absences_ share, so these are forgotten together when
 * the run's tables are.
 */
#include "host/engine/database_core.h"

#include <limits>

#include "base/encoding.h"
#include "base/text.h"
#include "host/data_source_error.h"
#include "host/engine/emp_columns.h"

namespace kolt3::host {

namespace {

// Parameter names are compared without trailing blanks and without regard
// to the case of their ASCII letters, as the params command finds them.
std::string paramName(std::string_view name) {
    std::string key(rtrim(name));
    for (char& ch : key)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return key;
}

// The most grouping names and absence types kept converted; more start
// the set again.
constexpr std::size_t kMostDbCodes = 64;

// Parameter names kept found, by where the name as called lies (a power
// of two).
constexpr std::size_t kParamHits = 256;

}  // namespace

std::string toDb(std::string_view cp1252) { return cp1252ToUtf8(rtrim(cp1252)); }

std::string fromDb(std::string_view utf8) {
    const std::string text = utf8ToCp1252(utf8);
    return std::string(rtrim(text));
}

void keepAmount(const StoredAmount& row, GroupingTable& codes, EmployeeAmounts& out) {
    if (!row.day) return;
    AmountRow kept;
    kept.day = *row.day;
    kept.conceptId = codes.codeId(row.conceptCode);
    if (row.type) kept.type = codes.codeId(*row.type);
    kept.amount = row.amount;
    kept.order = row.order;
    out.add(kept);
}

std::string lookupIndexNote(std::string_view name, std::string_view table, std::string_view columns,
                            std::optional<std::string_view> error) {
    std::string what = "el índice ";
    what.append(name).append(" en ").append(table).append(" (").append(columns).append(")");
    if (!error) return "se creó " + what + " para las búsquedas de la corrida";
    return "no se pudo crear " + what + " (" + std::string(*error) +
           "): las búsquedas leerán la tabla entera";
}

// ---- the run's concept and system values -------------------------------------

void DatabaseCore::loadConcept(std::string_view utf8Code) {
    const std::string code(rtrim(utf8Code));
    const std::optional<CptRecord> row = readConcept(code);
    if (!row)
        throw DataSourceError("la base de datos " + name() + ": el concepto " + code +
                              " no existe en CPT");
    cpt_ = *row;
}

void DatabaseCore::loadSystemValues() { vsy_ = readSystemValues().value_or(VsyRecord{}); }

// ---- the EMP selection and the employee unit ---------------------------------

void DatabaseCore::startSelection() {
    ++empSelections_;
    empSpool_.clear();
    empNumber_ = 0;
    empCurrent_.reset();
}

bool DatabaseCore::nextEmployee() {
    bool found = false;
    // A failed read ends the selection just as its last row does: no row is current afterwards, so
    // a put is refused as not found.
    if (const std::string error = empSpool_.next(empRow_, found); !found) {
        empCurrent_.reset();
        selectionEnded();
        if (!error.empty()) fail(readError(File::EMP, error));
        return false;
    }
    // The first row of a selection is number 0. unitSaved_ files its copies under this number,
    // which is how undoUnit knows whether a copy belongs to the row now in empRow_.
    empCurrent_ = empNumber_++;
    emp_ = empRow_.stored;
    ++empRowsFetched_;
    return true;
}

void DatabaseCore::putEmployee() {
    if (!empCurrent_) return fail(notFound(File::EMP));
    EmpRow& row = empRow_;
    if (!row.key) return fail(notFound(File::EMP, missingKeyColumn("EMPLEADO")));
    ++empPuts_;
    // With no field changed nothing was written, so there is nothing to save for the unit and the
    // stored copy already matches.
    if (!writeEmployee(emp_, row.stored, *row.key)) return;
    // Saved before the key and the stored record change below, so that the copy is the row as it
    // was before this put.
    if (inEmployee_) unitSaved_.emplace_back(*empCurrent_, row);
    // After a changed code is written, the row lies under the new code, and the next put must look
    // for it there. Otherwise the key stays exactly as it was read.
    if (empKeyChanged(emp_, row.stored)) row.key = toDb(emp_.EMPLEADO);
    row.stored = emp_;
}

// Goes backwards so that the oldest copy is assigned last: if row 3 was put twice, saving A and
// then B, B is restored first and A then replaces it, the state before the unit.
void DatabaseCore::undoUnit() {
    // Only the current row can be put again; the rows before it are done.
    for (auto it = unitSaved_.rbegin(); it != unitSaved_.rend(); ++it)
        if (empCurrent_ && it->first == *empCurrent_) empRow_ = std::move(it->second);
    unitSaved_.clear();
    empRowsUpdated_ -= unitUpdates_;
    unitUpdates_ = 0;
    // The row last read or written may hold values the unit wrote. Without it emvChange reports
    // both fields as changed, so the next put relies on nothing that was undone.
    emvStored_.reset();
}

// The empty braces take the defaults of EmvChange, both true. For the same employee and variable,
// values that differ only in trailing blanks count as equal.
DatabaseCore::EmvChange DatabaseCore::emvChange() const {
    if (!emvStored_ || !sameText(emvStored_->EMPLEADO, emv_.EMPLEADO) ||
        !sameText(emvStored_->VARIABLE, emv_.VARIABLE))
        return {};
    return {rtrim(emv_.VALOR) != rtrim(emvStored_->VALOR),
            rtrim(emv_.DATO_EMP) != rtrim(emvStored_->DATO_EMP)};
}

void DatabaseCore::getPayrollType() {
    const std::string code = toDb(tnm_.TIPO_NOMINA);
    auto found = payrollTypes_.find(code);
    // A code without a row is kept too, as an empty optional, so it is looked up once and later
    // calls fail without a read. The record buffer is then left as it was.
    if (found == payrollTypes_.end())
        found = payrollTypes_.emplace(code, readPayrollType(code)).first;
    if (!found->second) return fail(notFound(File::TNM));
    tnm_ = *found->second;
}

void DatabaseCore::appendTrace() {
    if (traceSink_ == nullptr) return;
    if (const std::string error = traceSink_->appendLine(rru_.trimmed()); !error.empty())
        fail(writeError(File::RRU, error));
}

// ---- the run's fixed tables -----------------------------------------------

void DatabaseCore::forgetRunTables() {
    codes_.clear();
    groupingsLoaded_ = false;
    params_.clear();
    // Points into params_, just cleared. Being null also makes the next VARCPTGEN call empty
    // paramHits_, whose values point into the same maps.
    paramValues_ = nullptr;
    taxTable_.clear();
    taxTableLoaded_ = false;
    legalValues_.clear();
    payrollTypes_.clear();
    pay_.forget();
    payDays_ = {};
    absences_.forget();
    variablesLoaded_ = false;
}

void DatabaseCore::loadGroupings() {
    // The flag tells that the table was read, so an empty table is not read again at each call. It
    // is set after the read: one that throws leaves it false.
    if (groupingsLoaded_) return;
    readGroupings(codes_);
    groupingsLoaded_ = true;
}

const std::map<std::string, std::string>& DatabaseCore::paramsOf(const std::string& key) {
    auto found = params_.find(key);
    if (found != params_.end()) return found->second;
    std::map<std::string, std::string> values;
    readParams(key, [&](std::string_view name, std::string_view value) {
        // emplace keeps the first value when two rows have names that become the same key, such as
        // "Tope" and "TOPE ".
        values.emplace(paramName(name), utf8ToCp1252(value));
    });
    return params_.emplace(key, std::move(values)).first->second;
}

void DatabaseCore::loadTaxTable() {
    if (taxTableLoaded_) return;
    readTaxTable(taxTable_);
    taxTableLoaded_ = true;
}

// ---- one employee's rows ----------------------------------------------------

EmployeeAmounts& DatabaseCore::historyOf(const std::string& employee, DayRange days) {
    if (pay_.holds(employee, days)) return pay_;
    if (pay_.holdsEmployee(employee)) {
        // Days this employee's rows were not read for: read them now, and
        // the ordered pass reads them for the next employees.
        const DayRange had = pay_.covered();
        // With days 100 to 199 held and 50 to 250 asked for, this reads 50 to 99 and the next step
        // 200 to 250, so no held row is added twice. Asked for 300 to 310 instead, the next step
        // still starts at 200, which leaves no unread gap inside the covered range.
        if (days.first < had.first)
            history().loadRange(employee, {days.first, had.first - 1}, codes_, pay_);
        if (days.last > had.last)
            history().loadRange(employee, {had.last + 1, days.last}, codes_, pay_);
        pay_.extend(days);
        payDays_ = payDays_.joined(days);
        return pay_;
    }
    // A new employee is read over the days asked for so far joined with these, so that later calls
    // with the ranges already seen find their rows held.
    payDays_ = payDays_.joined(days);
    history().load(employee, payDays_, codes_, pay_);
    return pay_;
}

void DatabaseCore::startAbsences(const std::string& employee) {
    absences_.reset(employee, {std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()});
}

EmployeeAmounts& DatabaseCore::absencesOf(const std::string& employee) {
    if (!absences_.holdsEmployee(employee)) readAbsences(employee);
    return absences_;
}

// ---- payroll functions ----------------------------------------------------

const std::string& DatabaseCore::dbCode(std::string_view cp1252) {
    const auto found = dbCodes_.find(cp1252);
    if (found != dbCodes_.end()) return found->second;
    // The 65th different text empties the set, which ends references returned by earlier calls. A
    // caller must be done with one code before it asks for another.
    if (dbCodes_.size() >= kMostDbCodes) dbCodes_.clear();
    return dbCodes_.emplace(std::string(cp1252), toDb(cp1252)).first->second;
}

const std::string& DatabaseCore::dbEmployee(std::string_view cp1252) {
    if (cp1252 != employeeText_) {
        employeeText_.assign(cp1252);
        employeeDb_ = toDb(cp1252);
    }
    return employeeDb_;
}

std::string DatabaseCore::VARCPTGEN(std::string_view name, std::string_view d1, std::string_view,
                                    std::string_view key, std::optional<std::uint8_t>) {
    // The policy reads one concept's parameters again and again: its
    // values are found once for the key as called, and the name is put in
    // the form they are kept by (paramName of its UTF-8) without a copy.
    // Each name's value is then kept by the name as called.
    if (paramValues_ == nullptr || key != paramKey_) {
        // Read before paramKey_ and paramHits_ change: if it throws, the three still belong
        // together. The pointer stays good while other concepts are added, since a map does not
        // move its elements.
        paramValues_ = &paramsOf(toDb(key));
        paramKey_.assign(key);
        paramHits_.assign(kParamHits, ParamHit{});
    }
    // The policy names its parameters with constants: where the text lies
    // picks the place, its bytes decide.
    const auto at = reinterpret_cast<std::uintptr_t>(name.data()) + name.size();
    // The mask keeps the place within 0 to 255: for at = 4660, 4660 ^ 9 is 4669, place 61. Two
    // names that share a place replace each other, which costs another lookup but never gives a
    // wrong value.
    ParamHit& hit = paramHits_[(at ^ (at >> 9)) & (kParamHits - 1)];
    // An unused place has an empty name; without the used test it would answer an empty name with
    // the default before params_ was searched.
    if (!hit.used || hit.name != name) {
        paramNameKey_.clear();
        // Must give the same key as paramName: ASCII letters in capitals, other characters
        // converted but with their case kept, so "año" becomes "AñO".
        for (const char ch : rtrim(name)) {
            if (ch >= 'a' && ch <= 'z') paramNameKey_ += static_cast<char>(ch - 'a' + 'A');
            else if (static_cast<unsigned char>(ch) < 0x80) paramNameKey_ += ch;
            else appendCp1252AsUtf8(paramNameKey_, std::string_view(&ch, 1));
        }
        const auto found = paramValues_->find(paramNameKey_);
        hit.used = true;
        hit.name.assign(name);
        hit.value = found == paramValues_->end() ? nullptr : &found->second;
    }
    // The place remembers that the parameter is missing, not the default, so each call gets the d1
    // it passed itself.
    if (hit.value == nullptr) return std::string(d1);
    return *hit.value;
}

double DatabaseCore::O_SALPRO(std::string_view, std::string_view, std::string_view emp,
                              std::string_view grouping, std::int32_t first, std::int32_t last,
                              std::uint8_t) {
    if (rtrim(grouping).empty() || first > last) return 0.0;
    loadGroupings();
    const GroupMembers* members = codes_.members(dbCode(grouping));
    if (members == nullptr) return 0.0;
    // pay_ may hold more days than this call asks for, so the range is given again to sum.
    return historyOf(dbEmployee(emp), {first, last}).sum(*members, {first, last});
}

std::uint8_t DatabaseCore::O_TABIMP(std::string_view tableClass, double base) {
    loadTaxTable();
    const auto found = taxTable_.find(toDb(tableClass));
    if (found != taxTable_.end()) {
        for (const Rate& rate : found->second) {
            // The lower end is excluded and the upper included: with rows 0 to 100 and 100 to 200,
            // a base of 100 takes the first and 100.01 the second, while 0 takes neither. Where
            // rows overlap, the first one read wins.
            if (rate.from < base && (!rate.to || base <= *rate.to)) {
                tim_ = rate.tim;
                return 1;
            }
        }
    }
    // The caller finds the rate in tim_, so a call without a match clears it; otherwise the rate
    // of an earlier call would remain there.
    tim_ = TimRecord{};
    return 0;
}

double DatabaseCore::LEERESSO_P(std::string_view key, std::string_view year, std::uint8_t,
                                std::uint8_t) {
    std::pair<std::string, std::string> legal{toDb(key), toDb(year)};
    const auto found = legalValues_.find(legal);
    if (found != legalValues_.end()) return found->second;
    // A read that throws keeps nothing and is tried again at the next call, while the 0 of a
    // missing value is kept like any other.
    const double value = readLegalValue(legal.first, legal.second);
    legalValues_.emplace(std::move(legal), value);
    return value;
}

double DatabaseCore::LEERVRBTRB(std::uint8_t n) {
    const std::string employee = toDb(emp_.EMPLEADO);
    // The flag is needed beside the name: forgetRunTables clears it but leaves variablesOf_, so
    // the same employee is read again in a new run.
    if (!variablesLoaded_ || variablesOf_ != employee) readVariables(employee);
    for (const auto& [number, value] : variables_)
        if (number == n) return value;
    return 0.0;
}

double DatabaseCore::O_REVAPE(std::string_view grouping, std::int32_t first, std::int32_t last,
                              std::string_view type, std::uint8_t) {
    if (rtrim(grouping).empty() || first > last) return 0.0;
    loadGroupings();
    const GroupMembers* members = codes_.members(dbCode(grouping));
    if (members == nullptr) return 0.0;
    // dbCode may drop the grouping's text here, which does no harm because members has already
    // been looked up with it.
    const std::uint32_t typeId = codes_.codeId(dbCode(type));
    return absencesOf(dbEmployee(emp_.EMPLEADO)).sum(*members, {first, last}, typeId);
}

}  // namespace kolt3::host
