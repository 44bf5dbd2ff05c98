// Speed of a whole web-mode run of the demo company on the reference
// database, with the trace off and with every employee traced; the peak
// memory of the process is reported as a counter.
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "bench/web_run.h"
#include "cli/demo/writer.h"
#include "host/console/console_runtime.h"
#include "host/files/trace_file.h"
#include "host/sqlite/admin.h"
#include "host/sqlite/database.h"
#include "host/sqlite/schema.h"
#include "host/sqlite/sqlite_host.h"
#include "policy/run_flow.h"

namespace {

namespace fs = std::filesystem;

const fs::path& demoDatabase() {
    // The static is initialised on the first call only, so both benchmarks share one database
    // file. The process id in the folder name keeps simultaneous processes apart.
    static const fs::path path = [] {
        const fs::path dir =
            fs::temp_directory_path() / ("kolt3-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const fs::path file = dir / "demo.db";
        kolt3::sqlite::Database db =
            kolt3::sqlite::Database::open(file.string(),
                                          kolt3::sqlite::Database::Mode::CreateIfMissing);
        kolt3::sqlite::createSchema(db.get());
        kolt3::cli::demo::createDemoCompany(db.get());
        kolt3::sqlite::SqliteHost::open(file.string());  // makes the host's indexes once
        return file;
    }();
    return path;
}

void runDemo(benchmark::State& state, bool traced) {
    const fs::path file = demoDatabase();
    const fs::path dir = file.parent_path();
    {
        // The value is written for the untraced case too, since the file is shared and would
        // otherwise keep the other benchmark's setting. The block closes this connection before
        // the timed loop opens its own.
        kolt3::sqlite::Database db =
            kolt3::sqlite::Database::open(file.string(), kolt3::sqlite::Database::Mode::Existing);
        kolt3::sqlite::setParam(db.get(), "RF01", "RetDebug", traced ? "1" : "0");
    }
    long employees = 0;
    for (auto _ : state) {
        auto db = kolt3::sqlite::SqliteHost::open(file.string());
        auto trace = kolt3::bench::prepareWebRun(*db, dir);
        kolt3::console::ConsoleRuntime runtime(*db, kolt3::console::ConsoleSettings{});
        // One database host fills two of the roles and one runtime the other two, so both must
        // outlive the run.
        kolt3::host::Host host{runtime, *db, *db, runtime};
        db->beginRun();
        kolt3::runKolt3(host);
        db->rollbackRun();  // every iteration starts from the same database
        // The count comes from the host object, not from the tables, so it can be read after the
        // rollback.
        employees = db->empRowsFetched();
        static_cast<void>(trace->close());
        // Removed once closed, so the next iteration does not find the old trace; this is part of
        // the measured time.
        fs::remove(dir / "bench.trace");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["employees"] = static_cast<double>(employees);
    // The library multiplies this value by the iterations and divides by the measured time: 15
    // employees over 10 iterations in 3 seconds give 50 a second.
    state.counters["employees/s"] =
        benchmark::Counter(static_cast<double>(employees),
                           benchmark::Counter::kIsIterationInvariantRate);
    // On Linux ru_maxrss is in KiB. It is the peak of the whole process, so a later benchmark also
    // reports what an earlier one reached.
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_DemoRunUntraced(benchmark::State& state) { runDemo(state, false); }
void BM_DemoRunTraced(benchmark::State& state) { runDemo(state, true); }

BENCHMARK(BM_DemoRunUntraced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRunTraced)->Unit(benchmark::kMillisecond);

}  // namespace
