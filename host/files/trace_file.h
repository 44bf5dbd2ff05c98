// The trace file: opened for appending, one record a line in UTF-8,
// trailing blanks removed, ended by a line feed. Lines are buffered and
// written in blocks; flush() writes what is pending (before a prompt, and
// when the file is closed or goes away).
#pragma once

#include <cstdint>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/files/trace_digest.h"
#include "host/trace_sink.h"

namespace kolt3::files {

class TraceFile final : public host::TraceSink {
public:
    // Opens (or makes) the file for appending into file. Returns the
    // system's message when it cannot (file is then null), empty on success.
    [[nodiscard]] static std::string open(const std::string& path,
                                          std::unique_ptr<TraceFile>& file);
    ~TraceFile() override;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    [[nodiscard]] std::string appendLine(std::string_view cp1252Line) override;
    // Writes the pending lines. Returns the system's message when they could
    // not be written (they are then lost), empty on success.
    [[nodiscard]] std::string flush() override;
    // Flushes and closes the file. Returns the system's message when the
    // last writes could not be completed, empty on success.
    [[nodiscard]] std::string close();

    const std::string& path() const { return path_; }

    // Since the file was opened: the lines and bytes taken (written or
    // pending; those lost to a failed write not counted), and the lines
    // lost. A record holding a line feed counts as the lines it makes.
    long lines() const { return lines_; }
    std::int64_t bytes() const { return bytes_; }
    long linesLost() const override { return lost_; }

    // The digest (TraceDigest) of the bytes that reached the file since it
    // was opened, when they make the span of spanBytes that path holds now:
    // path still names the file opened, and it grew by those bytes alone
    // (no other writer added to it). Nothing otherwise: the span is then
    // read back.
    std::optional<std::string> digestOfSpan(const std::string& path, std::int64_t spanBytes) const;

private:
    TraceFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    DigestThread& digest();  // made with the first block written

    int fd_;
    std::string path_;
    std::string pending_;
    long pendingLines_ = 0;
    long lines_ = 0;
    std::int64_t bytes_ = 0;
    long lost_ = 0;
    bool tried_ = false;                               // a line has been written
    std::unique_ptr<DigestThread> digest_;             // of the bytes that reached the file
    std::int64_t reached_ = 0;                         // the bytes that reached the file
    std::optional<std::pair<dev_t, ino_t>> identity_;  // of the file opened
};

}  // namespace kolt3::files
