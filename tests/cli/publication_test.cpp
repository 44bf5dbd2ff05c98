// When a run's outputs take their names: only after the database commit,
// so that a run that saved nothing (a refused commit, a kill, a stop
// request) never leaves a new listing, page, index or PDF, nor prints; and
// what a run says when its summary has nowhere to go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The demo company's run of the period as user ANA, with the given options.
std::vector<std::string> demoRun(std::vector<std::string> extra) {
    std::vector<std::string> args{"run",        "--db",      "demo.db",
                                  "--concept",  "RF01",      "--from",
                                  "2025-07-01", "--to",      "2026-06-30",
                                  "--user",     "ANA",       "--pathbase",
                                  ".",          "--company", "COMERCIAL ANDINA"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Hidden names the command left in the folder (its temporaries).
std::set<std::string> hidden(const Workspace& w) {
    std::set<std::string> names;
    for (const std::string& name : w.files()) {
        if (name.starts_with(".")) names.insert(name);
    }
    return names;
}

// The demo company, a scratch folder for the preview's pages and no printer
// service, so that nothing is printed for real.
class Publication : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(w.run({"demo", "demo.db"}).exitCode, 0);
        fs::create_directory(w.path("scratch"));
        ::setenv("TMPDIR", w.path("scratch").c_str(), 1);
        ::setenv("CUPS_SERVER", w.path("no-cups.sock").c_str(), 1);
        before = Db(w.path("demo.db")).dump();
    }
    void TearDown() override {
        ::unsetenv("TMPDIR");
        ::unsetenv("CUPS_SERVER");
    }
    // The runs in the history (which the first saved run creates).
    long runs() {
        const Db db(w.path("demo.db"));
        if (db.count("SELECT count(*) FROM sqlite_master WHERE name = 'KOLT3_RUN'") == 0) return 0;
        return db.count("SELECT count(*) FROM KOLT3_RUN");
    }
    void forgetRuns() {
        if (runs() > 0)
            Db(w.path("demo.db")).exec("DELETE FROM KOLT3_RUN_EMPLOYEE; DELETE FROM KOLT3_RUN");
    }

    Workspace w{"kolt3_publication"};
    std::vector<std::string> before;
};

struct Destination {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> outputs;  // the files a saved run writes
};

const Destination kDestinations[] = {
    {"web listing", {"--web"}, {"KOLT3ANA.txt"}},
    {"Archivo", {"--destination", "Archivo", "--tmpfile", "lista"}, {"lista.syt"}},
    {"MetaFile",
     {"--destination", "MetaFile", "--tmpfile", "lista"},
     {"lista.wsy", "lista001.wmf"}},
    {"Disco", {"--destination", "Disco", "--tmpfile", "lista.pdf", "--print"}, {"lista.pdf"}},
    // The printer's job: a refused one keeps lista.pdf.
    {"a print job", {"--destination", "Pantalla", "--tmpfile", "lista", "--print"}, {"lista.pdf"}},
};

