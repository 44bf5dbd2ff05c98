#include "cli/run_trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace kolt3::cli {

namespace {

// The digest of a span: 64 bits taken eight bytes at a time (a traced run's
// part of the trace is a gigabyte at 100,000 employees), written "w" and 16
// hex digits. Runs recorded before it have a byte-wise FNV-1a of 16 digits,
// still read.
constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;
constexpr std::uint64_t kWordPrime = 0x9E3779B97F4A7C15ull;
constexpr const char* kWordDigest = "w";

class WordHash {
public:
    // Every call but the last gives a multiple of eight bytes.
    void add(const char* bytes, std::size_t n) {
        std::size_t at = 0;
        for (; at + 8 <= n; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            hash_ = (hash_ ^ word) * kWordPrime;
            hash_ ^= hash_ >> 32;
        }
        for (; at < n; ++at) hash_ = (hash_ ^ static_cast<unsigned char>(bytes[at])) * kWordPrime;
        length_ += n;
    }
    std::uint64_t value() const {
        std::uint64_t h = (hash_ ^ length_) * kWordPrime;
        return h ^ (h >> 29);
    }

private:
    std::uint64_t hash_ = kFnvOffset;
    std::uint64_t length_ = 0;
};

std::string hexDigest(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

std::optional<std::int64_t> fileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    return static_cast<std::int64_t>(size);
}

bool readSpan(const std::string& path, std::int64_t start, std::int64_t end,
              const std::function<void(std::string_view)>& piece) {
    const auto size = fileSize(path);
    if (!size || start < 0 || end < start || *size < end) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(start);
    std::vector<char> block(kSpanBlock);
    for (std::int64_t left = end - start; left > 0;) {
        const auto n = static_cast<std::streamsize>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
        if (!in.read(block.data(), n)) return false;
        piece(std::string_view(block.data(), static_cast<std::size_t>(n)));
        left -= n;
    }
    return true;
}

std::optional<std::string> spanDigest(const std::string& path, std::int64_t start,
                                      std::int64_t end) {
    WordHash hash;
    if (!readSpan(path, start, end,
                  [&hash](std::string_view block) { hash.add(block.data(), block.size()); }))
        return std::nullopt;
    return kWordDigest + hexDigest(hash.value());
}

bool spanHasDigest(const std::string& path, std::int64_t start, std::int64_t end,
                   const std::string& digest) {
    if (digest.starts_with(kWordDigest)) return spanDigest(path, start, end) == digest;
    std::uint64_t hash = kFnvOffset;
    const bool read = readSpan(path, start, end, [&hash](std::string_view block) {
        for (const char c : block) {
            hash ^= static_cast<unsigned char>(c);
            hash *= kFnvPrime;
        }
    });
    return read && hexDigest(hash) == digest;
}

}  // namespace kolt3::cli
