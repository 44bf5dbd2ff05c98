#include "host/sqlite/history_prefetch.h"

#include <algorithm>
#include <utility>

#include "base/dates.h"
#include "base/text.h"
#include "host/sqlite/database.h"

namespace kolt3::sqlite {

namespace {

// Employees a block; a thread stays at most this many blocks ahead.
constexpr std::size_t kBlockEmployees = 32;
constexpr std::size_t kBlocksAhead = 8;

// As the run's own pass: at most this many rows of employees not needed
// are skipped before the pass starts again.
constexpr int kMostSkipped = 256;

constexpr const char* kPass = "SELECT EMPLEADO, FECHA, CONCEPTO, VALOR, rowid FROM NOMINA_HIST "
                              "WHERE EMPLEADO COLLATE RTRIM >= ?1 AND FECHA BETWEEN ?2 AND ?3 "
                              "ORDER BY EMPLEADO COLLATE RTRIM, FECHA";

std::string_view textOf(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    if (text == nullptr) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))};
}

// Thrown on a thread when a step fails: the run reads those rows itself.
struct ReadFailed {};

}  // namespace

// ---- one thread ---------------------------------------------------------------

// Reads the blocks whose number is index, index + count, index + 2 count...
// Its parts are on cache lines of their own: the two sides write them all
// the time.
class HistoryPrefetch::Reader {
public:
    Reader(sqlite3* db, const host::CodeList& codes, std::size_t from, host::DayRange days,
           std::size_t index, std::size_t count)
        : db_(db), codes_(codes), from_(from), days_(days), index_(index), count_(count),
          firstDay_(dayToIso(days.first)), lastDay_(dayToIso(days.last)) {}
    ~Reader() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        taken_.notify_all();
        if (thread_.joinable()) thread_.join();
        sqlite3_finalize(pass_);
        sqlite3_close(db_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void run() {
        thread_ = std::thread([this] { read(); });
    }
    long statements() const { return statements_.load(std::memory_order_relaxed); }

    // The thread's next block into block (the one there goes back to the
    // thread for its memory); false after the last.
    bool receive(Block& block, bool giveBack) {
        std::unique_lock<std::mutex> hold(lock_);
        if (giveBack) spare_.push_back(std::move(block));
        handed_.wait(hold, [this] { return ended_ || !blocks_.empty(); });
        if (blocks_.empty()) return false;
        block = std::move(blocks_.front());
        blocks_.pop_front();
        hold.unlock();
        taken_.notify_one();
        return true;
    }

private:
    void read() {
        Block block;
        try {
            for (std::size_t number = index_;; number += count_) {
                const std::size_t first = from_ + number * kBlockEmployees;
                if (first >= codes_.size()) break;
                block.first = first;
                const std::size_t end = std::min(codes_.size(), first + kBlockEmployees);
                for (std::size_t place = first; place < end; ++place)
                    readEmployee(codes_[place], block);
                if (!handOver(block)) return;
            }
        } catch (const ReadFailed&) {
            block.failed = true;
            handOver(block);
        }
        // The read lock goes with the statement, before the run needs it.
        sqlite3_finalize(pass_);
        pass_ = nullptr;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            ended_ = true;
        }
        handed_.notify_all();
    }

