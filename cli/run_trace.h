// The part of a trace file that one run appended: its size and its
// digest. The trace file is appended to by every run and may
// be rotated or removed, so a reader checks that the bytes are still the
// run's before it uses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kolt3::cli {

// The size of a file; nothing when it does not exist or cannot be read.
std::optional<std::int64_t> fileSize(const std::string& path);

// Hands the bytes [start, end) of a file to piece a block of kSpanBlock
// bytes at a time (the last may be shorter): a traced run's part of the
// file can be larger than the memory of the machine. False when the file is
// shorter or cannot be read.
inline constexpr std::size_t kSpanBlock = std::size_t{1} << 20;
bool readSpan(const std::string& path, std::int64_t start, std::int64_t end,
              const std::function<void(std::string_view)>& piece);

// The digest ("w" and 16 hex digits, 64 bits taken eight bytes at a time)
// of the bytes [start, end) of a file; nothing when the file is shorter or
// cannot be read. spanHasDigest also checks the byte-wise FNV-1a digests
// (16 hex digits) of runs recorded before.
std::optional<std::string> spanDigest(const std::string& path, std::int64_t start,
                                      std::int64_t end);

// Whether the bytes [start, end) of a file still have the digest, in
// either form; read a block at a time.
bool spanHasDigest(const std::string& path, std::int64_t start, std::int64_t end,
                   const std::string& digest);

}  // namespace kolt3::cli
