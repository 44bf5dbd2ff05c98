#include "host/sqlite/ordered_history.h"

#include "base/dates.h"
#include "base/text.h"
#include "host/engine/database_core.h"

namespace kolt3::sqlite {

namespace {

constexpr const char* kColumns = "SELECT EMPLEADO, FECHA, CONCEPTO, VALOR, rowid FROM NOMINA_HIST ";

// A text column as stored, without a copy; valid until the next step.
std::string_view textOf(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    if (text == nullptr) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))};
}

}  // namespace

void OrderedHistory::close() {
    pass_ = Statement();
    range_ = Statement();
    open_ = false;
    atEnd_ = true;
}

void OrderedHistory::start(const std::string& employee, host::DayRange days) {
    if (pass_.get() == nullptr) {
        pass_ = Statement(db_, std::string(kColumns) +
                                   "WHERE EMPLEADO COLLATE RTRIM >= ?1 AND FECHA BETWEEN ?2 AND ?3 "
                                   "ORDER BY EMPLEADO COLLATE RTRIM, FECHA");
    }
    pass_.reset();
    pass_.bind(1, employee).bind(2, dayToIso(days.first)).bind(3, dayToIso(days.last));
    ++statements_;
    open_ = true;
    started(employee, days);
    step();
}

void OrderedHistory::step() {
    atEnd_ = !pass_.step();
    if (atEnd_) return;
    const std::string_view code = rtrim(textOf(pass_.get(), 0));
    if (code != current_) current_.assign(code);
}

void OrderedHistory::takeCurrent(host::GroupingTable& codes, host::EmployeeAmounts& out) {
    take(pass_.get(), codes, out);
}

void OrderedHistory::take(sqlite3_stmt* s, host::GroupingTable& codes, host::EmployeeAmounts& out) {
    // Rows of one date follow each other: the date is read once.
    if (sqlite3_column_type(s, 1) != SQLITE_TEXT) return;  // no date: in no range
    const std::string_view date = textOf(s, 1);
    if (date != dateText_) {
        dateText_.assign(date);
        date_ = isoToDay(date);
    }
    if (!date_) return;  // not a valid date: in no range
    // As keepAmount keeps a payroll row, without building one first.
    host::AmountRow row;
    row.day = *date_;
    row.conceptId = codes.codeId(rtrim(textOf(s, 2)));
    row.amount = columnReal(s, 3);
    row.order = sqlite3_column_int64(s, 4);
    out.add(row);
}

void OrderedHistory::load(const std::string& employee, host::DayRange days,
                          host::GroupingTable& codes, host::EmployeeAmounts& out) {
    out.reset(employee, days);
    if (days.empty()) return;
    // The pass still holds every row of the codes from from_ on.
    walk(employee, days, open_ && holds(employee, days), codes, out);
}

void OrderedHistory::loadRange(const std::string& employee, host::DayRange days,
                               host::GroupingTable& codes, host::EmployeeAmounts& out) {
    if (days.empty()) return;
    if (range_.get() == nullptr) {
        range_ = Statement(db_, std::string(kColumns) +
                                    "WHERE EMPLEADO = ?1 COLLATE RTRIM AND FECHA BETWEEN ?2 AND ?3 "
                                    "ORDER BY FECHA");
    }
    range_.reset();
    range_.bind(1, employee).bind(2, dayToIso(days.first)).bind(3, dayToIso(days.last));
    ++statements_;
    while (range_.step()) take(range_.get(), codes, out);
    sqlite3_reset(range_.get());
}

// ---- OrderedAbsences ----------------------------------------------------------

namespace {

constexpr const char* kAbsenceColumns =
    "SELECT EMPLEADO, FECHA, rtrim(CONCEPTO), rtrim(TIPO), DIAS, rowid FROM AUSENCIA ";

}  // namespace

void OrderedAbsences::close() {
    pass_ = Statement();
    range_ = Statement();
    open_ = false;
    atEnd_ = true;
}