    void readEmployee(std::string_view employee, Block& block) {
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
            takeRow(block);
            stepPass();
        }
        last_.assign(employee);
        block.ends.push_back(static_cast<std::uint32_t>(block.rows.size()));
    }

    void startPass(std::string_view employee) {
        if (pass_ == nullptr && sqlite3_prepare_v2(db_, kPass, -1, &pass_, nullptr) != SQLITE_OK)
            throw ReadFailed{};
        sqlite3_reset(pass_);
        if (sqlite3_bind_text(pass_, 1, employee.data(), static_cast<int>(employee.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK ||
            sqlite3_bind_text(pass_, 2, firstDay_.data(), static_cast<int>(firstDay_.size()),
                              SQLITE_STATIC) != SQLITE_OK ||
            sqlite3_bind_text(pass_, 3, lastDay_.data(), static_cast<int>(lastDay_.size()),
                              SQLITE_STATIC) != SQLITE_OK)
            throw ReadFailed{};
        statements_.fetch_add(1, std::memory_order_relaxed);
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
        const std::string_view code = rtrim(textOf(pass_, 0));
        if (code != current_) current_.assign(code);
    }

    void takeRow(Block& block) {
        // As the run's pass takes a row: no date, or one that is not valid,
        // is in no range.
        if (sqlite3_column_type(pass_, 1) != SQLITE_TEXT) return;
        const std::string_view date = textOf(pass_, 1);
        if (date != dateText_) {
            dateText_.assign(date);
            date_ = isoToDay(date);
        }
        if (!date_) return;
        Row row;
        row.day = *date_;
        row.conceptNo = conceptNumber(rtrim(textOf(pass_, 2)), block);
        row.amount = columnReal(pass_, 3);
        row.order = sqlite3_column_int64(pass_, 4);
        block.rows.push_back(row);
    }

    std::uint32_t conceptNumber(std::string_view code, Block& block) {
        // The table numbers new codes one after another, from 1.
        const std::uint32_t number = concepts_.codeId(code);
        if (number > conceptsKnown_) {
            conceptsKnown_ = number;
            block.newConcepts.emplace_back(code);
        }
        return number;
    }

    // Hands a block over and clears it for the next; false when stopping.
    bool handOver(Block& block) {
        std::unique_lock<std::mutex> hold(lock_);
        taken_.wait(hold, [this] { return stopping_ || blocks_.size() < kBlocksAhead; });
        if (stopping_) return false;
        blocks_.push_back(std::move(block));
        block = Block();
        if (!spare_.empty()) {
            block = std::move(spare_.back());
            spare_.pop_back();
        }
        hold.unlock();
        handed_.notify_one();
        block.ends.clear();
        block.rows.clear();
        block.newConcepts.clear();
        block.failed = false;
        return true;
    }

    sqlite3* db_;
    const host::CodeList& codes_;
    std::size_t from_;
    host::DayRange days_;
    std::size_t index_;
    std::size_t count_;
    std::string firstDay_;
    std::string lastDay_;

    alignas(64) std::atomic<long> statements_{0};
    sqlite3_stmt* pass_ = nullptr;
    bool open_ = false;
    bool atEnd_ = true;
    std::string current_;  // code of the row the pass stands on
    std::string last_;     // the employee read last
    std::string dateText_;
    std::optional<std::int32_t> date_;
    host::GroupingTable concepts_;  // numbers the concepts as the thread meets them
    std::uint32_t conceptsKnown_ = 0;

    alignas(64) std::mutex lock_;
    std::condition_variable handed_;  // a block was handed over, or the thread ended
    std::condition_variable taken_;   // a block was taken, or the reading stops
    std::deque<Block> blocks_;
    std::vector<Block> spare_;  // blocks used, kept for their memory
    bool ended_ = false;
    bool stopping_ = false;

    alignas(64) std::thread thread_;
};

// ---- the prefetch -------------------------------------------------------------

std::size_t HistoryPrefetch::readersFor(unsigned processors) { return processors >= 4 ? 2 : 1; }

std::unique_ptr<HistoryPrefetch> HistoryPrefetch::start(sqlite3* run, const host::CodeList& codes,
                                                        std::size_t from, host::DayRange days,
                                                        std::size_t readers) {
    // Only inside the run's write transaction: no other connection can
    // change the file until the run ends.
    if (from >= codes.size() || readers == 0 || sqlite3_txn_state(run, "main") != SQLITE_TXN_WRITE)
        return nullptr;
    const char* file = sqlite3_db_filename(run, "main");
    if (file == nullptr || *file == '\0') return nullptr;  // a database in memory
    std::vector<std::unique_ptr<Reader>> made;
    for (std::size_t i = 0; i < readers; ++i) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(db);
            return nullptr;
        }
        made.push_back(std::make_unique<Reader>(db, codes, from, days, i, readers));
    }
    for (const auto& reader : made) reader->run();
    return std::unique_ptr<HistoryPrefetch>(new HistoryPrefetch(std::move(made), from, days));
}

HistoryPrefetch::HistoryPrefetch(std::vector<std::unique_ptr<Reader>> readers, std::size_t from,
                                 host::DayRange days)
    : readers_(std::move(readers)), days_(days), from_(from), next_(from),
      conceptIds_(readers_.size(), std::vector<std::uint32_t>{0}) {}

HistoryPrefetch::~HistoryPrefetch() = default;

long HistoryPrefetch::statements() const {
    long n = 0;
    for (const auto& reader : readers_) n += reader->statements();
    return n;
}

bool HistoryPrefetch::take(std::size_t place, host::GroupingTable& codes,
                           host::EmployeeAmounts& out) {
    const std::size_t number = (place - from_) / kBlockEmployees;
    while (!holding_ || heldNumber_ < number) {
        // Blocks are taken in order, even those of employees passed by:
        // each thread's new concepts are numbered as they come.
        if (holding_ && held_.failed) return false;
        const std::size_t reader = nextNumber_ % readers_.size();
        if (!readers_[reader]->receive(held_, holding_)) {
            holding_ = false;
            return false;
        }
        holding_ = true;
        heldNumber_ = nextNumber_++;
        for (const std::string& text : held_.newConcepts)
            conceptIds_[reader].push_back(codes.codeId(text));
    }
    const std::size_t i = place - held_.first;
    if (i >= held_.ends.size()) return false;  // the reading stopped before it
    const std::vector<std::uint32_t>& ids = conceptIds_[heldNumber_ % readers_.size()];
    const std::uint32_t begin = i == 0 ? 0 : held_.ends[i - 1];
    for (std::uint32_t r = begin; r < held_.ends[i]; ++r) {
        const Row& row = held_.rows[r];
        host::AmountRow kept;
        kept.day = row.day;
        kept.conceptId = ids[row.conceptNo];
        kept.amount = row.amount;
        kept.order = row.order;
        out.add(kept);
    }
    next_ = place + 1;
    return true;
}

}  // namespace kolt3::sqlite
