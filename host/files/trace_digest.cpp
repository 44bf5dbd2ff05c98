/*
 * Folds bytes into a 64-bit state eight at a time, and can do so on a second thread. TraceDigest
 * holds back the bytes short of a word until more arrive, so the result depends on the bytes and
 * not on where they were cut. DigestThread hands blocks to its thread through a queue guarded by
 * one mutex, and gives the emptied strings back to the writer for reuse.
 */
#include "host/files/trace_digest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kolt3::files {

namespace {

constexpr std::uint64_t kWordPrime = 0x9E3779B97F4A7C15ull;

}  // namespace

void TraceDigest::addWord(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash_ = (hash_ ^ word) * kWordPrime;
    hash_ ^= hash_ >> 32;
}

void TraceDigest::add(std::string_view bytes) {
    if (bytes.empty()) return;  // an empty piece may have no bytes at all
    length_ += bytes.size();
    // Carried bytes come first: with 3 carried and a piece of 10, 5 complete the word and the
    // other 5 are carried in turn.
    if (carried_ > 0) {
        const std::size_t take = std::min(sizeof carry_ - carried_, bytes.size());
        std::memcpy(carry_ + carried_, bytes.data(), take);
        carried_ += take;
        bytes.remove_prefix(take);
        if (carried_ < sizeof carry_) return;
        addWord(carry_);
        carried_ = 0;
    }
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) addWord(bytes.data() + at);
    carried_ = bytes.size() - at;
    std::memcpy(carry_, bytes.data() + at, carried_);
}

// Changes no member: the tail is mixed into a copy of the hash, so add() can go on afterwards.
std::string TraceDigest::text() const {
    // The last bytes short of a word are taken one at a time.
    std::uint64_t hash = hash_;
    for (std::size_t i = 0; i < carried_; ++i)
        hash = (hash ^ static_cast<unsigned char>(carry_[i])) * kWordPrime;
    std::uint64_t h = (hash ^ length_) * kWordPrime;
    h ^= h >> 29;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return std::string(kWordDigestMark) + text;
}

DigestThread::DigestThread() : thread_([this] { run(); }) {}

// Blocks still queued are added before the join returns, as run() ends only on an empty queue.
DigestThread::~DigestThread() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::string DigestThread::add(std::string block) {
    std::string next;
    {
        const std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(block));
        if (!spare_.empty()) {
            next = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    changed_.notify_all();
    next.clear();
    return next;
}

std::string DigestThread::text() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last block leaves it before it has been added, and busy_
    // covers that time.
    changed_.wait(lock, [this] { return blocks_.empty() && !busy_; });
    return digest_.text();
}

void DigestThread::run() {
    // A few blocks are kept for the writer; it makes new ones past them.
    constexpr std::size_t kSpare = 4;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || !blocks_.empty(); });
        if (blocks_.empty()) return;  // stopped, nothing left
        std::string block = std::move(blocks_.front());
        blocks_.pop_front();
        busy_ = true;
        lock.unlock();
        // Added without the lock, so the writer can queue more blocks meanwhile.
        digest_.add(block);
        lock.lock();
        busy_ = false;
        if (spare_.size() < kSpare) spare_.push_back(std::move(block));
        changed_.notify_all();
    }
}

}  // namespace kolt3::files
