// What a run refuses before anything changes, and a run whose selection
// failed: never a success that selected nobody.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// Runs the command in scratch workspaces and checks its exit code, messages, files and database
// when a run must not go ahead. A test copies the database's contents before the run and compares
// them afterwards. Two kinds of refusal are told apart: a filter rejected by the command's own
// check exits with 2 and leaves no trace, while a selection that fails in the database or on its
// spool exits with 3 and ends its trace with three known lines. The query below is the unfiltered
// selection those trace lines quote, so it must match the command's text exactly.
const char* const kSelection = "SELECT * FROM EMP WHERE EMP.ESTADO = ' ' AND EMP.IND_P_LIQ <> '0'";

// The golden company (four employees, every one to be settled).
void goldenCompany(const Workspace& w, const std::string& name) {
    // A fatal failure while creating the database returns from this helper before the SQL is
    // applied. The ASSERT macro needs a function returning void, so the helper cannot return a
    // value.
    ASSERT_NO_FATAL_FAILURE(initDatabase(w, name));
    applySqlFile(w.path(name), goldenDir() / "01-first-run" / "input.sql");
}

std::vector<std::string> webRun(const std::string& db, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"run",    "--db",       db,           "--concept",  "RF01",
                                  "--from", "2025-07-01", "--to",       "2026-06-30", "--web",
                                  "--user", "ANA",        "--pathbase", ".",          "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// An environment variable set for the commands a test runs, put back after.
class ScopedEnv {
public:
    // The old value is copied into a string before setenv, because the pointer getenv returns may
    // no longer hold once the variable changes. The name is kept as a bare pointer, so it must
    // outlive the object, as a string literal does.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed rather than left empty: the two are different
    // states for the commands run later.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty optional means the variable did not exist; an optional holding "" means it existed
    // with an empty value.
    std::optional<std::string> old_;
};

// ---- the filter ------------------------------------------------------------

// Each would select the retired and the unsettled employees (or more) if
// it were joined as given; none is run.
TEST(RunFilter, AFilterThatReachesPastItsParenthesesIsRefusedBeforeTheRun) {
    struct Case {
        const char* filter;
        const char* found;  // the message names what was found, and where
    };
    // The filter is joined as " AND (" + filter + ")". The first case would thus end in "AND (1=1)
    // OR (1=1)", and since AND binds tighter than OR, the last term alone would let every employee
    // through. Positions count from 1: in "1=1) OR (1=1" the stray parenthesis is the fourth
    // character.
    const Case cases[] = {
        {"1=1) OR (1=1", "cierra en la posición 4 un paréntesis que no abrió"},
        {"0) OR 1=1 --", "cierra en la posición 2 un paréntesis que no abrió"},
        {"1=1 UNION ALL SELECT * FROM EMP",
         "tiene UNION en la posición 5 fuera de paréntesis: un filtro es una sola condición"},
        {"0) UNION ALL SELECT * FROM EMP WHERE (1=1",
         "cierra en la posición 2 un paréntesis que no abrió"},
        {"APELLIDOS <> 'ŁOPEZ ŻUK'", "tiene el carácter 'Ł' en la posición 15, que el sistema no "
                                     "admite (fuera de Windows-1252)"},
        {"1=1 /* ) OR (1=1 */", "tiene un comentario ('/*') en la posición 5"},
    };
    Workspace w;
    goldenCompany(w, "company.db");
    // A retired employee and one not to be settled, whom the fixed
    // conditions leave out.
    Db(w.path("company.db"))
        .exec("INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, F_ANTIGUEDAD, TIPO_NOMINA, "
              "PROCEDIMTO, PORC_RET, "
              "ESTADO, IND_P_LIQ) VALUES ('E005', 'ŁOPEZ ŻUK', 'ANA', '2010-01-01', 'MENS', '1', "
              "4, 'R', 1), "
              "('E006', 'ORTIZ', 'EVA', '2010-01-01', 'MENS', '1', 4, '', 0)");
    // Taken after the two extra employees are inserted, so the final comparison covers them too.
    const std::vector<std::string> before = Db(w.path("company.db")).dump();
    // One workspace serves every case, so a file left by any of them shows up as a difference from
    // this list.
    const std::set<std::string> files = w.files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const Outcome o = w.run(webRun("company.db", {"--filter", c.filter}));
        EXPECT_EQ(o.exitCode, 2) << o.err;
        // The whole of standard error is compared, so an additional line fails the test as much as
        // a wrong one.
        EXPECT_EQ(o.err,
                  std::string("kolt3: --filter: el filtro ") + c.found + "; no se calculó nada\n");
        EXPECT_EQ(w.files(), files) << "nothing is written, not even the trace";
    }
    EXPECT_EQ(Db(w.path("company.db")).dump(), before);
}

