// The employee filter and the selection's spool on a server: a filter that
// would reach past its parentheses is refused before the run, one the
// server refuses fails the run with the server's message, and a spool that
// cannot be written fails it too; nothing is saved or recorded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/command_runner.h"
#include "tests/postgres/pg_support.h"

namespace kolt3::postgres {
namespace {

using cli::test_support::applySqlFile;
using cli::test_support::goldenDir;
using cli::test_support::initDatabase;
using cli::test_support::lines;
using cli::test_support::Outcome;
using cli::test_support::readOutput;
using cli::test_support::Workspace;
using test_support::copyFileToServer;
using test_support::rows;
using test_support::ScratchDatabase;

const char* const kSelection = "SELECT * FROM EMP WHERE EMP.ESTADO = ' ' AND EMP.IND_P_LIQ <> '0'";

std::vector<std::string> runArgs(const std::string& db, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"run",    "--db",       db,           "--concept",  "RF01",
                                  "--from", "2025-07-01", "--to",       "2026-06-30", "--web",
                                  "--user", "ANA",        "--pathbase", ".",          "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The golden company with a retired employee and one not to be settled, on
// the server.
void serverCompany(const Workspace& w, const ScratchDatabase& server) {
    ASSERT_NO_FATAL_FAILURE(initDatabase(w, "company.db"));
    applySqlFile(w.path("company.db"), goldenDir() / "01-first-run" / "input.sql");
    cli::test_support::Db(w.path("company.db"))
        .exec("INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, F_ANTIGUEDAD, TIPO_NOMINA, "
              "PROCEDIMTO, PORC_RET, "
              "ESTADO, IND_P_LIQ) VALUES ('E005', 'ŁOPEZ ŻUK', 'ANA', '2010-01-01', 'MENS', '1', "
              "4, 'R', 1), "
              "('E006', 'ORTIZ', 'EVA', '2010-01-01', 'MENS', '1', 4, '', 0)");
    copyFileToServer(w.path("company.db"), server.url());
}

std::vector<std::string> employees(const ScratchDatabase& server) {
    Connection db = server.connect();
    return rows(db,
                "SELECT EMPLEADO, PROCEDIMTO, PORC_RET FROM EMP ORDER BY EMPLEADO COLLATE \"C\"");
}

// Runs recorded on the server (none when the history's tables were never
// made).
long recordedRuns(const ScratchDatabase& server) {
    Connection db = server.connect();
    if (rows(db, "SELECT to_regclass('kolt3_run') IS NULL")[0] == "t") return 0;
    return std::stol(rows(db, "SELECT count(*) FROM KOLT3_RUN")[0]);
}

class ServerFilter : public ::testing::Test {
protected:
    void SetUp() override { KOLT3_REQUIRE_SERVER(); }
};

TEST_F(ServerFilter, AFilterThatReachesPastItsParenthesesIsRefusedBeforeTheRun) {
    ScratchDatabase server;
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(serverCompany(w, server));
    const std::vector<std::string> before = employees(server);
    const std::set<std::string> files = w.files();
    struct Case {
        const char* filter;
        const char* found;
    };
    const Case cases[] = {
        {"1=1) OR (1=1", "cierra en la posición 4 un paréntesis que no abrió"},
        {"0) OR 1=1 --", "cierra en la posición 2 un paréntesis que no abrió"},
        {"0) UNION ALL SELECT * FROM EMP WHERE (1=1",
         "cierra en la posición 2 un paréntesis que no abrió"},
        {"1=1 UNION ALL SELECT * FROM EMP",
         "tiene UNION en la posición 5 fuera de paréntesis: un filtro es una sola condición"},
        {"APELLIDOS <> 'ŁOPEZ ŻUK'", "tiene el carácter 'Ł' en la posición 15, que el sistema no "
                                     "admite (fuera de Windows-1252)"},
        {"$$($$ = 'a') OR (1=1 OR $$)$$ = ''", "tiene '$' en la posición 1 fuera de una cadena"},
        {"E'\\'' ) OR (1=1 OR E'\\''",
         "tiene en la posición 1 una cadena con escapes (E'...'); use una cadena simple"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const Outcome o = w.run(runArgs(server.url(), {"--filter", c.filter}));
        EXPECT_EQ(o.exitCode, 2) << o.err;
        EXPECT_EQ(o.err,
                  std::string("kolt3: --filter: el filtro ") + c.found + "; no se calculó nada\n");
        EXPECT_EQ(w.files(), files);
    }
    EXPECT_EQ(employees(server), before);
    EXPECT_EQ(recordedRuns(server), 0);
}

TEST_F(ServerFilter, AFilterTheServerRefusesFailsTheRun) {
    ScratchDatabase server;
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(serverCompany(w, server));
    const std::vector<std::string> before = employees(server);
    for (const char* filter : {"esto no es SQL", "EMP.NOEXISTE = 1"}) {
        SCOPED_TRACE(filter);
        Outcome o = w.run(runArgs(server.url(), {"--filter", filter}));
        EXPECT_EQ(o.exitCode, 3) << o.err;
        // The tests' server login is a superuser's, which the run warns of first.
        if (o.err.rfind("kolt3: aviso: ", 0) == 0 && o.err.find('\n') != std::string::npos)
            o.err.erase(0, o.err.find('\n') + 1);
        // The run's listing never takes its name.
        const std::string start = "kolt3: los archivos de la corrida no se publicaron (no se "
                                  "guardó la corrida; quedan los "
                                  "anteriores): ./KOLT3ANA.txt\nkolt3: " +
                                  server.url() + ": la selección de empleados falló: ";
        const std::string end = "; no se calculó nada (vea la traza ./KOLT3ANA.trace)\n";
        ASSERT_EQ(o.err.rfind(start, 0), 0u) << o.err;
        ASSERT_GT(o.err.size(), start.size() + end.size()) << o.err;
        EXPECT_EQ(o.err.substr(o.err.size() - end.size()), end) << o.err;
        const std::string message =
            o.err.substr(start.size(), o.err.size() - start.size() - end.size());
        EXPECT_NE(message.find(filter[0] == 'e' ? "\"no\"" : "noexiste"), std::string::npos)
            << message;
        EXPECT_EQ(o.out.find("seleccionados"), std::string::npos) << o.out;
        const std::string sql = std::string(kSelection) + " AND (" + filter + ")";
        const std::vector<std::string> trace = lines(readOutput(w.path("KOLT3ANA.trace")));
        ASSERT_GE(trace.size(), 3u);
        EXPECT_EQ(trace[trace.size() - 3].rfind("Error de SQL ", 0), 0u) << trace[trace.size() - 3];
        EXPECT_EQ(trace[trace.size() - 2], "Calculos no realizados - Revise filtrado " + sql);
        EXPECT_EQ(trace.back(), " los archivos de la corrida no se publicaron (no se guardó la "
                                "corrida; quedan los "
                                "anteriores): ./KOLT3ANA.txt");
        EXPECT_FALSE(std::filesystem::exists(w.path("KOLT3ANA.txt")));
    }
    EXPECT_EQ(employees(server), before);
    EXPECT_EQ(recordedRuns(server), 0);
    // The same company with a fit filter runs and is recorded.
    const Outcome o = w.run(runArgs(server.url(), {"--filter", "EMP.EMPLEADO <> 'E004'"}));
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("Empleados seleccionados: 3,"), std::string::npos) << o.out;
    EXPECT_EQ(recordedRuns(server), 1);
}

TEST_F(ServerFilter, ASpoolFolderThatTakesNoFileStopsTheRun) {
    ScratchDatabase server;
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(serverCompany(w, server));
    const std::vector<std::string> before = employees(server);
    const std::string missing = w.path("missing").string();
    std::optional<std::string> old;
    if (const char* t = std::getenv("TMPDIR")) old = t;
    ::setenv("TMPDIR", missing.c_str(), 1);
    const Outcome o = w.run(runArgs(server.url()));
    if (old) ::setenv("TMPDIR", old->c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_EQ(o.exitCode, 3) << o.err;
    EXPECT_EQ(o.err,
              "kolt3: no se puede crear el archivo temporal de la selección en la carpeta '" +
                  missing + "' (TMPDIR): no existe el archivo o la carpeta; no se calculó nada\n");
    EXPECT_EQ(employees(server), before);
    EXPECT_EQ(recordedRuns(server), 0);
}

}  // namespace
}  // namespace kolt3::postgres
