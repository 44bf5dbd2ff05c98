#include "host/sqlite/ordered_history.h"

#include <algorithm>

#include "base/dates.h"
#include "base/text.h"
#include "host/engine/database_core.h"

namespace kolt3::sqlite {

namespace {

constexpr const char* kColumns = "SELECT EMPLEADO, FECHA, CONCEPTO, VALOR, rowid FROM NOMINA_HIST ";

// Steps a pass walking by employee code (its first column) to its next
// row; current is that row's code without trailing blanks. False after
// the last row.
bool stepByCode(Statement& pass, std::string& current) {
    if (!pass.step()) return false;
    const std::string_view code = rtrim(columnView(pass.get(), 0));
    if (code != current) current.assign(code);
    return true;
}

}  // namespace

// ---- SqlitePass ---------------------------------------------------------------

void SqlitePass::close() {
    pass_ = Statement();
    range_ = Statement();
    open_ = false;
    atEnd_ = true;
}

Statement& SqlitePass::pass(const std::string& sql) {
    if (pass_.get() == nullptr) pass_ = Statement(db_, sql);
    pass_.reset();
    return pass_;
}

void SqlitePass::begin(const std::string& employee, host::DayRange days) {
    ++statements_;
    open_ = true;
    started(employee, days);
    step();
}

Statement& SqlitePass::range(const std::string& sql) {
    if (range_.get() == nullptr) range_ = Statement(db_, sql);
    range_.reset();
    ++statements_;
    return range_;
}

void SqlitePass::step() { atEnd_ = !stepByCode(pass_, current_); }

// ---- OrderedHistory -----------------------------------------------------------

namespace {

// While the history is read ahead the run's changes stay in its
// connection's cache (see history_prefetch.h): it writes them to the file
// only once the cache holds this much, and before that, at the most this
// memory, the reading ahead ends and the pass reads on alone.
constexpr long kSpillWhileAhead = 32L << 20;
constexpr int kMostCacheWhileAhead = 24 << 20;

// An employee asked for who is not the current one is looked for among
// this many places of the selection; beyond, the pass reads the rows.
constexpr std::size_t kPlacesSearched = 1024;

}  // namespace

OrderedHistory::OrderedHistory(sqlite3* db, std::function<std::optional<std::size_t>()> place)
    : SqlitePass(db), place_(std::move(place)) {}

void OrderedHistory::selection(const host::CodeList* codes) {
    endPrefetch(false);
    selection_ = codes;
    lastDays_.reset();
    // From the walk's start the run's changes stay in its connection's
    // cache until the reading ahead has begun and ended: once the run has
    // written pages to the file, no other connection can read it.
    if (codes != nullptr && !refused_) keepChangesInCache(true);
}

void OrderedHistory::keepChangesInCache(bool keep) {
    if (keep == keepingChanges_) return;
    keepingChanges_ = keep;
    // The size at which the cache spills, unlike whether it spills, takes
    // effect inside a transaction; 1 (SQLite's own) spills once the cache
    // is full.
    long pages = 1;
    if (keep) {
        long pageSize = 4096;
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW && sqlite3_column_int64(q, 0) > 0)
            pageSize = static_cast<long>(sqlite3_column_int64(q, 0));
        sqlite3_finalize(q);
        pages = kSpillWhileAhead / pageSize;
    }
    const std::string pragma = "PRAGMA cache_spill = " + std::to_string(pages);
    sqlite3_exec(db_, pragma.c_str(), nullptr, nullptr, nullptr);
}

void OrderedHistory::watchCache() {
    if (keepingChanges_ && cacheFull()) endPrefetch(true);
}

bool OrderedHistory::cacheFull() const {
    int used = 0;
    int most = 0;
    return sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_USED, &used, &most, 0) == SQLITE_OK &&
           used > kMostCacheWhileAhead;
}

void OrderedHistory::selectionEnded() {
    selection_ = nullptr;
    endPrefetch(false);
}

void OrderedHistory::close() {
    selection_ = nullptr;
    endPrefetch(false);
    refused_ = false;
    lastDays_.reset();
    SqlitePass::close();
}

long OrderedHistory::statements() const {
    return SqlitePass::statements() + prefetchSeeks_.load(std::memory_order_relaxed);
}

void OrderedHistory::endPrefetch(bool refuse) {
    if (refuse) refused_ = true;
    prefetch_.reset();
    // The run's connection may write its changes to the file again.
    if (refused_ || selection_ == nullptr || !lastDays_) keepChangesInCache(false);
}

std::optional<std::size_t> OrderedHistory::placeOf(const std::string& employee) const {
    const host::CodeList& codes = *selection_;
    const std::size_t from = prefetch_ ? prefetch_->next() : 0;
    const std::optional<std::size_t> current = place_ ? place_() : std::nullopt;
    if (current && *current >= from && *current < codes.size() && codes[*current] == employee)
        return current;
    const std::size_t end = std::min(codes.size(), from + kPlacesSearched);
    for (std::size_t at = from; at < end; ++at)
        if (codes[at] == employee) return at;
    return std::nullopt;
}