// The run keeps the trace lines of a refused selection; the command says
// the selection failed, with the database's message, and saves nothing.
TEST(RunFilter, AFilterTheDatabaseRefusesFailsTheRun) {
    struct Case {
        const char* filter;
        const char* message;  // the database's
    };
    // These filters get past the command's own check and fail in SQLite. The UNION is accepted
    // here because it stands inside parentheses. The first three fail when the statement is
    // prepared; the last is valid SQL and fails only when evaluated, since the absolute value of
    // the smallest 64-bit integer does not fit in 64 bits.
    const Case cases[] = {
        {"esto no es SQL", "near \"no\": syntax error"},
        {"EMP.NOEXISTE = 1", "no such column: EMP.NOEXISTE"},
        {"PORC_RET = (SELECT 1 UNION SELECT 2 FROM NOEXISTE)", "no such table: NOEXISTE"},
        {"abs(-9223372036854775807 - 1) > 0", "integer overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // A fresh folder for each case, so that the trace and the earlier listing belong to that
        // case alone.
        Workspace w;
        goldenCompany(w, "company.db");
        const std::vector<std::string> before = Db(w.path("company.db")).dump();
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the run starts.
        std::ofstream(w.path("KOLT3ANA.txt")) << "listado anterior\n";
        const Outcome o = w.run(webRun("company.db", {"--filter", c.filter}));
        EXPECT_EQ(o.exitCode, 3) << o.err;
        EXPECT_EQ(o.err,
                  std::string("kolt3: los archivos de la corrida no se publicaron (no se guardó la "
                              "corrida; quedan los anteriores): ./KOLT3ANA.txt\n") +
                      "kolt3: company.db: la selección de empleados falló: " + c.message +
                      "; no se calculó nada (vea la traza ./KOLT3ANA.trace)\n");
        EXPECT_EQ(readOutput(w.path("KOLT3ANA.txt")), "listado anterior\n")
            << "the earlier listing stays";
        EXPECT_EQ(o.out.find("seleccionados"), std::string::npos) << o.out;
        // The statement as the run joins it: "EMP.NOEXISTE = 1" gives the fixed query followed by
        // " AND (EMP.NOEXISTE = 1)".
        const std::string sql = std::string(kSelection) + " AND (" + c.filter + ")";
        const std::vector<std::string> trace = lines(readOutput(w.path("KOLT3ANA.trace")));
        // Guards the indexing below: with fewer than three lines, size() - 3 would wrap around to
        // a huge index.
        ASSERT_GE(trace.size(), 3u);
        EXPECT_EQ(trace[trace.size() - 3], std::string("Error de SQL ") + c.message + " " + sql);
        EXPECT_EQ(trace[trace.size() - 2], "Calculos no realizados - Revise filtrado " + sql);
        EXPECT_EQ(trace.back(), " los archivos de la corrida no se publicaron (no se guardó la "
                                "corrida; quedan los anteriores): ./KOLT3ANA.txt");
        EXPECT_EQ(Db(w.path("company.db")).dump(), before);
        EXPECT_EQ(Db(w.path("company.db")).history(), std::vector<std::string>{})
            << "no run is recorded";
    }
}

// An interactive run shows the refusal at its stop prompt (answered
// "continuar" without a terminal) and fails the same way.
TEST(RunFilter, AnInteractiveRunWhoseFilterIsRefusedFailsToo) {
    Workspace w;
    goldenCompany(w, "company.db");
    const std::vector<std::string> before = Db(w.path("company.db")).dump();
    const Outcome o =
        w.run({"run",       "--db",       "company.db", "--concept",     "RF01",
               "--from",    "2025-07-01", "--to",       "2026-06-30",    "--user",
               "ANA",       "--pathbase", ".",          "--destination", "Archivo",
               "--tmpfile", "listado",    "--yes",      "--filter",      "EMP.NOEXISTE = 1"});
    EXPECT_EQ(o.exitCode, 3) << o.err;
    // Searched for instead of compared whole, since an interactive run also shows its prompt. The
    // text stops at the fixed query, so the filter joined after it is not part of the match.
    EXPECT_NE(o.err.find("Error de SQL no such column: EMP.NOEXISTE " + std::string(kSelection)),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("kolt3: company.db: la selección de empleados falló: no such column: "
                         "EMP.NOEXISTE; no se "
                         "calculó nada (vea la traza ./KOLT3ANA.trace)\n"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(Db(w.path("company.db")).dump(), before);
    EXPECT_EQ(Db(w.path("company.db")).history(), std::vector<std::string>{});
}

// ---- the selection's spool -------------------------------------------------

// A folder that takes no file is found before the database is opened.
TEST(RunSpool, ASpoolFolderThatTakesNoFileStopsTheRunBeforeAnythingChanges) {
    Workspace w;
    goldenCompany(w, "company.db");
    // This run must come before the snapshots below: it gives the refused runs a listing, a trace
    // and a history entry that they could spoil.
    ASSERT_EQ(w.run(webRun("company.db")).exitCode, 0);  // an earlier listing, a recorded run
    writeFile(w.path("not-a-folder"), "x");
    const std::string listing = readOutput(w.path("KOLT3ANA.txt"));
    const std::vector<std::string> before = Db(w.path("company.db")).dump();
    const std::vector<std::string> runs = Db(w.path("company.db")).history();
    struct Case {
        std::string tmpdir;
        std::string error;
    };
    // One path does not exist and the other is a regular file used as a folder; the system reports
    // different errors for them, and the message must tell them apart.
    const Case cases[] = {
        {w.path("missing").string(), "no existe el archivo o la carpeta"},
        {w.path("not-a-folder").string(), "una parte de la ruta no es una carpeta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir);
        const std::string trace = readOutput(w.path("KOLT3ANA.trace"));
        // Lives for one iteration, so TMPDIR is back to its earlier value before the next case
        // sets its own.
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        const Outcome o = w.run(webRun("company.db"));
        EXPECT_EQ(o.exitCode, 3) << o.err;
        EXPECT_EQ(o.err,
                  "kolt3: no se puede crear el archivo temporal de la selección en la carpeta '" +
                      c.tmpdir + "' (TMPDIR): " + c.error + "; no se calculó nada\n");
        EXPECT_EQ(readOutput(w.path("KOLT3ANA.txt")), listing);
        EXPECT_EQ(readOutput(w.path("KOLT3ANA.trace")), trace);
    }
    EXPECT_EQ(Db(w.path("company.db")).dump(), before);
    EXPECT_EQ(Db(w.path("company.db")).history(), runs);
}

TEST(RunSpool, TheSpoolIsMadeInTmpdir) {
    Workspace w;
    goldenCompany(w, "company.db");
    fs::create_directory(w.path("spool"));
    ScopedEnv tmpdir("TMPDIR", w.path("spool").string());
    const Outcome o = w.run(webRun("company.db"));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // The comma closes the number, so 4 cannot match the start of 40 or 400.
    EXPECT_NE(o.out.find("Empleados seleccionados: 4,"), std::string::npos) << o.out;
    EXPECT_TRUE(fs::is_empty(w.path("spool"))) << "the spool is unnamed and leaves nothing";
}

// A shell that can mount a file system of its own: as root, a mount
// namespace; otherwise a user namespace too. None when the system allows
// neither.
std::optional<std::string> privateMountShell() {
    // Tries the plain mount namespace first and the user namespace second. The probe mounts a real
    // tmpfs, because a system may grant the namespace and still refuse the mount. The returned
    // text ends in "sh -c", so the caller must append its script as one quoted argument.
    for (const char* shell :
         {"unshare --mount sh -c", "unshare --user --map-root-user --mount sh -c"}) {
        const std::string probe =
            std::string(shell) +
            " 'd=$(mktemp -d) && mount -t tmpfs -o size=64k tmpfs \"$d\"' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return std::string(shell);
    }
    return std::nullopt;
}

// The spool fills the disk in the middle of the selection (the folder took
// the probe's first block): the run fails, saves nothing and records no
// run, and the trace says so in readable text.
TEST(RunSpool, ASpoolThatFillsTheDiskFailsTheRun) {
    const auto shell = privateMountShell();
    if (!shell)
        GTEST_SKIP() << "no mount namespace here: a full file system cannot be made for the spool";
    Workspace w;
    ASSERT_EQ(w.run({"demo", "demo.db"}).exitCode,
              0);  // 240 employees: more than one block of spool
    const std::vector<std::string> before = Db(w.path("demo.db")).dump();
    fs::create_directory(w.path("full"));
    const std::string full = w.path("full").string();
    // The 64 KiB file system holds 16 blocks of 4096 bytes and dd fills 15 of them (61440 bytes),
    // which leaves 4096 for the spool: the first block fits and the next finds the disk full. The
    // exec makes the shell's exit status that of the run.
    std::string command = "cd '" + w.path("").string() + "' && mount -t tmpfs -o size=64k tmpfs '" +
                          full + "' && dd if=/dev/zero of='" + full +
                          "/fill' bs=4096 count=15 2>/dev/null; TMPDIR='" + full + "' exec " +
                          KOLT3_BINARY;
    // Single quotes keep each argument whole within the script, which is itself wrapped in double
    // quotes below. An argument holding a quote of either kind, or a dollar sign, would break this
    // nesting.
    for (const std::string& arg : webRun("demo.db")) command += " '" + arg + "'";
    // Both files go to the workspace, outside the small tmpfs: they still have room when it is
    // full, and they can be read after the private mount is gone.
    command += " >out.txt 2>err.txt";
    const int status = std::system((*shell + " \"" + command + "\"").c_str());
    // std::system returns a wait status, not an exit code, so it has to be unpacked before
    // comparing with 3.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << readOutput(w.path("err.txt"));
    const std::string spoolError =
        "no se puede escribir el archivo temporal de la selección en la carpeta '" + full +
        "' (TMPDIR): el disco está lleno";
    EXPECT_EQ(readOutput(w.path("err.txt")),
              "kolt3: los archivos de la corrida no se publicaron (no se guardó la corrida; quedan "
              "los anteriores): ./KOLT3ANA.txt\n"
              "kolt3: demo.db: la selección de empleados falló: " +
                  spoolError + "; no se calculó nada (vea la traza ./KOLT3ANA.trace)\n");
    EXPECT_EQ(readOutput(w.path("out.txt")).find("seleccionados"), std::string::npos);
    const std::vector<std::string> trace = lines(readOutput(w.path("KOLT3ANA.trace")));
    ASSERT_GE(trace.size(), 3u);
    // No filter was given, so the trace quotes the fixed query with nothing joined to it.
    EXPECT_EQ(trace[trace.size() - 3], "Error de SQL " + spoolError + " " + kSelection);
    EXPECT_EQ(trace[trace.size() - 2],
              std::string("Calculos no realizados - Revise filtrado ") + kSelection);
    EXPECT_EQ(trace.back(), " los archivos de la corrida no se publicaron (no se guardó la "
                            "corrida; quedan los anteriores): ./KOLT3ANA.txt");
    EXPECT_EQ(Db(w.path("demo.db")).dump(), before);
    EXPECT_EQ(Db(w.path("demo.db")).history(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kolt3::cli
