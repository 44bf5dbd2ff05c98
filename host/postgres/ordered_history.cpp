#include "host/postgres/ordered_history.h"

#include "base/dates.h"
#include "base/text.h"
#include "host/engine/database_core.h"

namespace kolt3::postgres {

namespace {

constexpr int kBlockRows = 2000;

constexpr const char* kColumns =
    "SELECT rtrim(EMPLEADO) COLLATE \"C\", FECHA, rtrim(CONCEPTO), VALOR FROM NOMINA_HIST ";

}  // namespace

void OrderedHistory::forget() {
    cursor_.clear();
    block_ = Result();
    atEnd_ = true;
}

void OrderedHistory::start(const std::string& employee, host::DayRange days) {
    if (!cursor_.empty()) db_.command("CLOSE " + cursor_);
    cursor_ = "kolt3_historia_" + std::to_string(++cursors_);
    db_.exec("DECLARE " + cursor_ + " NO SCROLL CURSOR FOR " + kColumns +
                 "WHERE rtrim(EMPLEADO) COLLATE \"C\" >= $1 AND FECHA BETWEEN $2 AND $3 "
                 "ORDER BY rtrim(EMPLEADO) COLLATE \"C\", FECHA",
             {employee, dayToIso(days.first), dayToIso(days.last)});
    started(employee, days);
    block_ = Result();
    row_ = 0;
    atEnd_ = false;
    if (fetch()) current_ = block_.text(row_, 0);
}

void OrderedHistory::step() {
    if (++row_ >= block_.rows() && !fetch()) return;
    current_.assign(block_.view(row_, 0));
}

bool OrderedHistory::fetch() {
    block_ = db_.exec("FETCH " + std::to_string(kBlockRows) + " FROM " + cursor_);
    row_ = 0;
    atEnd_ = block_.rows() == 0;
    return !atEnd_;
}

void OrderedHistory::take(const Result& r, int row, host::GroupingTable& codes,
                          host::EmployeeAmounts& out) {
    host::keepAmount({r.day(row, 1), r.view(row, 2), std::nullopt, r.real(row, 3), ++order_}, codes,
                     out);
}

void OrderedHistory::load(const std::string& employee, host::DayRange days,
                          host::GroupingTable& codes, host::EmployeeAmounts& out) {
    out.reset(employee, days);
    if (days.empty()) return;
    if (!db_.inTransaction()) return loadRange(employee, days, codes, out);
    const bool ahead = !cursor_.empty() && holds(employee, days);
    if (!ahead && !cursor_.empty() && days.first == days_.first && days.last == days_.last) {
        // An employee the pass has gone by (the server returns updated rows
        // in another order): one query, and the pass stays where it is for
        // the employees after it.
        return loadRange(employee, days, codes, out);
    }
    walk(employee, days, ahead, codes, out);
}

void OrderedHistory::loadRange(const std::string& employee, host::DayRange days,
                               host::GroupingTable& codes, host::EmployeeAmounts& out) {
    if (days.empty()) return;
    Result r = db_.run(
        "kolt3_historia_empleado",
        "SELECT rtrim(EMPLEADO) COLLATE \"C\", FECHA, rtrim(CONCEPTO), VALOR FROM NOMINA_HIST "
        "WHERE rtrim(EMPLEADO) COLLATE \"C\" = $1 AND FECHA BETWEEN $2 AND $3 ORDER BY FECHA",
        {employee, dayToIso(days.first), dayToIso(days.last)});
    for (int i = 0; i < r.rows(); ++i) take(r, i, codes, out);
}

}  // namespace kolt3::postgres
