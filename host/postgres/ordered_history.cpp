#include "host/postgres/ordered_history.h"

#include <exception>
#include <utility>
#include <vector>

#include "base/dates.h"
#include "base/text.h"
#include "host/data_source_error.h"
#include "host/engine/database_core.h"
#include "host/run_abort.h"

namespace kolt3::postgres {

namespace {

constexpr int kBlockRows = 2000;

constexpr const char* kColumns =
    "SELECT rtrim(EMPLEADO) COLLATE \"C\", FECHA, rtrim(CONCEPTO), VALOR FROM NOMINA_HIST ";

}  // namespace

void OrderedHistory::beginRun(std::string snapshot) {
    endRun();
    snapshot_ = std::move(snapshot);
}

void OrderedHistory::endRun() {
    forget();
    stream_.reset();
    snapshot_.clear();
    streamRefused_ = false;
    lastDays_.reset();
    next_ = 0;
}

void OrderedHistory::selection(const host::CodeList* codes) {
    selection_ = codes;
    stream_.reset();
    lastDays_.reset();
    next_ = 0;
}

std::optional<std::size_t> OrderedHistory::place(const std::string& employee,
                                                 std::size_t from) const {
    for (std::size_t at = from; at < selection_->size(); ++at)
        if ((*selection_)[at] == employee) return at;
    return std::nullopt;
}

namespace {

// One stream's rows, a block of employees at a time, on its thread.
class StreamSource final : public host::RowsAhead::Source {
public:
    explicit StreamSource(std::unique_ptr<HistoryStream> stream) : stream_(std::move(stream)) {}

    void read(std::size_t first, std::size_t end, host::RowsAhead::Filler& filler) override {
        std::size_t place = first;
        for (;;) {
            if (!rowRead_) {
                if (ended_ || !stream_->next(row_)) {
                    ended_ = true;
                    break;
                }
                rowRead_ = true;
            }
            if (row_.position >= end) break;
            if (row_.position < place)
                throw host::RunAbort("la base de datos " + stream_->runName() +
                                     " dio el historial de nómina fuera de orden");
            for (; place < row_.position; ++place) filler.endEmployee();
            if (row_.day) filler.add(*row_.day, row_.conceptCode, row_.amount, ++order_);
            rowRead_ = false;
        }
        for (; place < end; ++place) filler.endEmployee();
    }

private:
    std::unique_ptr<HistoryStream> stream_;
    HistoryStream::Row row_;  // the stream's next row, once read
    bool rowRead_ = false;
    bool ended_ = false;
    std::int64_t order_ = 0;  // rows in the order they came
};

}  // namespace

std::unique_ptr<host::RowsAhead> OrderedHistory::openStreams(std::size_t from,
                                                             host::DayRange days) const {
    // As many streams as threads to read them; where one after the first
    // cannot be had, one for the whole selection. The first one's refusal
    // is thrown.
    const std::size_t wanted = host::RowsAhead::readers();
    std::vector<std::unique_ptr<host::RowsAhead::Source>> sources;
    for (std::size_t share = 0; share < wanted; ++share) {
        try {
            sources.push_back(std::make_unique<StreamSource>(
                std::make_unique<HistoryStream>(db_, snapshot_, *selection_, from, days, share,
                                                wanted)));
        } catch (const host::DataSourceError&) {
            if (share == 0) throw;
            sources.clear();
            sources.push_back(std::make_unique<StreamSource>(
                std::make_unique<HistoryStream>(db_, snapshot_, *selection_, from, days)));
            break;
        }
    }
    return std::make_unique<host::RowsAhead>(std::move(sources), from, selection_->size());
}

bool OrderedHistory::streamed(const std::string& employee, host::DayRange days,
                              host::GroupingTable& codes, host::EmployeeAmounts& out) {
    if (selection_ == nullptr || snapshot_.empty() || streamRefused_) return false;
    if (stream_ && (streamDays_.first != days.first || streamDays_.last != days.last))
        stream_.reset();  // wider days: a new stream once they settle again
    if (!stream_) {
        // The first employees widen the days as their accumulations ask:
        // they are read alone, and the stream starts with the first
        // employee that asks for the days of the one before it.
        const bool settled =
            lastDays_ && lastDays_->first == days.first && lastDays_->last == days.last;
        lastDays_ = days;
        const std::optional<std::size_t> at = settled ? place(employee, next_) : std::nullopt;
        if (!at) {
            loadRange(employee, days, codes, out);
            return true;
        }
        try {
            stream_ = openStreams(*at, days);
        } catch (const host::DataSourceError&) {
            streamRefused_ = true;  // the cursor reads the history on the run's connection
            return false;
        }
        streamDays_ = days;
        next_ = *at;
    }
    const std::optional<std::size_t> at = place(employee, next_);
    if (!at) {
        // An employee the stream has gone by.
        loadRange(employee, days, codes, out);
        return true;
    }
    // The places before the employee's are of employees the walk left out.
    if (!stream_->take(*at, codes, out)) {
        if (const std::exception_ptr failure = stream_->failure()) std::rethrow_exception(failure);
        throw host::RunAbort("la base de datos " + db_.name() +
                             " dio el historial de nómina fuera de orden");
    }
    next_ = *at + 1;
    return true;
}

void OrderedHistory::forget() {
    cursor_.clear();
    block_ = Result();
    atEnd_ = true;
}

void OrderedHistory::start(const std::string& employee, host::DayRange days) {
    // A name in cursor_ counts as an open cursor. CLOSE on one the server has already dropped is
    // an error, so forget() must come first whenever its transaction or savepoint ends.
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
    // With a full block, row_ going from 1999 to 2000 fetches the next one. At the end of the
    // cursor current_ keeps the last employee's code, so atEnd_ tells whether it still counts.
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
    if (streamed(employee, days, codes, out)) return;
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