// A reader holding the file makes the final commit give up: the earlier
// files stay as they were, no new one appears, nothing is printed, and the
// trace and standard error say so.
TEST_F(Publication, ARunWhoseCommitFailsPublishesNothingAndPrintsNothing) {
    for (const Destination& d : kDestinations) {
        SCOPED_TRACE(d.what);
        for (const std::string& name : d.outputs) writeFile(w.path(name), "anterior");
        fs::remove(w.path("KOLT3ANA.trace"));
        const std::set<std::string> files = w.files();
        Outcome o;
        {
            Db reader(w.path("demo.db"));
            reader.exec("BEGIN");
            reader.rows("SELECT count(*) FROM EMP");
            // The commit waits a second for the reader, not the default minute.
            std::vector<std::string> options = d.options;
            options.insert(options.end(), {"--wait", "1"});
            o = w.run(demoRun(options));
            reader.exec("COMMIT");
        }
        EXPECT_EQ(o.exitCode, 4) << o.err;
        EXPECT_TRUE(contains(o.out, "actualizados: 0 (no se guardó nada de la corrida)")) << o.out;
        EXPECT_TRUE(contains(o.err, "los archivos de la corrida no se publicaron")) << o.err;
        for (const std::string& name : d.outputs) {
            EXPECT_EQ(readOutput(w.path(name)), "anterior") << name;
            EXPECT_TRUE(contains(o.err, name)) << o.err;
        }
        std::set<std::string> expected = files;
        expected.insert("KOLT3ANA.trace");
        EXPECT_EQ(w.files(), expected);
        EXPECT_TRUE(fs::is_empty(w.path("scratch")));
        const std::string trace = readOutput(w.path("KOLT3ANA.trace"));
        EXPECT_TRUE(
            contains(trace,
                     " los archivos de la corrida no se publicaron (no se guardó la corrida"))
            << trace;
        EXPECT_FALSE(contains(trace, "Impresion no realizada")) << trace;
        EXPECT_EQ(Db(w.path("demo.db")).dump(), before);
        EXPECT_EQ(runs(), 0);
        for (const std::string& name : d.outputs) fs::remove(w.path(name));
    }
}

// Killed the moment its output appears, a run has already saved its
// records: the output is never that of a run whose records were lost.
// With a rollback journal and with a write-ahead log.
TEST_F(Publication, AKillTheMomentAnOutputAppearsFindsTheRunSaved) {
    for (const char* journal : {"DELETE", "WAL"}) {
        Db(w.path("demo.db")).rows(std::string("PRAGMA journal_mode = ") + journal);
        for (const Destination& d : kDestinations) {
            if (d.outputs.size() != 1 || std::string(d.what) == "a print job") continue;
            SCOPED_TRACE(std::string(journal) + ", " + d.what);
            forgetRuns();
            fs::remove(w.path(d.outputs[0]));
            const bool seen = w.killWhenFileAppears(demoRun(d.options), d.outputs[0]);
            ASSERT_TRUE(seen) << "the output never appeared";
            EXPECT_EQ(runs(), 1) << "the output appeared before the run was saved";
            EXPECT_NE(Db(w.path("demo.db")).dump(), before);
        }
    }
    EXPECT_EQ(Db(w.path("demo.db")).value("PRAGMA journal_mode"), "wal");
}

// ---- stop requests ----------------------------------------------------------

// The run with its trace into a pipe that the test stops reading, so the
// run waits there: after the last employee (the trace is written when it
// closes, before the commit) and, in an interactive run, after the report
// was built. The signal comes while it waits.
struct StoppedRun {
    Outcome outcome;
    bool signalled = false;  // the command ended by a signal, not an exit
};

StoppedRun stopWhileTheTraceWaits(const Workspace& w, const std::vector<std::string>& args,
                                  int signal, bool onTerminal) {
    StoppedRun result;
    const std::string fifo = w.path("run.trace").string();
    if (::mkfifo(fifo.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0) throw std::runtime_error("cannot open the trace pipe");
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
    const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
    std::vector<std::string> withTrace = args;
    withTrace.insert(withTrace.end(), {"--trace", "run.trace"});
    const CommandLine command(withTrace);
    const std::string dir = w.path("").string();
    const std::string outPath = w.path("out.txt").string();
    int master = -1;
    pid_t pid = -1;
    if (onTerminal) {
        winsize size{};
        size.ws_col = 120;
        size.ws_row = 40;
        pid = ::forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            command.exec();
        }
    } else {
        pid = ::fork();
        if (pid == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (::chdir(dir.c_str()) != 0 || in < 0 || out < 0) ::_exit(126);
            ::dup2(in, STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            command.exec();
        }
    }
    if (pid < 0) throw std::runtime_error("fork failed");
    char buffer[4096];
    const auto drainTerminal = [&] {
        if (master < 0) return;
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return;
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) return;
            result.outcome.out.append(buffer, static_cast<std::size_t>(n));
        }
    };
    // The pipe full: the run waits on its trace (the system says where it
    // sleeps; else the pipe stops filling).
    int status = 0;
    bool exited = false;
    const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
    int last = -1;
    int still = 0;
    for (int i = 0; i < 2000; ++i) {
        drainTerminal();
        int queued = 0;
        ::ioctl(reader, FIONREAD, &queued);
        still = queued > 0 && queued == last ? still + 1 : 0;
        last = queued;
        if (queued >= capacity || still >= 40 || contains(readOutput(wchan), "pipe_write")) break;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!exited) {
        ::kill(pid, signal);
        // The rest of the trace is read until the run has ended.
        for (;;) {
            drainTerminal();
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0) continue;
            if (::waitpid(pid, &status, WNOHANG) == pid) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        drainTerminal();
    }
    ::close(reader);
    if (master >= 0) ::close(master);
    result.signalled = WIFSIGNALED(status);
    result.outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!onTerminal) result.outcome.out = readOutput(outPath);
    fs::remove(outPath);
    fs::remove(fifo);
    return result;
}

