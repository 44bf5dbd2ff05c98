// What a run promises a payroll user: it never reports success for work it
// did not save, it refuses outputs it cannot write before anything
// changes, its filter stays inside the fixed selection, and on a terminal
// it shows how far it has come.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// The golden company: the input of the first golden case (four employees,
// three listed; E002 and E003 are written back).
void goldenCompany(const Workspace& w, const std::string& name) {
    // A failure here leaves this helper only, before the SQL is applied to a database that was not
    // made.
    ASSERT_NO_FATAL_FAILURE(initDatabase(w, name));
    applySqlFile(w.path(name), goldenDir() / "01-first-run" / "input.sql");
}

// A run of the golden period as user ANA, in web mode unless told; the
// path base is "." unless the extra options give one.
std::vector<std::string> runArgs(const std::string& db, std::vector<std::string> extra = {},
                                 bool web = true) {
    // Builds the argument list in a fixed order with the extra options last. The default
    // --pathbase is added only when extra does not hold that exact word, so a test that gives its
    // own does not pass the option twice.
    std::vector<std::string> args{"run",        "--db", db,           "--concept", "RF01", "--from",
                                  "2025-07-01", "--to", "2026-06-30", "--user",    "ANA"};
    if (web) args.push_back("--web");
    if (std::find(extra.begin(), extra.end(), "--pathbase") == extra.end()) {
        args.insert(args.end(), {"--pathbase", "."});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

std::vector<std::string> webRun(const std::string& db, std::vector<std::string> extra = {}) {
    return runArgs(db, std::move(extra));
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A folder where no file can be made, with copies of the given files
// inside: a read-only mount when the test runs as root and may mount,
// otherwise permissions. With `filesWritable`, the files themselves can
// still be written (as root, bind mounts of the originals). Not usable()
// where neither way works.
class ReadOnlyFolder {
public:
    // Sets usable_ only once the folder is locked, and returns early if a mount fails, so a test
    // can ask usable() and skip. The files are copied in while the folder can still be written,
    // and the folder is locked after that. Permissions alone are not enough for root, who is not
    // held back by them, hence the tmpfs.
    ReadOnlyFolder(const fs::path& path, const std::vector<fs::path>& files,
                   bool filesWritable = false)
        : path_(path) {
        fs::create_directories(path_);
        if (::geteuid() == 0) {
            if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=8m") != 0) return;
            // Set at once, so that the destructor unmounts the tmpfs even when the remount below
            // fails.
            mounted_ = true;
            for (const fs::path& f : files) fs::copy_file(f, path_ / f.filename());
            if (::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return;
            usable_ = true;
            if (!filesWritable) return;
            for (const fs::path& f : files) {
                const fs::path target = path_ / f.filename();
                // The bind mount of the original lies over its copy and keeps the write access of
                // the original's file system. Writes then land in the original file, not in the
                // copy, so a test must compare the original afterwards.
                if (::mount(f.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
                    usable_ = false;
                else binds_.push_back(target);
            }
        } else {
            for (const fs::path& f : files) {
                fs::copy_file(f, path_ / f.filename());
                if (!filesWritable) fs::permissions(path_ / f.filename(), fs::perms::owner_read);
            }
            // Must come after the copies, which need write access to the folder. The execute bit
            // stays so that files inside can still be opened by name.
            fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec);
            usable_ = true;
        }
    }
    ~ReadOnlyFolder() {
        // Undone in reverse: the bind mounts sit inside the tmpfs and go first. MNT_DETACH takes a
        // mount away even if something still has a file open in it.
        for (auto it = binds_.rbegin(); it != binds_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
        } else {
            std::error_code ec;
            // Gives write access back so that the folder can be deleted; the error_code form keeps
            // a failure from throwing out of the destructor.
            fs::permissions(path_, fs::perms::owner_all, ec);
        }
    }
    // A copy would unmount the same path a second time.
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool usable() const { return usable_; }

private:
    fs::path path_;
    bool mounted_ = false;
    bool usable_ = false;
    std::vector<fs::path> binds_;
};

// ---- a database that cannot take the run's writes ------------------------

TEST(Trust, ADatabaseThatCannotBeWrittenStopsTheRunBeforeItCalculates) {
    Workspace w;
    goldenCompany(w, "company.db");
    const std::vector<std::string> before = Db(w.path("company.db")).dump();

    struct Case {
        std::string what;
        std::string db;  // as passed to --db
        std::function<bool()> prepare;
    };
    // Holds one folder at a time, filled by prepare() through a captured reference. Declared after
    // the workspace, it is also destroyed before it, so a mount does not outlive the test.
    std::unique_ptr<ReadOnlyFolder> readOnly;
    const Case cases[] = {
        {"a writable database in a folder where its journal cannot be made", "journal/company.db",
         [&] {
             // The last argument, true, keeps the database file itself writable, so the run has to
             // notice that no journal can be made beside it.
             readOnly =
                 std::make_unique<ReadOnlyFolder>(w.path("journal"),
                                                  std::vector<fs::path>{w.path("company.db")},
                                                  true);
             return readOnly->usable();
         }},
        {"a database on a read-only mount (or without write permission)", "ro/company.db",
         [&] {
             readOnly =
                 std::make_unique<ReadOnlyFolder>(w.path("ro"),
                                                  std::vector<fs::path>{w.path("company.db")});
             return readOnly->usable();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.prepare()) {
            // Root without the right to mount: nothing here can be made
            // read-only for it (the host's own test still covers the check).
            std::cout << "[  SKIPPED ] " << c.what << ": no read-only folder can be made here\n";
            continue;
        }
        // Taken after prepare(), which adds the folder and its copy, so that only what the run
        // makes can differ.
        const std::set<std::string> files = w.files();
        const Outcome o = w.run(webRun(c.db));
        EXPECT_EQ(o.exitCode, 3) << o.err;
        EXPECT_TRUE(contains(o.err, c.db) && contains(o.err, "solo lectura")) << o.err;
        EXPECT_EQ(o.out, "");
        // Nothing calculated: no listing, no trace.
        EXPECT_EQ(w.files(), files);
        readOnly.reset();
    }
    // Under root the first case binds this very file into the folder, so the dump would show a
    // write that got through.
    EXPECT_EQ(Db(w.path("company.db")).dump(), before);
}

// ---- writes that fail during the run -------------------------------------

TEST(Trust, AnEmployeeWhoseWriteFailsIsNotUpdatedAtAllAndTheRunExitsFour) {
    struct Case {
        std::string what;
        std::string trigger;
        std::string traceLine;  // what the policy's own log says, if anything
    };
    // Both triggers use RAISE(ABORT), which undoes the one statement and leaves SQLite's
    // transaction open, so the run has to undo the rest of E003 itself. In the second case the
    // refused row goes to EMV, yet the EMP record must stay as it was too.
    const Case cases[] = {
        {"the employee record",
         "CREATE TRIGGER refuse BEFORE UPDATE ON EMP WHEN OLD.EMPLEADO = 'E003' "
         "BEGIN SELECT RAISE(ABORT, 'registro bloqueado'); END",
         ""},
        {"the employee's health variable",
         "CREATE TRIGGER refuse BEFORE INSERT ON EMV WHEN NEW.EMPLEADO = 'E003' "
         "BEGIN SELECT RAISE(ABORT, 'registro bloqueado'); END",
         " en add ERROR Error de escritura EMV 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace w;
        goldenCompany(w, "company.db");
        Db(w.path("company.db")).exec(c.trigger);
        const std::string e003Before =
            Db(w.path("company.db"))
                .rows("SELECT PORC_RET, PROCEDIMTO FROM EMP WHERE EMPLEADO = 'E003'")
                .at(0);
        const Outcome o = w.run(webRun("company.db"));
        EXPECT_EQ(o.exitCode, 4) << o.err;
        EXPECT_TRUE(contains(o.err, "1 empleado no se actualizó") && contains(o.err, "E003") &&
                    contains(o.err, "registro bloqueado"))
            << o.err;
        // Of the two employees the golden run writes back, E003 is refused, which leaves one
        // updated and one write error.
        EXPECT_TRUE(
            contains(o.out,
                     "actualizados: 1 (con cambios: 1), no actualizados por error de escritura: 1"))
            << o.out;
        Db db(w.path("company.db"));
        // E003 keeps its record and gets no variable; E002 is updated.
        EXPECT_EQ(db.rows("SELECT PORC_RET, PROCEDIMTO FROM EMP WHERE EMPLEADO = 'E003'").at(0),
                  e003Before);
        EXPECT_EQ(db.rows("SELECT count(*) FROM EMV WHERE EMPLEADO = 'E003'"),
                  (std::vector<std::string>{"0"}));
        EXPECT_EQ(db.rows("SELECT PORC_RET, PROCEDIMTO FROM EMP WHERE EMPLEADO = 'E002'"),
                  (std::vector<std::string>{"4.79|2"}));
        if (!c.traceLine.empty()) {
            const auto trace = lines(readOutput(w.path("KOLT3ANA.trace")));
            EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                                    [&](const std::string& l) { return l == c.traceLine; }));
        }
    }
}

TEST(Trust, ARunWhoseCommitFailsSaysNothingWasSavedAndExitsFour) {
    Workspace w;
    goldenCompany(w, "company.db");
    const std::vector<std::string> before = Db(w.path("company.db")).dump();
    {
        // A reader holding the file through the run: the final commit waits
        // for it and gives up.
        Db reader(w.path("company.db"));
        // BEGIN alone takes no lock in SQLite; the SELECT after it takes a shared lock that lasts
        // until COMMIT. In rollback-journal mode a writer can work beside such a reader but cannot
        // commit past it.
        reader.exec("BEGIN");
        reader.rows("SELECT count(*) FROM EMP");
        const Outcome o = w.run(webRun("company.db"));
        EXPECT_EQ(o.exitCode, 4) << o.err;
        // The summary must say 0 updated even though the failure comes only at the commit: the
        // count is of what was saved.
        EXPECT_TRUE(contains(o.out, "actualizados: 0 (no se guardó nada de la corrida)")) << o.out;
        EXPECT_TRUE(contains(o.err, "company.db: no se guardó nada de la corrida")) << o.err;
        reader.exec("COMMIT");
    }
    EXPECT_EQ(Db(w.path("company.db")).dump(), before);
}

// ---- outputs checked before anything changes -----------------------------

TEST(Trust, UnusableOutputsAreUsageErrorsThatTouchNeitherTheDatabaseNorTheTrace) {
    struct Case {
        std::string what;
        std::vector<std::string> extra;  // after the web run's options
        std::vector<std::string> named;  // what the message must name
        bool needsReadOnly = false;
        bool web = true;
    };
    // The lengths sit at the limit of 60 and one past it. /KOLT3ANA.txt is 13 characters, so a
    // folder of 47 gives exactly 60 and one of 48 gives 61; 55 characters plus /lista make 61 too.
    const std::string folder47(47, 'p');
    const std::string folder48(48, 'p');
    const std::string tmpfile61 = std::string(55, 't') + "/lista";
    const Case cases[] = {
        {"a trace in a folder that does not exist",
         {"--trace", "no_folder/run.trace"},
         {"--trace", "no_folder/run.trace"}},
        {"a trace that is a folder", {"--trace", "trace_folder"}, {"--trace", "trace_folder"}},
        {"the text file of an interactive run in a folder that does not exist",
         {"--destination", "Archivo", "--tmpfile", "no_folder/lista"},
         {"--tmpfile", "no_folder"},
         false,
         false},
        {"a path base whose listing name would not fit its field",
         {"--pathbase", folder48},
         {"--pathbase", "60", folder48 + "/KOLT3ANA.txt"}},
        {"an interactive file name that would not fit its field",
         {"--destination", "Archivo", "--tmpfile", tmpfile61},
         {"--tmpfile", "60", tmpfile61},
         false,
         false},
        {"a path base that cannot be written", {"--pathbase", "ro"}, {"--pathbase", "ro"}, true},
        {"a trace in a folder that cannot be written",
         {"--trace", "ro/run.trace"},
         {"--trace", "ro/run.trace"},
         true},
    };
    Workspace w;
    goldenCompany(w, "company.db");
    // These folders exist so that the length of the name, or a folder standing where the trace
    // file should go, is the only thing wrong in their cases.
    fs::create_directory(w.path("trace_folder"));
    fs::create_directory(w.path(folder48));
    fs::create_directory(w.path(std::string(55, 't')));
    const ReadOnlyFolder readOnly(w.path("ro"), {});
    const std::vector<std::string> before = Db(w.path("company.db")).dump();
    const std::set<std::string> files = w.files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsReadOnly && !readOnly.usable()) {
            std::cout << "[  SKIPPED ] " << c.what << ": no read-only folder can be made here\n";
            continue;
        }
        const Outcome o = w.run(runArgs("company.db", c.extra, c.web));
        EXPECT_EQ(o.exitCode, 2) << o.err;
        for (const std::string& n : c.named)
            EXPECT_TRUE(contains(o.err, n)) << "should name " << n << ": " << o.err;
        EXPECT_EQ(w.files(), files);
        // The folders a case points at must be empty as well, so a file made just to try for write
        // access may not be left behind.
        EXPECT_TRUE(fs::is_empty(w.path("trace_folder")));
        EXPECT_TRUE(fs::is_empty(w.path(folder48)));
    }
    EXPECT_EQ(Db(w.path("company.db")).dump(), before);

    // A name of exactly the field's width is written in full.
    fs::create_directory(w.path(folder47));
    // Runs on the same database, which the check above has just compared with its first dump; the
    // 60-character name must be accepted.
    const Outcome o = w.run(webRun("company.db", {"--pathbase", folder47}));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(fs::exists(w.path(folder47 + "/KOLT3ANA.txt")));
}

// ---- the filter stays inside the fixed selection -------------------------

TEST(Trust, AFilterWithOrReachesNeitherRetiredEmployeesNorThoseNotToBeSettled) {
    Workspace w;
    goldenCompany(w, "company.db");
    // E005 and E006 are copies of E003, history included, so what keeps them out is the fixed
    // selection: E005 has ESTADO R, and E006 has IND_P_LIQ 0.
    Db(w.path("company.db"))
        .exec("INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, F_ANTIGUEDAD, TIPO_NOMINA, "
              "ID_ALTERNO, REL_LABORAL, "
              "PROCEDIMTO, PORC_RET, FACT_PREST, DATO_EMV, ESTADO, IND_P_LIQ) "
              "SELECT 'E005', APELLIDOS, NOMBRES, F_ANTIGUEDAD, TIPO_NOMINA, 'C005', REL_LABORAL, "
              "PROCEDIMTO, "
              "PORC_RET, FACT_PREST, 'R005', 'R', 1 FROM EMP WHERE EMPLEADO = 'E003' UNION ALL "
              "SELECT 'E006', APELLIDOS, NOMBRES, F_ANTIGUEDAD, TIPO_NOMINA, 'C006', REL_LABORAL, "
              "PROCEDIMTO, "
              "PORC_RET, FACT_PREST, 'R006', '', 0 FROM EMP WHERE EMPLEADO = 'E003'; "
              "INSERT INTO NOMINA_HIST SELECT 'E005', CONCEPTO, FECHA, VALOR FROM NOMINA_HIST "
              "WHERE EMPLEADO = 'E003'; "
              "INSERT INTO NOMINA_HIST SELECT 'E006', CONCEPTO, FECHA, VALOR FROM NOMINA_HIST "
              "WHERE EMPLEADO = 'E003'");
    // AND binds tighter than OR in SQL. Appended without parentheses, the filter would apply the
    // fixed conditions to E003 alone and let E005 and E006 in by their own terms.
    const std::string filter =
        "EMP.EMPLEADO = 'E003' OR EMP.EMPLEADO = 'E005' OR EMP.EMPLEADO = 'E006'";
    // The three trailing spaces must be gone from the traced query below.
    const Outcome o = w.run(webRun("company.db", {"--filter", filter + "   "}));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    const auto listing = lines(readOutput(w.path("KOLT3ANA.txt")));
    ASSERT_EQ(listing.size(), 2u);
    EXPECT_TRUE(listing[1].starts_with("E003|")) << listing[1];
    Db db(w.path("company.db"));
    // 1.5 and 1 are the values both rows copied from E003 before the run.
    EXPECT_EQ(db.rows("SELECT EMPLEADO, PORC_RET, PROCEDIMTO FROM EMP WHERE EMPLEADO IN ('E005', "
                      "'E006') ORDER BY 1"),
              (std::vector<std::string>{"E005|1.5|1", "E006|1.5|1"}));
    EXPECT_EQ(db.rows("SELECT EMPLEADO FROM EMV ORDER BY 1"), (std::vector<std::string>{"E003"}));
    const auto trace = lines(readOutput(w.path("KOLT3ANA.trace")));
    const std::string traced =
        " FILTRADO SELECT * FROM EMP WHERE EMP.ESTADO = ' ' AND EMP.IND_P_LIQ <> '0' AND (" +
        filter + ")";
    EXPECT_TRUE(
        std::any_of(trace.begin(), trace.end(), [&](const std::string& l) { return l == traced; }));
}

// ---- progress on a terminal ----------------------------------------------

// Runs the command with a pseudo-terminal for its standard streams and
// returns everything it showed there, with its exit code.
Outcome runOnTerminal(const Workspace& w, const std::vector<std::string>& args) {
    // forkpty() gives the child one pseudo-terminal as standard input, output and error, so both
    // output streams arrive mixed in out, and err stays empty. The parent reads to the end before
    // it waits; waiting first could hang, as a child with more to write than the terminal's buffer
    // holds would block.
    int master = -1;
    winsize size{};
    // 100 columns hold the first progress line, 69 characters, uncut, so the test can compare it
    // whole.
    size.ws_col = 100;
    size.ws_row = 30;
    const CommandLine command(args);
    const std::string dir = w.path("").string();
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        // _exit() leaves without running the parent's exit handlers or flushing its copied buffers
        // a second time.
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        command.exec();
    }
    Outcome o;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) o.out.append(buffer, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;  // EIO once the command has closed the terminal
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

TEST(Trust, TheProgressLineShowsOnATerminalOnlyAndQuietTurnsItOff) {
    // The four selected are three listed and one not; the two updated are E002 and E003. The
    // newline is left off because a terminal turns it into a carriage return and a newline, while
    // a pipe or file gets it as it is.
    const std::string summary = "Empleados seleccionados: 4, listados: 3, no listados (pasados por "
                                "alto o sin calcular): 1, actualizados: 2 "
                                "(con cambios: 2)";
    {
        SCOPED_TRACE("standard error a pipe or a file");
        Workspace w;
        goldenCompany(w, "company.db");
        const Outcome o = w.run(webRun("company.db"));
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_TRUE(contains(o.out, summary + "\n")) << o.out;
    }
    {
        SCOPED_TRACE("a terminal");
        Workspace w;
        goldenCompany(w, "company.db");
        const Outcome o = runOnTerminal(w, webRun("company.db"));
        EXPECT_EQ(o.exitCode, 0) << o.out;
        // Drawn in place for the first employee, then erased before the summary.
        EXPECT_TRUE(contains(o.out, "\r0 de 4 empleados · E001 PEREZ LUIS · 0:00 transcurrido · "
                                    "faltan --:--\x1b[K"))
            << o.out;
        // The end of the last drawing, then a return and an erase, then the summary: this order
        // leaves no rest of the progress line before Listado.
        EXPECT_TRUE(contains(o.out, "\x1b[K\r\x1b[KListado: ./KOLT3ANA.txt")) << o.out;
        EXPECT_TRUE(contains(o.out, "\r\n" + summary + "\r\n")) << o.out;
        // Nothing of it in the files.
        EXPECT_FALSE(contains(readOutput(w.path("KOLT3ANA.trace")), "empleados ·"));
    }
    {
        SCOPED_TRACE("a terminal, --quiet");
        Workspace w;
        goldenCompany(w, "company.db");
        const Outcome o = runOnTerminal(w, webRun("company.db", {"--quiet"}));
        EXPECT_EQ(o.exitCode, 0) << o.out;
        EXPECT_FALSE(contains(o.out, "empleados ·")) << o.out;
        // With --quiet not even the erase may be sent, so clearing a line that was not drawn must
        // write nothing.
        EXPECT_FALSE(contains(o.out, "\x1b[K")) << o.out;
        EXPECT_TRUE(contains(o.out, "\r\n" + summary + "\r\n")) << o.out;
    }
}

}  // namespace
}  // namespace kolt3::cli
