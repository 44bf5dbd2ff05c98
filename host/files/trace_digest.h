// The digest of a run's part of its trace file: 64 bits taken eight bytes
// at a time (a traced run's part is a gigabyte at 100,000 employees),
// written "w" and 16 hex digits. The run's writer takes it as its bytes
// reach the file and a reader takes it again from the file; both hand it
// the bytes in pieces of any length.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kolt3::files {

// What starts the text of this digest (older runs have a byte-wise one).
inline constexpr std::string_view kWordDigestMark = "w";

class TraceDigest {
public:
    void add(std::string_view bytes);
    // "w" and 16 hex digits of the bytes added so far.
    std::string text() const;

private:
    void addWord(const char* bytes);

    std::uint64_t hash_ = 14695981039346656037ull;
    std::uint64_t length_ = 0;
    char carry_[8] = {};  // the start of a word the next piece completes
    std::size_t carried_ = 0;
};

// A TraceDigest taken on a thread of its own: the blocks handed to it are
// added in order while the writer goes on, and the digest waits for them.
class DigestThread {
public:
    DigestThread();
    ~DigestThread();
    DigestThread(const DigestThread&) = delete;
    DigestThread& operator=(const DigestThread&) = delete;

    // Takes the block and gives back an empty text, with room, for the next.
    [[nodiscard]] std::string add(std::string block);
    // The digest of all the blocks added.
    std::string text();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> blocks_;  // to add, in order
    std::vector<std::string> spare_;  // added, for the writer to fill again
    bool busy_ = false;               // a block is being added
    bool stop_ = false;
    TraceDigest digest_;
    std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace kolt3::files
