#include "host/sqlite/history_prefetch.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/dates.h"
#include "base/text.h"
#include "host/sqlite/database.h"
#include "host/sqlite/statement_watch.h"

namespace kolt3::sqlite {

namespace {

// As the run's own pass: at most this many rows of employees not needed
// are skipped before the pass starts again.
constexpr int kMostSkipped = 256;

// Thrown on a thread when a statement fails: the run reads those rows itself.
struct ReadFailed {};

// One thread's walk, on its own connection.
class PassSource final : public host::RowsAhead::Source {
public:
    PassSource(sqlite3* db, const host::CodeList& codes, host::DayRange days,
               std::atomic<long>& seeks)
        : db_(db), codes_(codes), firstDay_(dayToIso(days.first)), lastDay_(dayToIso(days.last)),
          seeks_(seeks) {}
    ~PassSource() override {
        sqlite3_finalize(pass_);
        sqlite3_close(db_);
    }
    PassSource(const PassSource&) = delete;
    PassSource& operator=(const PassSource&) = delete;

    void read(std::size_t first, std::size_t end, host::RowsAhead::Filler& filler) override {
        for (std::size_t place = first; place < end; ++place) {
            readEmployee(codes_[place], filler);
            filler.endEmployee();
        }
    }
    // The read lock goes with the statement, before the run needs it.
    void finish() override {
        sqlite3_finalize(pass_);
        pass_ = nullptr;
    }

private:
    void readEmployee(std::string_view employee, host::RowsAhead::Filler& filler) {
        // As the run's pass walks: forward over a few rows of employees not
        // needed, else a seek; an employee again, or behind, is a seek too.
        if (!open_ || employee <= std::string_view(last_)) {
            startPass(employee);
        } else {
            int skipped = 0;
            while (!atEnd_ && std::string_view(current_) < employee) {
                if (++skipped > kMostSkipped) {
                    startPass(employee);
                    break;
                }
                stepPass();
            }
        }
        while (!atEnd_ && std::string_view(current_) == employee) {
            takeRow(filler);
            stepPass();
        }
        last_.assign(employee);
    }

    void startPass(std::string_view employee) {
        if (pass_ == nullptr &&
            sqlite3_prepare_v2(db_, kHistoryPass, -1, &pass_, nullptr) != SQLITE_OK)
            throw ReadFailed{};
        sqlite3_reset(pass_);
        if (sqlite3_bind_text(pass_, 1, employee.data(), static_cast<int>(employee.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK ||
            sqlite3_bind_text(pass_, 2, firstDay_.data(), static_cast<int>(firstDay_.size()),
                              SQLITE_STATIC) != SQLITE_OK ||
            sqlite3_bind_text(pass_, 3, lastDay_.data(), static_cast<int>(lastDay_.size()),
                              SQLITE_STATIC) != SQLITE_OK)
            throw ReadFailed{};
        seeks_.fetch_add(1, std::memory_order_relaxed);
        open_ = true;
        stepPass();
    }

    void stepPass() {
        const int rc = sqlite3_step(pass_);
        if (rc == SQLITE_DONE) {
            atEnd_ = true;
            return;
        }
        if (rc != SQLITE_ROW) throw ReadFailed{};
        atEnd_ = false;
        const std::string_view code = rtrim(columnView(pass_, 0));
        if (code != current_) current_.assign(code);
    }

    void takeRow(host::RowsAhead::Filler& filler) {
        // As the run's pass takes a row: no date, or one that is not valid,
        // is in no range.
        if (sqlite3_column_type(pass_, 1) != SQLITE_TEXT) return;
        const std::string_view date = columnView(pass_, 1);
        if (date != dateText_) {
            dateText_.assign(date);
            date_ = isoToDay(date);
        }
        if (!date_) return;
        filler.add(*date_, rtrim(columnView(pass_, 2)), columnReal(pass_, 3),
                   sqlite3_column_int64(pass_, 4));
    }

    sqlite3* db_;
    const host::CodeList& codes_;
    std::string firstDay_;
    std::string lastDay_;
    std::atomic<long>& seeks_;
    sqlite3_stmt* pass_ = nullptr;
    bool open_ = false;
    bool atEnd_ = true;
    std::string current_;  // code of the row the pass stands on
    std::string last_;     // the employee read last
    std::string dateText_;
    std::optional<std::int32_t> date_;
};

}  // namespace

std::unique_ptr<host::RowsAhead> readHistoryAhead(sqlite3* run, const host::CodeList& codes,
                                                  std::size_t from, host::DayRange days,
                                                  std::size_t readers, std::atomic<long>& seeks) {
    // Only inside the run's write transaction: no other connection can
    // change the file until the run ends.
    if (from >= codes.size() || readers == 0 || sqlite3_txn_state(run, "main") != SQLITE_TXN_WRITE)
        return nullptr;
    const char* file = sqlite3_db_filename(run, "main");
    if (file == nullptr || *file == '\0') return nullptr;  // a database in memory
    std::vector<std::unique_ptr<host::RowsAhead::Source>> sources;
    for (std::size_t i = 0; i < readers; ++i) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(db);
            return nullptr;
        }
        watchStatements(db);
        sources.push_back(std::make_unique<PassSource>(db, codes, days, seeks));
    }
    return std::make_unique<host::RowsAhead>(std::move(sources), from, codes.size());
}

}  // namespace kolt3::sqlite