TEST_F(Publication, SigtermAndSighupStopTheRunBeforeItsCommitSavingNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        bool onTerminal;
        int signal;
        const char* reason;
        std::vector<std::string> outputs;
    };
    const Case cases[] = {
        {"web, SIGTERM", {"--web"}, false, SIGTERM, "SIGTERM", {"KOLT3ANA.txt"}},
        {"web, SIGHUP", {"--web"}, false, SIGHUP, "SIGHUP", {"KOLT3ANA.txt"}},
        {"web on a terminal, SIGTERM", {"--web"}, true, SIGTERM, "SIGTERM", {"KOLT3ANA.txt"}},
        {"interactive on a terminal with --yes, SIGTERM",
         {"--destination", "Archivo", "--tmpfile", "lista", "--yes"},
         true,
         SIGTERM,
         "SIGTERM",
         {"lista.syt"}},
        {"interactive on a terminal with --yes, SIGHUP",
         {"--destination", "MetaFile", "--tmpfile", "lista", "--yes"},
         true,
         SIGHUP,
         "SIGHUP",
         {"lista.wsy", "lista001.wmf"}},
        {"interactive without a terminal, SIGTERM",
         {"--destination", "Disco", "--tmpfile", "lista.pdf", "--print"},
         false,
         SIGTERM,
         "SIGTERM",
         {"lista.pdf"}},
    };
    const std::set<std::string> files = w.files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StoppedRun r = stopWhileTheTraceWaits(w, demoRun(c.options), c.signal, c.onTerminal);
        EXPECT_EQ(w.files(), files) << "a file was left behind";
        EXPECT_FALSE(r.signalled) << "the command was killed by the signal";
        EXPECT_EQ(r.outcome.exitCode, 1) << r.outcome.out;
        EXPECT_TRUE(contains(r.outcome.out, c.reason)) << r.outcome.out;
        EXPECT_TRUE(contains(r.outcome.out, "no se guardó ningún cambio")) << r.outcome.out;
        for (const std::string& name : c.outputs) EXPECT_FALSE(fs::exists(w.path(name))) << name;
        EXPECT_EQ(hidden(w), std::set<std::string>{});
        EXPECT_TRUE(fs::is_empty(w.path("scratch")));
        EXPECT_EQ(Db(w.path("demo.db")).dump(), before);
        EXPECT_EQ(runs(), 0);
    }
}

