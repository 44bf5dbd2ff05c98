// What the benchmarks' whole runs share: a database host made ready for
// one web-mode run of concept RF01 from July 2025 to June 2026, as the
// command makes it, with the trace written to bench.trace in a folder.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/dates.h"
#include "context/run_globals.h"
#include "host/engine/database_host.h"
#include "host/files/trace_file.h"

namespace kolt3::bench {

// Loads the concept and the system values, sets the globals of the run and
// opens the trace file the host writes to (close it when the run is done).
inline std::unique_ptr<files::TraceFile> prepareWebRun(host::DatabaseHost& db,
                                                       const std::filesystem::path& dir) {
    db.loadConcept("RF01");
    db.loadSystemValues();
    std::unique_ptr<files::TraceFile> trace;
    if (const std::string error = files::TraceFile::open((dir / "bench.trace").string(), trace);
        !error.empty())
        throw std::runtime_error("bench.trace: " + error);
    db.setTraceSink(trace.get());
    setRunGlobals(db.globals(), {true, isoToDay("2025-07-01"), isoToDay("2026-06-30"), "2026",
                                 "BENCH", dir.string() + "/"});
    return trace;
}

}  // namespace kolt3::bench
