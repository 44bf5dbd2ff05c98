#include "host/files/trace_digest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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
    length_ += bytes.size();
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

}  // namespace kolt3::files
