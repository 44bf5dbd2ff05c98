#include "host/engine/rows_ahead.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <utility>

namespace kolt3::host {

namespace {

// A thread stays at most this many blocks ahead of the run.
constexpr std::size_t kBlocksAhead = 8;

}  // namespace

std::size_t RowsAhead::readersFor(unsigned processors) {
    if (processors >= 8) return 3;
    return processors >= 4 ? 2 : 1;
}

std::size_t RowsAhead::readers() {
    // The processors the process may use (taskset, a container's share),
    // not the machine's.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return readersFor(static_cast<unsigned>(CPU_COUNT(&set)));
    return readersFor(std::thread::hardware_concurrency());
}

// ---- what a thread keeps -------------------------------------------------------

void RowsAhead::Filler::add(std::int32_t day, std::string_view conceptCode, double amount,
                            std::int64_t order) {
    // The table numbers new codes one after another, from 1.
    const std::uint32_t number = concepts_.codeId(conceptCode);
    if (number > known_) {
        known_ = number;
        block_->newConcepts.emplace_back(conceptCode);
    }
    block_->rows.push_back({day, number, amount, order});
}

void RowsAhead::Filler::endEmployee() {
    block_->ends.push_back(static_cast<std::uint32_t>(block_->rows.size()));
}

// ---- one thread -----------------------------------------------------------------

// Reads the blocks whose number is index, index + count, index + 2 count...
// Its parts are on cache lines of their own: the two sides write them all
// the time.
class RowsAhead::Worker {
public:
    Worker(std::unique_ptr<Source> source, std::size_t from, std::size_t end, std::size_t index,
           std::size_t count)
        : source_(std::move(source)), from_(from), end_(end), index_(index), count_(count) {}
    ~Worker() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        taken_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void run() {
        thread_ = std::thread([this] {
            // Signals are the run's: a Ctrl-C must reach the thread that
            // may be waiting at a question, not this one.
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
            read();
        });
    }

    // The thread's next block into block (the one there goes back to the
    // thread for its memory); false after the last.
    bool receive(AheadBlock& block, bool giveBack) {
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
        AheadBlock block;
        filler_.block_ = &block;
        try {
            for (std::size_t number = index_;; number += count_) {
                const std::size_t first = from_ + number * kBlockEmployees;
                if (first >= end_) break;
                block.first = first;
                source_->read(first, std::min(end_, first + kBlockEmployees), filler_);
                if (!handOver(block)) break;
            }
        } catch (...) {
            block.failure = std::current_exception();
            handOver(block);
        }
        source_->finish();
        {
            const std::lock_guard<std::mutex> hold(lock_);
            ended_ = true;
        }
        handed_.notify_all();
    }

    // Hands a block over and clears it for the next; false when stopping.
    bool handOver(AheadBlock& block) {
        std::unique_lock<std::mutex> hold(lock_);
        taken_.wait(hold, [this] { return stopping_ || blocks_.size() < kBlocksAhead; });
        if (stopping_) return false;
        blocks_.push_back(std::move(block));
        block = AheadBlock();
        if (!spare_.empty()) {
            block = std::move(spare_.back());
            spare_.pop_back();
        }
        hold.unlock();
        handed_.notify_one();
        block.ends.clear();
        block.rows.clear();
        block.newConcepts.clear();
        block.failure = nullptr;
        return true;
    }

    std::unique_ptr<Source> source_;
    std::size_t from_;
    std::size_t end_;
    std::size_t index_;
    std::size_t count_;

    alignas(64) Filler filler_;

    alignas(64) std::mutex lock_;
    std::condition_variable handed_;  // a block was handed over, or the thread ended
    std::condition_variable taken_;   // a block was taken, or the reading stops
    std::deque<AheadBlock> blocks_;
    std::vector<AheadBlock> spare_;  // blocks used, kept for their memory
    bool ended_ = false;
    bool stopping_ = false;

    alignas(64) std::thread thread_;
};

// ---- the run's side ---------------------------------------------------------------

RowsAhead::RowsAhead(std::vector<std::unique_ptr<Source>> sources, std::size_t from,
                     std::size_t end)
    : from_(from), next_(from), held_(std::make_unique<AheadBlock>()),
      conceptIds_(sources.size(), std::vector<std::uint32_t>{0}) {
    for (std::size_t i = 0; i < sources.size(); ++i)
        workers_.push_back(
            std::make_unique<Worker>(std::move(sources[i]), from, end, i, conceptIds_.size()));
    for (const auto& worker : workers_) worker->run();
}

RowsAhead::~RowsAhead() = default;

bool RowsAhead::take(std::size_t place, GroupingTable& codes, EmployeeAmounts& out) {
    if (workers_.empty() || place < next_) return false;
    const std::size_t number = (place - from_) / kBlockEmployees;
    while (!holding_ || heldNumber_ < number) {
        // Blocks are taken in order, even those of employees passed by:
        // each thread's new concepts are numbered as they come.
        if (holding_ && held_->failure) break;
        const std::size_t worker = nextNumber_ % workers_.size();
        if (!workers_[worker]->receive(*held_, holding_)) {
            holding_ = false;
            return false;
        }
        holding_ = true;
        heldNumber_ = nextNumber_++;
        for (const std::string& text : held_->newConcepts)
            conceptIds_[worker].push_back(codes.codeId(text));
    }
    const std::size_t i = place - held_->first;
    if (heldNumber_ != number || i >= held_->ends.size()) {
        failure_ = held_->failure;  // the reading stopped before it
        return false;
    }
    const std::vector<std::uint32_t>& ids = conceptIds_[heldNumber_ % workers_.size()];
    const std::uint32_t begin = i == 0 ? 0 : held_->ends[i - 1];
    for (std::uint32_t r = begin; r < held_->ends[i]; ++r) {
        const Row& row = held_->rows[r];
        AmountRow kept;
        kept.day = row.day;
        kept.conceptId = ids[row.conceptNo];
        kept.amount = row.amount;
        kept.order = row.order;
        out.add(kept);
    }
    next_ = place + 1;
    return true;
}

}  // namespace kolt3::host
