// The run's history: a recorder put between the policy and the database
// host, and the rows it leaves in the database, written in the run's own
// transaction just before its commit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "host/engine/database_host.h"
#include "host/history/run_history.h"
#include "host/history/run_recorder.h"
#include "host/runtime.h"

namespace kolt3::cli {

class RunHistoryHook {
public:
    // tracePath: the run's trace file, already opened for appending, and
    // where its writer stands; store: the history of the host's database,
    // on the host's connection.
    RunHistoryHook(host::DatabaseHost& db, host::RunHistoryStore& store, host::Runtime& runtime,
                   std::string tracePath, host::TracePositionSource tracePosition = {});

    // What the policy is bound to in place of the host's own.
    host::DataLibrary& data() { return recorder_.data(); }
    host::Runtime& runtime() { return recorder_.runtime(); }

    // Records the run with its exit code; call it after the trace file is
    // closed and before the commit. Returns the run's id.
    std::int64_t record(int exitCode);
    std::int64_t recordedId() const { return id_; }

    // The digest of the run's part of the trace (start and end offsets)
    // as its writer took it, when it can vouch for the span; without one,
    // or when it gives nothing, the span is read back from the file.
    using WrittenDigest =
        std::function<std::optional<std::string>(std::int64_t start, std::int64_t end)>;
    void setWrittenDigest(WrittenDigest digest) { writtenDigest_ = std::move(digest); }

private:
    host::DatabaseHost& db_;
    host::RunHistoryStore& store_;
    host::RunRecorder recorder_;
    std::string tracePath_;
    std::optional<std::int64_t> traceStart_;
    WrittenDigest writtenDigest_;
    std::string started_;
    std::int64_t id_ = 0;
};

// The local time now as "YYYY-MM-DD HH:MM:SS".
std::string localTimestamp();

}  // namespace kolt3::cli