void OrderedAbsences::start(const std::string& employee, host::DayRange days) {
    // Every date: a row whose date is not valid is left out as it is read.
    if (pass_.get() == nullptr) {
        pass_ = Statement(db_, std::string(kAbsenceColumns) + "WHERE EMPLEADO COLLATE RTRIM >= ?1 "
                                                              "ORDER BY EMPLEADO COLLATE RTRIM");
    }
    pass_.reset();
    pass_.bind(1, employee);
    ++statements_;
    open_ = true;
    started(employee, days);
    step();
}

void OrderedAbsences::step() {
    atEnd_ = !pass_.step();
    if (atEnd_) return;
    const std::string_view code = rtrim(textOf(pass_.get(), 0));
    if (code != current_) current_.assign(code);
}

void OrderedAbsences::take(sqlite3_stmt* s, host::DayRange days, host::GroupingTable& codes,
                           host::EmployeeAmounts& out) {
    const std::optional<std::int32_t> day = columnDay(s, 1);
    if (!day || *day < days.first || *day > days.last) return;
    host::keepAmount({day, textOf(s, 2), textOf(s, 3), columnReal(s, 4),
                      sqlite3_column_int64(s, 5)},
                     codes, out);
}

void OrderedAbsences::takeCurrent(host::GroupingTable& codes, host::EmployeeAmounts& out) {
    take(pass_.get(), days_, codes, out);
}

void OrderedAbsences::load(const std::string& employee, host::DayRange days,
                           host::GroupingTable& codes, host::EmployeeAmounts& out) {
    out.reset(employee, days);
    if (days.empty()) return;
    walk(employee, days, open_ && holds(employee, days), codes, out);
}

void OrderedAbsences::loadRange(const std::string& employee, host::DayRange days,
                                host::GroupingTable& codes, host::EmployeeAmounts& out) {
    if (days.empty()) return;
    if (range_.get() == nullptr)
        range_ = Statement(db_, std::string(kAbsenceColumns) + "WHERE EMPLEADO = ?1 COLLATE RTRIM");
    range_.reset();
    range_.bind(1, employee);
    ++statements_;
    while (range_.step()) take(range_.get(), days, codes, out);
    sqlite3_reset(range_.get());
}

// ---- OrderedVariables ---------------------------------------------------------

namespace {

// As the history's walk: at most this many rows of employees not needed
// are skipped before the pass starts again.
constexpr int kMostVariablesSkipped = 256;

}  // namespace

void OrderedVariables::close() {
    pass_ = Statement();
    open_ = false;
    atEnd_ = true;
}

void OrderedVariables::start(const std::string& employee) {
    if (pass_.get() == nullptr) {
        pass_ =
            Statement(db_,
                      "SELECT EMPLEADO, NUMERO, VALOR FROM VARIABLE_TRAB "
                      "WHERE EMPLEADO COLLATE RTRIM >= ?1 ORDER BY EMPLEADO COLLATE RTRIM, NUMERO");
    }
    pass_.reset();
    pass_.bind(1, employee);
    ++statements_;
    open_ = true;
    from_ = employee;
    fromIncluded_ = true;
    step();
}

void OrderedVariables::step() {
    atEnd_ = !pass_.step();
    if (atEnd_) return;
    const std::string_view code = rtrim(textOf(pass_.get(), 0));
    if (code != current_) current_.assign(code);
}

void OrderedVariables::load(const std::string& employee,
                            std::vector<std::pair<std::int64_t, double>>& out) {
    out.clear();
    const bool ahead = open_ && (employee > from_ || (fromIncluded_ && employee == from_));
    if (!ahead) {
        start(employee);
    } else {
        int skipped = 0;
        while (!atEnd_ && current_ < employee) {
            if (++skipped > kMostVariablesSkipped) {
                start(employee);
                break;
            }
            step();
        }
    }
    sqlite3_stmt* s = pass_.get();
    while (!atEnd_ && current_ == employee) {
        if (sqlite3_column_type(s, 1) != SQLITE_NULL)
            out.emplace_back(sqlite3_column_int64(s, 1), columnReal(s, 2));
        step();
    }
    from_ = employee;
    fromIncluded_ = false;
}

}  // namespace kolt3::sqlite
