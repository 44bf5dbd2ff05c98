// What a run on a server promises beside what a run on a file does: a
// table it cannot tell employees apart in stops it before anything
// changes; a superuser connection is said; a commit whose reply is lost is
// told as it ended; a refused record write undoes only that employee.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/postgres/connection.h"
#include "tests/cli/command_runner.h"
#include "tests/postgres/pg_support.h"

namespace kolt3::postgres {
namespace {

using cli::test_support::Outcome;
using cli::test_support::Workspace;
using test_support::copyFileToServer;
using test_support::ScratchDatabase;

std::vector<std::string> runArgs(const std::string& db, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"run",        "--db",   db,    "--concept", "RF01",      "--from",
                                  "2025-07-01", "--to",   "2026-06-30", "--web", "--user", "PG",
                                  "--pathbase", ".",      "--trace",    "PG.trace"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The golden company of the first run on a server database of its own.
class GoldenServer : public ::testing::Test {
protected:
    void SetUp() override {
        KOLT3_REQUIRE_SERVER();
        cli::test_support::initDatabase(w, "golden.db");
        cli::test_support::applySqlFile(w.path("golden.db"),
                                        cli::test_support::goldenDir() / "01-first-run" / "input.sql");
        server = std::make_unique<ScratchDatabase>();
        copyFileToServer(w.path("golden.db"), server->url());
    }
    std::vector<std::string> rows(const std::string& sql) const {
        Connection c = server->connect();
        return test_support::rows(c, sql);
    }
    void exec(const std::string& sql) const {
        Connection c = server->connect();
        c.command(sql);
    }
    // Every record and the history, to tell that nothing changed.
    std::vector<std::string> state() const {
        std::vector<std::string> all =
            rows("SELECT EMPLEADO, PROCEDIMTO, PORC_RET FROM EMP ORDER BY EMPLEADO COLLATE \"C\"");
        for (const auto& r : rows("SELECT EMPLEADO, VARIABLE, VALOR FROM EMV ORDER BY 1, 2")) all.push_back(r);
        if (rows("SELECT to_regclass('kolt3_run') IS NULL") == std::vector<std::string>{"f"})
            for (const auto& r : rows("SELECT RUN_ID, KIND FROM KOLT3_RUN ORDER BY 1")) all.push_back(r);
        return all;
    }

    Workspace w{"kolt3_pg_promises"};
    std::unique_ptr<ScratchDatabase> server;
};

// ---- codes the run cannot tell apart --------------------------------------------

TEST_F(GoldenServer, CodesThatDifferOnlyInTrailingBlanksStopTheRunBeforeAnythingChanges) {
    exec("CREATE TEMP TABLE twin AS SELECT * FROM EMP WHERE EMPLEADO = 'E002';"
         "UPDATE twin SET EMPLEADO = 'E002 ';"
         "INSERT INTO EMP SELECT * FROM twin");
    const std::vector<std::string> before = state();
    const Outcome o = w.run(runArgs(server->url()));
    EXPECT_EQ(o.exitCode, 3) << o.out << o.err;
    EXPECT_NE(o.err.find("solo difieren en espacios al final ('E002', 'E002 ')"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("no se calculó nada"), std::string::npos) << o.err;
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(std::filesystem::exists(w.path("KOLT3PG.txt")));

    // Once told apart, the same company runs.
    exec("UPDATE EMP SET EMPLEADO = 'E005' WHERE EMPLEADO = 'E002 '");
    const Outcome again = w.run(runArgs(server->url()));
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

// ---- who the run connects as -------------------------------------------------------

// A superuser's filter can read and write the server's files: a run
// connected as one says so on standard error; a role without superuser
// runs without the word.
TEST_F(GoldenServer, ARunConnectedAsASuperuserSaysItsFilterCanReachTheServersFiles) {
    const std::string role = "kolt3_sin_super_" + std::to_string(::getpid());
    exec("CREATE ROLE " + role + " LOGIN NOSUPERUSER");
    struct DropRole {
        std::string url;
        std::string role;
        ~DropRole() {
            try {
                Connection owner = Connection::open(url);
                owner.command("DROP OWNED BY " + role);
                Connection admin = Connection::open(test_support::serverUrl());
                admin.command("DROP ROLE IF EXISTS " + role);
            } catch (...) {
            }
        }
    } dropRole{server->url(), role};
    const std::string warning = "es de un superusuario: el filtro (--filter) puede leer y escribir archivos del servidor";

    const Outcome asSuperuser = w.run(runArgs(server->url()));
    EXPECT_EQ(asSuperuser.exitCode, 0) << asSuperuser.err;
    EXPECT_NE(asSuperuser.err.find(warning), std::string::npos) << asSuperuser.err;
    EXPECT_EQ(asSuperuser.out.find(warning), std::string::npos) << "on standard error only";

    std::string url = server->url();
    url.replace(url.find("://") + 3, url.find('@') - url.find("://") - 3, role);
    exec("UPDATE EMP SET PORC_RET = 0; GRANT ALL ON ALL TABLES IN SCHEMA public TO " + role +
         "; GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO " + role);
    const Outcome asRole = w.run(runArgs(url));
    EXPECT_EQ(asRole.exitCode, 0) << asRole.err;
    EXPECT_EQ(asRole.err.find("superusuario"), std::string::npos) << asRole.err;
    EXPECT_NE(asRole.out.find("Historial: corrida 2\n"), std::string::npos) << asRole.out;
}

// ---- waiting for another writer -------------------------------------------------

// The golden company on a file or on a server, without its lookup indexes
// (as another program leaves it), and another writer of it.
class WaitTurn : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) KOLT3_REQUIRE_SERVER();
        cli::test_support::initDatabase(w, "golden.db");
        cli::test_support::applySqlFile(w.path("golden.db"),
                                        cli::test_support::goldenDir() / "01-first-run" / "input.sql");
        if (!GetParam()) {
            cli::test_support::Db file(w.path("golden.db"));
            for (const std::string& name :
                 file.rows("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'KOLT3%'"))
                file.exec("DROP INDEX " + name);
            db = w.path("golden.db").string();
            return;
        }
        server = std::make_unique<ScratchDatabase>();
        copyFileToServer(w.path("golden.db"), server->url());
        Connection c = server->connect();
        for (const std::string& name :
             test_support::rows(c, "SELECT indexname FROM pg_indexes WHERE indexname LIKE 'kolt3%'"))
            c.command("DROP INDEX " + name);
        db = server->url();
    }
    // Another writer holds the tables the run writes, until release().
    void hold() {
        if (!GetParam()) {
            file = std::make_unique<cli::test_support::Db>(w.path("golden.db"));
            file->exec("BEGIN IMMEDIATE; UPDATE VSY SET SAL_MIN_CONV = SAL_MIN_CONV");
            return;
        }
        writer = server->connect();
        writer->command("BEGIN; LOCK TABLE EMP, NOMINA_HIST, AUSENCIA, VARIABLE_TRAB, EMV, CPT_PARAM, VALOR_LEGAL, "
                        "TNM, CPT IN EXCLUSIVE MODE");
    }
    void release() {
        if (file) file->exec("ROLLBACK");
        file.reset();
        if (writer) writer->command("ROLLBACK");
        writer.reset();
    }
    // A run as another run writing the same database leaves it: the lock
    // of a run in progress.
    void holdAsARun() {
        writer = server->connect();
        writer->exec("SELECT pg_advisory_lock(hashtext('kolt3_corrida'))");
    }
    void TearDown() override { release(); }

    Workspace w{"kolt3_wait_turn"};
    std::unique_ptr<ScratchDatabase> server;
    std::string db;
    std::unique_ptr<cli::test_support::Db> file;
    std::optional<Connection> writer;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The whole run waits at most --wait for the writer, however many lookup
// indexes it would make (each used to wait on its own), says so while it
// waits, and stops without writing anything.
TEST_P(WaitTurn, AWriterThatStaysIsWaitedForOnceThenTheRunStops) {
    hold();
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = w.run(runArgs(db, {"--wait", "2"}));
    const double waited = secondsSince(start);
    release();
    EXPECT_EQ(o.exitCode, 3) << o.out << o.err;
    EXPECT_NE(o.err.find("se espera su turno hasta 2 s (--wait)"), std::string::npos) << o.err;
    EXPECT_GE(waited, 1.5);
    EXPECT_LT(waited, 8.0) << "one wait for the whole run, not one for each index";
    EXPECT_NE(o.out.find("no se pudo crear el índice"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("se creó el índice"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("Historial:"), std::string::npos) << o.out;
}

// A writer that finishes within --wait: the run waits its turn, says so,
// and then goes through with its lookup indexes.
TEST_P(WaitTurn, AWriterThatFinishesIsWaitedForAndTheRunGoesThrough) {
    hold();
    std::thread later([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        release();
    });
    const Outcome o = w.run(runArgs(db, {"--wait", "30"}));
    later.join();
    EXPECT_EQ(o.exitCode, 0) << o.out << o.err;
    EXPECT_NE(o.err.find("se espera su turno hasta 30 s (--wait)"), std::string::npos) << o.err;
    EXPECT_NE(o.out.find("Historial: corrida 1\n"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("no se pudo crear el índice"), std::string::npos) << o.out;
}

// On a server, a run that finds another run writing waits for it to end
// before its own transaction begins, so it never writes over rows the
// other changes (it used to stop on their conflict); past --wait it stops.
TEST_P(WaitTurn, ARunWaitsForAnotherRunOfTheSameServerDatabase) {
    if (!GetParam()) GTEST_SKIP() << "a file's runs wait for each other through its write lock (above)";
    ASSERT_EQ(w.run(runArgs(db)).exitCode, 0);  // the lookup indexes made
    holdAsARun();
    const auto start = std::chrono::steady_clock::now();
    const Outcome refused = w.run(runArgs(db, {"--wait", "1"}));
    EXPECT_GE(secondsSince(start), 0.8);
    EXPECT_EQ(refused.exitCode, 3) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("se esperó 1 s"), std::string::npos) << refused.err;
    std::thread later([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        release();
    });
    const Outcome o = w.run(runArgs(db, {"--wait", "30"}));
    later.join();
    EXPECT_EQ(o.exitCode, 0) << o.out << o.err;
    EXPECT_NE(o.err.find("se espera su turno hasta 30 s (--wait)"), std::string::npos) << o.err;
    EXPECT_NE(o.out.find("Historial: corrida 2\n"), std::string::npos) << o.out;
}

INSTANTIATE_TEST_SUITE_P(BothHosts, WaitTurn, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Server" : "File");
                         });

}  // namespace
}  // namespace kolt3::postgres