// Once the commit has started a stop request no longer stops the run: the
// run waits for a reader to let the file go, is asked to stop meanwhile,
// and finishes saving, saying so.
TEST_F(Publication, AStopRequestDuringTheCommitLetsTheRunFinishSaving) {
    Outcome o;
    {
        Db reader(w.path("demo.db"));
        reader.exec("BEGIN");
        reader.rows("SELECT count(*) FROM EMP");
        const CommandLine command(demoRun({"--web"}));
        const std::string dir = w.path("").string();
        const std::string outPath = w.path("out.txt").string();
        const std::string errPath = w.path("err.txt").string();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (::chdir(dir.c_str()) != 0 || in < 0 || out < 0 || err < 0) ::_exit(126);
            ::dup2(in, STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            command.exec();
        }
        // The run sleeps between its tries at the commit (where the system
        // does not say where it sleeps: its trace, closed before the commit,
        // has stopped growing).
        const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
        bool waiting = false;
        std::uintmax_t last = 0;
        int still = 0;
        for (int i = 0; i < 800 && !waiting; ++i) {
            std::error_code ec;
            const std::uintmax_t size = fs::file_size(w.path("KOLT3ANA.trace"), ec);
            still = !ec && size > 0 && size == last ? still + 1 : 0;
            last = ec ? 0 : size;
            waiting = contains(readOutput(wchan), "nanosleep") || still >= 100;
            if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(pid, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        reader.exec("COMMIT");
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(waiting) << "the run never waited at its commit";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        o.exitCode = WEXITSTATUS(status);
        o.out = readOutput(outPath);
        o.err = readOutput(errPath);
    }
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(contains(o.err, "kolt3: la señal SIGTERM llegó con la corrida ya guardándose; se "
                                "terminó de guardar"))
        << o.err;
    EXPECT_EQ(runs(), 1);
    EXPECT_TRUE(fs::exists(w.path("KOLT3ANA.txt")));
    EXPECT_EQ(hidden(w), std::set<std::string>{});
}

// ---- the summary ------------------------------------------------------------

// Standard output that takes nothing: a pipe whose reader is gone, a full
// device, or none at all. The run is saved, says on standard error that its
// summary was lost, and exits with its own code.
TEST_F(Publication, ASummaryThatCannotBeWrittenIsSaidAndTheExitCodeIsTheRuns) {
    enum class Output { ClosedPipe, FullDevice, Closed };
    const std::map<Output, const char*> what = {{Output::ClosedPipe, "a pipe without a reader"},
                                                {Output::FullDevice, "/dev/full"},
                                                {Output::Closed, "closed"}};
    for (const auto& [output, name] : what) {
        SCOPED_TRACE(name);
        forgetRuns();
        fs::remove(w.path("KOLT3ANA.txt"));
        const CommandLine command(demoRun({"--web"}));
        const std::string dir = w.path("").string();
        const std::string errPath = w.path("err.txt").string();
        int pipeEnds[2] = {-1, -1};
        if (output == Output::ClosedPipe) {
            ASSERT_EQ(::pipe(pipeEnds), 0);
            ::close(pipeEnds[0]);
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (::chdir(dir.c_str()) != 0 || in < 0 || err < 0) ::_exit(126);
            ::dup2(in, STDIN_FILENO);
            ::dup2(err, STDERR_FILENO);
            if (output == Output::ClosedPipe) ::dup2(pipeEnds[1], STDOUT_FILENO);
            if (output == Output::FullDevice) {
                const int full = ::open("/dev/full", O_WRONLY);
                if (full < 0) ::_exit(126);
                ::dup2(full, STDOUT_FILENO);
            }
            if (output == Output::Closed) ::close(STDOUT_FILENO);
            command.exec();
        }
        if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string err = readOutput(errPath);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << err;
        EXPECT_EQ(WEXITSTATUS(status), 0) << err;
        EXPECT_TRUE(
            contains(err,
                     "kolt3: no se pudo escribir el resumen de la corrida en la salida estándar"))
            << err;
        EXPECT_EQ(runs(), 1);
        EXPECT_TRUE(fs::exists(w.path("KOLT3ANA.txt")));
        // Nothing of the summary went into a file the run opened.
        EXPECT_FALSE(contains(readOutput(w.path("KOLT3ANA.trace")), "Empleados seleccionados"));
    }
}

}  // namespace
}  // namespace kolt3::cli