bool OrderedHistory::prefetched(const std::string& employee, host::DayRange days,
                                host::GroupingTable& codes, host::EmployeeAmounts& out) {
    if (selection_ == nullptr || refused_) return false;
    watchCache();
    if (refused_) return false;
    if (prefetch_ && (prefetchDays_.first != days.first || prefetchDays_.last != days.last))
        endPrefetch(false);  // wider days: read ahead again once they settle
    // The employee's place: the current one's, when it is this employee,
    // else the first one after those handed over that holds the code.
    const std::optional<std::size_t> place = placeOf(employee);
    if (!prefetch_) {
        // The first employees widen the days as their accumulations ask;
        // the reading ahead starts with the first employee that asks for
        // the days of the one before it.
        const bool settled =
            lastDays_ && lastDays_->first == days.first && lastDays_->last == days.last;
        lastDays_ = days;
        if (!settled || !place) return false;
        prefetch_ = readHistoryAhead(db_, *selection_, *place, days, host::RowsAhead::readers(),
                                     prefetchSeeks_);
        prefetchDays_ = days;
        if (!prefetch_) {
            endPrefetch(true);
            return false;
        }
    }
    if (!place || *place < prefetch_->next()) return false;
    if (!prefetch_->take(*place, codes, out)) {
        endPrefetch(true);  // a read failed: the pass reads, and says why
        return false;
    }
    ++readAhead_;
    return true;
}

void OrderedHistory::start(const std::string& employee, host::DayRange days) {
    pass(kHistoryPass).bind(1, employee).bind(2, dayToIso(days.first)).bind(3, dayToIso(days.last));
    begin(employee, days);
}

void OrderedHistory::takeCurrent(host::GroupingTable& codes, host::EmployeeAmounts& out) {
    take(pass_.get(), codes, out);
}

void OrderedHistory::take(sqlite3_stmt* s, host::GroupingTable& codes, host::EmployeeAmounts& out) {
    // Rows of one date follow each other: the date is read once.
    if (sqlite3_column_type(s, 1) != SQLITE_TEXT) return;  // no date: in no range
    const std::string_view date = columnView(s, 1);
    if (date != dateText_) {
        dateText_.assign(date);
        date_ = isoToDay(date);
    }
    if (!date_) return;  // not a valid date: in no range
    // As keepAmount keeps a payroll row, without building one first.
    host::AmountRow row;
    row.day = *date_;
    row.conceptId = codes.codeId(rtrim(columnView(s, 2)));
    row.amount = columnReal(s, 3);
    row.order = sqlite3_column_int64(s, 4);
    out.add(row);
}

void OrderedHistory::load(const std::string& employee, host::DayRange days,
                          host::GroupingTable& codes, host::EmployeeAmounts& out) {
    out.reset(employee, days);
    if (days.empty()) return;
    if (prefetched(employee, days, codes, out)) return;
    // The pass still holds every row of the codes from from_ on.
    walk(employee, days, open_ && holds(employee, days), codes, out);
}

void OrderedHistory::loadRange(const std::string& employee, host::DayRange days,
                               host::GroupingTable& codes, host::EmployeeAmounts& out) {
    if (days.empty()) return;
    Statement& rows = range(std::string(kColumns) +
                            "WHERE EMPLEADO = ?1 COLLATE RTRIM AND FECHA BETWEEN ?2 AND ?3 "
                            "ORDER BY FECHA");
    rows.bind(1, employee).bind(2, dayToIso(days.first)).bind(3, dayToIso(days.last));
    while (rows.step()) take(rows.get(), codes, out);
    sqlite3_reset(rows.get());
}

// ---- OrderedAbsences ----------------------------------------------------------

namespace {

constexpr const char* kAbsenceColumns =
    "SELECT EMPLEADO, FECHA, rtrim(CONCEPTO), rtrim(TIPO), DIAS, rowid FROM AUSENCIA ";

}  // namespace

void OrderedAbsences::start(const std::string& employee, host::DayRange days) {
    // Every date: a row whose date is not valid is left out as it is read.
    pass(std::string(kAbsenceColumns) +
         "WHERE EMPLEADO COLLATE RTRIM >= ?1 ORDER BY EMPLEADO COLLATE RTRIM")
        .bind(1, employee);
    begin(employee, days);
}

void OrderedAbsences::take(sqlite3_stmt* s, host::DayRange days, host::GroupingTable& codes,
                           host::EmployeeAmounts& out) {
    const std::optional<std::int32_t> day = columnDay(s, 1);
    if (!day || *day < days.first || *day > days.last) return;
    host::keepAmount({day, columnView(s, 2), columnView(s, 3), columnReal(s, 4),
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
    Statement& rows = range(std::string(kAbsenceColumns) + "WHERE EMPLEADO = ?1 COLLATE RTRIM");
    rows.bind(1, employee);
    while (rows.step()) take(rows.get(), days, codes, out);
    sqlite3_reset(rows.get());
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

void OrderedVariables::step() { atEnd_ = !stepByCode(pass_, current_); }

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
