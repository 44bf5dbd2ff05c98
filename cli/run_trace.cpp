/*
 * Measures a file, reads a span of it in blocks, and computes or checks the digest of that span.
 * Both forms of digest are fed through readSpan(), so neither needs the whole span in memory, and
 * a span that cannot be read in full gives no digest and matches none.
 */
#include "cli/run_trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "host/files/trace_digest.h"

namespace kolt3::cli {

namespace {

// The digest of a span is files::TraceDigest. Runs recorded before it
// have a byte-wise FNV-1a of 16 digits, still read.
constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
// Stored digests depend on both constants: with another value they would no longer match.
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// Leading zeros are kept, so 0xab gives "00000000000000ab"; the 17th char is for the terminating
// null.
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
    // An empty span (start equal to end) is accepted: piece is not called and the result is true.
    if (!size || start < 0 || end < start || *size < end) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(start);
    std::vector<char> block(kSpanBlock);
    for (std::int64_t left = end - start; left > 0;) {
        const auto n = static_cast<std::streamsize>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
        // A file cut short during the reading fails here, after earlier blocks went to piece, so a
        // caller must drop what it gathered when the result is false.
        if (!in.read(block.data(), n)) return false;
        piece(std::string_view(block.data(), static_cast<std::size_t>(n)));
        left -= n;
    }
    return true;
}

std::optional<std::string> spanDigest(const std::string& path, std::int64_t start,
                                      std::int64_t end) {
    files::TraceDigest digest;
    if (!readSpan(path, start, end, [&digest](std::string_view block) { digest.add(block); }))
        return std::nullopt;
    return digest.text();
}

bool spanHasDigest(const std::string& path, std::int64_t start, std::int64_t end,
                   const std::string& digest) {
    // The mark at the front tells the two forms apart. An unreadable span gives an empty optional,
    // which equals no string.
    if (digest.starts_with(files::kWordDigestMark)) return spanDigest(path, start, end) == digest;
    std::uint64_t hash = kFnvOffset;
    const bool read = readSpan(path, start, end, [&hash](std::string_view block) {
        for (const char c : block) {
            // Without the cast, a byte from 0x80 up could be sign-extended and change the upper
            // bits of the hash.
            hash ^= static_cast<unsigned char>(c);
            hash *= kFnvPrime;
        }
    });
    return read && hexDigest(hash) == digest;
}

}  // namespace kolt3::cli
