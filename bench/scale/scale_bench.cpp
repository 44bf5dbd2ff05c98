// The scale benchmark: whole web-mode runs of companies of any size, with
// the lower bound measured in the same process: one ordered scan that reads
// every history row the run needs. It prints its figures; it asserts
// nothing. scripts/bench.sh runs the whole matrix.
//
//   kolt3_scale make --employees N FILE    a company as another program leaves it
//   kolt3_scale load FILE URL              the same rows into a PostgreSQL database
//   kolt3_scale run  --db FILE|URL [--trace]  one run and its scan, one line of figures
//   kolt3_scale scan --db FILE|URL         the scan alone: "SECONDS ROWS" over the days a
//                                          run reads (found by a run that is rolled back)
#include <unistd.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench/scale/company.h"
#include "bench/scale/scan.h"
#include "bench/web_run.h"
#include "cli/database_url.h"
#include "host/console/console_runtime.h"
#include "host/files/trace_file.h"
#include "host/host.h"
#include "host/postgres/admin.h"
#include "host/postgres/connection.h"
#include "host/postgres/schema.h"
#include "host/sqlite/admin.h"
#include "host/sqlite/database.h"
#include "host/sqlite/sqlite_host.h"
#include "policy/run_flow.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Linux gives ru_maxrss in KiB. It is the highest value since the process began, so it covers the
// index making and the scans as well as the run.
double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// What one measured run yields: employee rows fetched, statements issued, seconds for the run, and
// the scan it is compared with.
struct Figures {
    long employees = 0;
    long statements = 0;
    double run = 0.0;
    kolt3::bench::ScanResult scan;
};

// Stores the trace switch in the database itself, where it stays after the program ends, through a
// connection of its own that is closed on return.
void setTraceParam(const std::string& db, bool traced) {
    const char* value = traced ? "1" : "0";
    if (kolt3::cli::isServerUrl(db)) {
        auto c = kolt3::postgres::Connection::open(db);
        kolt3::postgres::setParam(c, "RF01", "RetDebug", value);
        return;
    }
    auto file = kolt3::sqlite::Database::open(db, kolt3::sqlite::Database::Mode::Existing);
    kolt3::sqlite::setParam(file.get(), "RF01", "RetDebug", value);
}

kolt3::bench::ScanResult scan(const std::string& db, std::optional<kolt3::host::DayRange> days) {
    return kolt3::cli::isServerUrl(db) ? kolt3::bench::scanPostgres(db, days)
                                       : kolt3::bench::scanSqlite(db, days);
}

Figures runOnce(const std::string& path, bool traced, const fs::path& dir) {
    setTraceParam(path, traced);
    {
        const auto t = Clock::now();
        auto backend = kolt3::cli::openBackend(path);
        auto* first = &backend->openHost(nullptr);  // makes the lookup indexes once
        for (const auto& note : first->notes())
            std::cerr << "  " << note << " (" << seconds(t) << " s)\n";
    }
    scan(path, std::nullopt);  // warms the caches for both

    Figures f;
    const auto t = Clock::now();
    auto backend = kolt3::cli::openBackend(path);
    auto* db = &backend->openHost(nullptr);
    auto trace = kolt3::bench::prepareWebRun(*db, dir);
    db->globals().SYF_CNFOPCION = "kolt3 bench";
    kolt3::console::ConsoleRuntime runtime(*db, kolt3::console::ConsoleSettings{});
    kolt3::host::Host host{runtime, *db, *db, runtime};
    db->beginRun();
    kolt3::runKolt3(host);
    db->commitRun();
    static_cast<void>(trace->close());
    f.run = seconds(t);
    f.employees = db->empRowsFetched();
    f.statements = db->statementsRun();
    f.scan = scan(path, db->historyDays());
    return f;
}

// The days a run of the company reads from its history: a whole run, rolled
// back, then the ordered scan over those days.
kolt3::bench::ScanResult scanOnly(const std::string& path, const fs::path& dir) {
    std::optional<kolt3::host::DayRange> days;
    {
        auto backend = kolt3::cli::openBackend(path);
        auto* db = &backend->openHost(nullptr);
        auto trace = kolt3::bench::prepareWebRun(*db, dir);
        kolt3::console::ConsoleRuntime runtime(*db, kolt3::console::ConsoleSettings{});
        kolt3::host::Host host{runtime, *db, *db, runtime};
        db->beginRun();
        kolt3::runKolt3(host);
        db->rollbackRun();
        static_cast<void>(trace->close());
        days = db->historyDays();
    }
    scan(path, days);  // warms the caches
    return scan(path, days);
}

int usage() {
    std::cerr << "uso: kolt3_scale make --employees N FILE | load FILE URL | run --db FILE|URL "
                 "[--trace] [--label TEXT]"
                 " | scan --db FILE|URL\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    try {
        if (args[0] == "make" && args.size() == 4 && args[1] == "--employees") {
            const auto t = Clock::now();
            kolt3::bench::writeCompany(args[3], std::stoi(args[2]));
            std::cerr << "company of " << args[2] << " employees in " << args[3] << " ("
                      << seconds(t) << " s)\n";
            return 0;
        }
        if (args[0] == "load" && args.size() == 3) {
            const auto t = Clock::now();
            auto from =
                kolt3::sqlite::Database::open(args[1], kolt3::sqlite::Database::Mode::Existing);
            auto to = kolt3::postgres::Connection::open(args[2]);
            to.command("DROP SCHEMA public CASCADE; CREATE SCHEMA public");
            kolt3::postgres::createSchema(to,
                                          false);  // the host makes its indexes on its first run
            kolt3::cli::copyToServer(from.get(), to);
            to.command("ANALYZE");
            std::cerr << args[1] << " loaded into " << to.name() << " (" << seconds(t) << " s)\n";
            return 0;
        }
        if (args[0] == "scan" && args.size() == 3 && args[1] == "--db") {
            const fs::path dir =
                fs::temp_directory_path() / ("kolt3-scale-" + std::to_string(::getpid()));
            fs::create_directories(dir);
            const kolt3::bench::ScanResult r = scanOnly(args[2], dir);
            fs::remove_all(dir);
            std::printf("%.3f %ld\n", r.seconds, r.rows);
            return 0;
        }
        if (args[0] == "run") {
            std::string db, label;
            bool traced = false;
            for (std::size_t i = 1; i < args.size(); ++i) {
                if (args[i] == "--db" && i + 1 < args.size()) db = args[++i];
                else if (args[i] == "--label" && i + 1 < args.size()) label = args[++i];
                else if (args[i] == "--trace") traced = true;
                else return usage();
            }
            if (db.empty()) return usage();
            const fs::path dir =
                fs::temp_directory_path() / ("kolt3-scale-" + std::to_string(::getpid()));
            fs::create_directories(dir);
            const Figures f = runOnce(db, traced, dir);
            fs::remove_all(dir);
            const double perSecond = f.run > 0 ? f.employees / f.run : 0.0;
            std::printf("| %s | %ld | %s | %.2f | %.0f | %.1f | %.2f | %ld | %.1f | %.1f |\n",
                        label.empty() ? (kolt3::cli::isServerUrl(db) ? "postgresql" : "sqlite")
                                      : label.c_str(),
                        f.employees, traced ? "on" : "off", f.run, perSecond,
                        f.employees > 0 ? double(f.statements) / f.employees : 0.0, f.scan.seconds,
                        f.scan.rows, f.scan.seconds > 0 ? f.run / f.scan.seconds : 0.0,
                        peakRssMiB());
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "kolt3_scale: " << e.what() << '\n';
        return 1;
    }
    return usage();
}
