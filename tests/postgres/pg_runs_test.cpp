// Whole runs of the command on a PostgreSQL database: on the same data the
// two hosts give the same listing, records, EMV rows and trace; a server
// that cannot be used stops the command with exit 3 and writes nothing; a
// lock held by another writer is waited for, then refused; a connection
// lost in the middle of a run rolls it back, and the run done again gives
// the full result; the history comes on a second connection, without which
// the run is the same, and whose loss stops the run as the first's does.
#include <sched.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/data_source_error.h"
#include "host/postgres/connection.h"
#include "host/postgres/schema.h"
#include "tests/cli/command_runner.h"
#include "tests/postgres/pg_support.h"

namespace kolt3::postgres {
namespace {

namespace fs = std::filesystem;
using cli::test_support::lines;
using cli::test_support::Outcome;
using cli::test_support::readOutput;
using cli::test_support::Workspace;
using test_support::copyFileToServer;
using test_support::ScratchDatabase;

std::vector<std::string> runArgs(const std::string& db, const std::string& user) {
    return {"run",        "--db", db,           "--concept",    "RF01",   "--from",
            "2025-07-01", "--to", "2026-06-30", "--web",        "--user", user,
            "--pathbase", ".",    "--trace",    user + ".trace"};
}

// The trace without the version line, which names the build.
std::vector<std::string> traceLines(const Workspace& w, const std::string& user) {
    // A line is dropped only if it begins with the version text, since rfind with position 0 looks
    // at the start alone. The order of the other lines is kept, so the tests may rely on the first
    // and the last.
    std::vector<std::string> out;
    for (const auto& line : lines(readOutput(w.path(user + ".trace"))))
        if (line.rfind(" Version ", 0) != 0) out.push_back(line);
    return out;
}

// The written records of a database, in one form for both hosts.
std::vector<std::string> sqliteRecords(const fs::path& file) {
    cli::test_support::Db db(file);
    std::vector<std::string> out;
    for (const auto& row :
         db.table("SELECT EMPLEADO, PROCEDIMTO, PORC_RET FROM EMP ORDER BY EMPLEADO"))
        out.push_back("EMP|" + row[0] + "|" + row[1] + "|" +
                      std::to_string(std::stod(row[2].empty() ? "0" : row[2])));
    for (const auto& row : db.table(
             "SELECT EMPLEADO, VARIABLE, VALOR, DATO_EMP FROM EMV ORDER BY EMPLEADO, VARIABLE"))
        out.push_back("EMV|" + row[0] + "|" + row[1] + "|" + row[2] + "|" + row[3]);
    return out;
}

std::vector<std::string> serverRecords(const std::string& url) {
    Connection db = Connection::open(url);
    std::vector<std::string> out;
    Result emp =
        db.exec("SELECT EMPLEADO, PROCEDIMTO, PORC_RET FROM EMP ORDER BY EMPLEADO COLLATE \"C\"");
    for (int i = 0; i < emp.rows(); ++i)
        out.push_back("EMP|" + emp.text(i, 0) + "|" + emp.text(i, 1) + "|" +
                      std::to_string(emp.real(i, 2)));
    Result emv = db.exec("SELECT EMPLEADO, VARIABLE, VALOR, DATO_EMP FROM EMV ORDER BY EMPLEADO "
                         "COLLATE \"C\", VARIABLE COLLATE \"C\"");
    for (int i = 0; i < emv.rows(); ++i)
        out.push_back("EMV|" + emv.text(i, 0) + "|" + emv.text(i, 1) + "|" + emv.text(i, 2) + "|" +
                      emv.text(i, 3));
    return out;
}

// Runs the same run on the file and on the server and compares what both
// wrote.
void expectSameRun(const Workspace& w, const std::string& file, const std::string& url,
                   const std::string& what) {
    SCOPED_TRACE(what);
    for (const char* name : {"SQL.trace", "PG.trace", "KOLT3SQL.txt", "KOLT3PG.txt"})
        fs::remove(w.path(name));
    const Outcome onFile = w.run(runArgs(file, "SQL"));
    const Outcome onServer = w.run(runArgs(url, "PG"));
    ASSERT_EQ(onFile.exitCode, 0) << onFile.err;
    ASSERT_EQ(onServer.exitCode, 0) << onServer.err;
    EXPECT_EQ(readOutput(w.path("KOLT3PG.txt")), readOutput(w.path("KOLT3SQL.txt")));
    const auto fileTrace = traceLines(w, "SQL");
    const auto serverTrace = traceLines(w, "PG");
    EXPECT_GT(fileTrace.size(), 3u);
    ASSERT_EQ(serverTrace.size(), fileTrace.size());
    for (std::size_t i = 1; i < fileTrace.size(); ++i)  // the first line names the listing's file
        ASSERT_EQ(serverTrace[i], fileTrace[i]) << "trace line " << i + 1;
    EXPECT_EQ(serverRecords(url), sqliteRecords(w.path(file)));
}

// The skip is made in SetUp, so without a server no test body runs at all. That includes the lost
// connection test, although it starts a cluster of its own.
class ServerRuns : public ::testing::Test {
protected:
    void SetUp() override { KOLT3_REQUIRE_SERVER(); }
};

// Makes the update number `update` of EMP wait on the advisory lock `key`,
// which holder takes now: a run writing through it then stops there until
// holder lets go.
void holdAtUpdate(Connection& holder, int update, int key) {
    holder.exec("CREATE SEQUENCE kolt3_test_updates");
    holder.exec("CREATE FUNCTION kolt3_test_hold() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF nextval('kolt3_test_updates') = " +
                std::to_string(update) + " THEN PERFORM pg_advisory_lock(" + std::to_string(key) +
                "); END IF; RETURN NEW; END $$");
    holder.exec("CREATE TRIGGER kolt3_test_hold BEFORE UPDATE ON EMP FOR EACH ROW EXECUTE FUNCTION "
                "kolt3_test_hold()");
    holder.exec("SELECT pg_advisory_lock(" + std::to_string(key) + ")");
}

// Whether the count query gives 1 within two minutes: a run that never gets
// there fails the test instead of hanging it.
bool countReachesOne(Connection& holder, const std::string& count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (test_support::rows(holder, count) != std::vector<std::string>{"1"} &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return test_support::rows(holder, count) == std::vector<std::string>{"1"};
}

// The count of sessions of this database waiting on the advisory lock key.
std::string waitersOn(int key) {
    return "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objid = " +
           std::to_string(key) +
           " AND NOT granted AND database = (SELECT oid FROM pg_database WHERE datname = "
           "current_database())";
}

TEST_F(ServerRuns, BothHostsWriteTheSameOnTheSameData) {
    Workspace w("kolt3_pg_same");
    ASSERT_EQ(w.run({"demo", "demo.db", "--employees", "300"}).exitCode, 0);
    ASSERT_EQ(w.run({"params", "set", "--db", "demo.db", "--concept", "RF01", "RetDebug", "1"})
                  .exitCode,
              0);
    {
        ScratchDatabase server;
        copyFileToServer(w.path("demo.db"), server.url());
        expectSameRun(w, "demo.db", server.url(), "the demo company, every employee traced");
    }
    // The golden company's runs, one after another: among them employees
    // that are not calculated, whose writes are undone.
    cli::test_support::initDatabase(w, "golden.db");
    for (const char* name : {"01-first-run", "02-zero-divisor", "03-health-rewritten"}) {
        cli::test_support::applySqlFile(w.path("golden.db"),
                                        cli::test_support::goldenDir() / name / "input.sql");
        ScratchDatabase server;
        copyFileToServer(w.path("golden.db"), server.url());
        // The file goes on to the next case with this run's results.
        expectSameRun(w, "golden.db", server.url(), name);
    }
}

TEST_F(ServerRuns, InitDemoAndParamsWorkOnTheServer) {
    Workspace w("kolt3_pg_admin");
    ScratchDatabase server;
    Outcome o = w.run({"init", server.url()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    o = w.run({"demo", server.url(), "--employees", "30"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("30 empleados"), std::string::npos) << o.out;
    o = w.run({"demo", server.url()});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find("ya tiene datos"), std::string::npos) << o.err;
    o = w.run({"init", server.url()});
    EXPECT_EQ(o.exitCode, 2) << o.err;

    o = w.run({"params", "set", "--db", server.url(), "--concept", "RF01", "RetFechaCorte",
               "2025-11-30"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    o = w.run({"params", "get", "--db", server.url(), "--concept", "RF01", "retfechacorte"});
    EXPECT_EQ(o.out, "82153 (2025-11-30)\n") << o.err;
    o = w.run({"params", "list", "--db", server.url(), "--concept", "RF01"});
    EXPECT_NE(o.out.find("RetFechaCorte     82153 (2025-11-30)"), std::string::npos) << o.out;
    o = w.run({"params", "get", "--db", server.url(), "--concept", "XX01", "RetDebug"});
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_NE(o.err.find("el concepto XX01 no existe en CPT"), std::string::npos) << o.err;
}

// The server's URL with another user or port.
std::string withUser(const std::string& url, const std::string& user) {
    // Everything between the scheme and the @ is replaced, so a password in the URL goes together
    // with the old user.
    const auto scheme = url.find("://") + 3;
    const auto at = url.find('@', scheme);
    return url.substr(0, scheme) + user + url.substr(at);
}

std::string withPort(const std::string& url, const std::string& port) {
    // The search for the colon starts at the @, which passes over the one in the scheme and one
    // before a password. With port 1, user@host:5432/db becomes user@host:1/db.
    const auto at = url.find('@');
    const auto colon = url.find(':', at);
    const auto slash = url.find('/', colon);
    return url.substr(0, colon + 1) + port + url.substr(slash);
}

TEST_F(ServerRuns, AServerThatCannotBeUsedStopsTheCommandWithItsMessage) {
    ScratchDatabase incomplete;
    {
        Connection c = incomplete.connect();
        postgres::createSchema(c);
        c.command("DROP TABLE TNM");
    }
    const std::string server = test_support::serverUrl();
    struct Case {
        const char* what;
        std::string url;
        std::vector<std::string> said;
    } const cases[] = {
        {"nobody listens on the port",
         withPort(server, "1"),
         {"no se puede conectar", "127.0.0.1"}},
        {"the login is refused", withUser(server, "nadie"), {"no se puede conectar", "\"nadie\""}},
        {"the database does not exist",
         server + "_no_existe",
         {"no se puede conectar", "no_existe"}},
        {"a table is missing", incomplete.url(), {"falta la tabla TNM"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Workspace w("kolt3_pg_fault");
        const Outcome o = w.run(runArgs(k.url, "PG"));
        EXPECT_EQ(o.exitCode, 3) << o.err;
        for (const auto& text : k.said) EXPECT_NE(o.err.find(text), std::string::npos) << o.err;
        EXPECT_TRUE(w.files().empty()) << "nothing written";
        const Outcome params = w.run({"params", "list", "--db", k.url, "--concept", "RF01"});
        EXPECT_EQ(params.exitCode, 3) << params.err;
    }
}

TEST_F(ServerRuns, AWriterHoldingTheTableIsWaitedForThenTheRunIsRefused) {
    Workspace w("kolt3_pg_lock");
    ASSERT_EQ(w.run({"demo", "demo.db", "--employees", "40"}).exitCode, 0);
    ScratchDatabase server;
    copyFileToServer(w.path("demo.db"), server.url());
    const auto before = serverRecords(server.url());

    Connection writer = server.connect();
    writer.command("BEGIN; LOCK TABLE EMP IN EXCLUSIVE MODE");
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> args = runArgs(server.url(), "PG");
    args.insert(args.end(), {"--wait", std::to_string(kLockWaitSeconds)});
    const Outcome o = w.run(args);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    writer.command("ROLLBACK");

    EXPECT_EQ(o.exitCode, 3) << o.err;
    EXPECT_NE(o.err.find("bloqueada por otra corrida o programa"), std::string::npos) << o.err;
    // Said while it waits, once.
    const std::string waiting =
        "se espera su turno hasta " + std::to_string(kLockWaitSeconds) + " s (--wait)";
    EXPECT_NE(o.err.find(waiting), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find(waiting), o.err.rfind(waiting)) << o.err;
    EXPECT_GE(waited, kLockWaitSeconds - 0.5);
    const auto trace = traceLines(w, "PG");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().rfind("Corrida detenida por la base de datos: ", 0), 0u) << trace.back();
    EXPECT_EQ(serverRecords(server.url()), before);
    // The refused run left no history.
    Connection reader = server.connect();
    EXPECT_EQ(test_support::rows(reader, "SELECT to_regclass('kolt3_run') IS NULL"),
              std::vector<std::string>{"t"});
    // Once the writer is done, the run goes through, and records itself.
    const Outcome again = w.run(runArgs(server.url(), "PG"));
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("Historial: corrida 1\n"), std::string::npos) << again.out;
}

// A private cluster of this test's own, which it stops in the middle of a
// run.
class PrivateCluster {
public:
    PrivateCluster() {
        const std::string script = std::string(KOLT3_SOURCE_DIR) + "/scripts/pg-start.sh";
        FILE* out = ::popen(script.c_str(), "r");
        char line[512];
        while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
            std::string l(line);
            while (!l.empty() && l.back() == '\n') l.pop_back();
            if (l.rfind("KOLT3_PG_DIR=", 0) == 0) dir = l.substr(13);
            if (l.rfind("KOLT3_PG_URL=", 0) == 0) url = l.substr(13);
        }
        if (out != nullptr) ::pclose(out);
    }
    ~PrivateCluster() {
        if (!dir.empty())
            std::system((std::string(KOLT3_SOURCE_DIR) + "/scripts/pg-stop.sh " + dir).c_str());
    }
    int stopNow() const { return std::system((dir + "/stop-now").c_str()); }
    int startAgain() const { return std::system((dir + "/start-again").c_str()); }

    std::string dir;
    std::string url;
};

TEST_F(ServerRuns, ALostConnectionRollsTheRunBackAndARerunGivesTheFullResult) {
    Workspace w("kolt3_pg_lost");
    ASSERT_EQ(w.run({"demo", "demo.db", "--employees", "2000"}).exitCode, 0);
    ASSERT_EQ(w.run({"params", "set", "--db", "demo.db", "--concept", "RF01", "RetDebug", "1"})
                  .exitCode,
              0);
    PrivateCluster cluster;
    ASSERT_FALSE(cluster.url.empty()) << "the private cluster did not start";
    copyFileToServer(w.path("demo.db"), cluster.url);
    const auto before = serverRecords(cluster.url);

    // The 300th update of EMP waits on a lock this test holds, so the
    // server is stopped while the run is certainly in the middle of its
    // walk, however fast the machine.
    Connection holder = Connection::open(cluster.url);
    holdAtUpdate(holder, 300, 4242);

    Outcome interrupted;
    std::thread run([&] { interrupted = w.run(runArgs(cluster.url, "PG")); });
    const bool reached = countReachesOne(holder, waitersOn(4242));
    EXPECT_EQ(cluster.stopNow(), 0);
    run.join();
    ASSERT_TRUE(reached) << "the run never reached its 300th update: " << interrupted.err;

    EXPECT_EQ(interrupted.exitCode, 3) << interrupted.err;
    EXPECT_NE(interrupted.err.find("se perdió la conexión con la base de datos"), std::string::npos)
        << interrupted.err;
    EXPECT_NE(interrupted.err.find("no se guardó ningún cambio"), std::string::npos)
        << interrupted.err;
    const auto trace = traceLines(w, "PG");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().rfind("Corrida detenida por la base de datos: se perdió la conexión", 0),
              0u)
        << trace.back();
    EXPECT_FALSE(fs::exists(w.path("KOLT3PG.txt"))) << "no listing of an interrupted run";

    ASSERT_EQ(cluster.startAgain(), 0);
    EXPECT_EQ(serverRecords(cluster.url), before) << "the interrupted run changed nothing";
    Connection::open(cluster.url).exec("DROP TRIGGER kolt3_test_hold ON EMP");
    fs::remove(w.path("PG.trace"));
    expectSameRun(w, "demo.db", cluster.url, "the run done again");
}

// A role that may hold one connection at a time, owning a database's
// tables, so its run can have no second connection; dropped at the end.
class OneConnectionRole {
public:
    OneConnectionRole() {
        static int made = 0;
        name_ = "kolt3_one_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
        Connection::open(test_support::serverUrl())
            .command("CREATE ROLE " + name_ + " LOGIN NOSUPERUSER CONNECTION LIMIT 1");
    }
    ~OneConnectionRole() {
        try {
            Connection::open(test_support::serverUrl()).command("DROP ROLE IF EXISTS " + name_);
        } catch (...) {}
    }
    OneConnectionRole(const OneConnectionRole&) = delete;
    OneConnectionRole& operator=(const OneConnectionRole&) = delete;

    // Gives the role the database's tables and returns its URL for them.
    std::string own(const std::string& url) const {
        Connection db = Connection::open(url);
        db.command("GRANT CREATE ON SCHEMA public TO " + name_ +
                   "; DO $$ DECLARE t text; BEGIN FOR t IN SELECT tablename FROM pg_tables "
                   "WHERE schemaname = 'public' LOOP EXECUTE format('ALTER TABLE %I OWNER TO " +
                   name_ + "', t); END LOOP; END $$");
        const auto at = url.find('@');
        return "postgresql://" + name_ + url.substr(at);
    }

private:
    std::string name_;
};

TEST_F(ServerRuns, WithoutASecondConnectionTheHistoryIsReadOnTheRunsOwnAndTheRunIsTheSame) {
    Workspace w("kolt3_pg_one_connection");
    ASSERT_EQ(w.run({"demo", "demo.db", "--employees", "300"}).exitCode, 0);
    ASSERT_EQ(w.run({"params", "set", "--db", "demo.db", "--concept", "RF01", "RetDebug", "1"})
                  .exitCode,
              0);
    const OneConnectionRole role;  // outlives the database it owns tables in
    ScratchDatabase server;
    copyFileToServer(w.path("demo.db"), server.url());
    const std::string url = role.own(server.url());
    // The role's one connection is the run's: a second one is refused.
    Connection first = Connection::open(url);
    EXPECT_THROW(Connection::open(url), host::DataSourceError);
    first = Connection();
    expectSameRun(w, "demo.db", url, "a role allowed one connection");
}

TEST_F(ServerRuns, ALostHistoryConnectionStopsTheRunAndNothingIsSaved) {
    Workspace w("kolt3_pg_lost_history");
    ASSERT_EQ(w.run({"demo", "demo.db", "--employees", "2000"}).exitCode, 0);
    ASSERT_EQ(w.run({"params", "set", "--db", "demo.db", "--concept", "RF01", "RetDebug", "1"})
                  .exitCode,
              0);
    ScratchDatabase server;
    copyFileToServer(w.path("demo.db"), server.url());
    const auto before = serverRecords(server.url());

    // The 20th update of EMP waits on a lock this test holds: the run is
    // then past its first employees, and its history stream (2,000
    // employees' rows, more than the connection's buffers hold) is still
    // being sent.
    Connection holder = Connection::open(server.url());
    holdAtUpdate(holder, 20, 4243);

    Outcome interrupted;
    // The run may use two processors: one thread reads its history, on
    // one stream, so the stream is still copying when the run is held.
    std::thread run([&] {
        cpu_set_t mask;
        if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
            cpu_set_t two;
            CPU_ZERO(&two);
            for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
                if (CPU_ISSET(cpu, &mask)) {
                    CPU_SET(cpu, &two);
                    ++kept;
                }
            sched_setaffinity(0, sizeof two, &two);  // the command takes the thread's mask
        }
        interrupted = w.run(runArgs(server.url(), "PG"));
    });
    const bool reached = countReachesOne(holder, waitersOn(4243));
    // The stream's connection, still copying, is ended by the server.
    const auto stream =
        test_support::rows(holder, "SELECT state FROM pg_stat_activity WHERE application_name = "
                                   "'kolt3 historial' AND datname = current_database()");
    const auto ended = test_support::
        rows(holder,
             "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = "
             "'kolt3 historial' AND datname = current_database()");
    holder.exec("SELECT pg_advisory_unlock(4243)");
    run.join();
    ASSERT_TRUE(reached) << "the run never reached its 20th update: " << interrupted.err;
    EXPECT_EQ(stream, std::vector<std::string>{"active"}) << "the history is streamed";
    EXPECT_EQ(ended, std::vector<std::string>{"t"});

    EXPECT_EQ(interrupted.exitCode, 3) << interrupted.err;
    EXPECT_NE(interrupted.err.find("se perdió la conexión con la base de datos"), std::string::npos)
        << interrupted.err;
    EXPECT_NE(interrupted.err.find("no se guardó ningún cambio"), std::string::npos)
        << interrupted.err;
    const auto trace = traceLines(w, "PG");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().rfind("Corrida detenida por la base de datos: se perdió la conexión", 0),
              0u)
        << trace.back();
    EXPECT_FALSE(fs::exists(w.path("KOLT3PG.txt"))) << "no listing of an interrupted run";
    holder.exec("DROP TRIGGER kolt3_test_hold ON EMP");
    EXPECT_EQ(serverRecords(server.url()), before) << "the interrupted run changed nothing";
    if (test_support::rows(holder, "SELECT to_regclass('kolt3_run') IS NULL") ==
        std::vector<std::string>{"f"}) {
        EXPECT_EQ(test_support::rows(holder, "SELECT count(*) FROM KOLT3_RUN"),
                  std::vector<std::string>{"0"})
            << "no run recorded";
    }
}

TEST_F(ServerRuns, AHistoryConnectionThatWouldWaitForTheTableLeavesTheHistoryToTheRun) {
    Workspace w("kolt3_pg_history_lock");
    ASSERT_EQ(w.run({"demo", "demo.db", "--employees", "300"}).exitCode, 0);
    ASSERT_EQ(w.run({"params", "set", "--db", "demo.db", "--concept", "RF01", "RetDebug", "1"})
                  .exitCode,
              0);
    ScratchDatabase server;
    copyFileToServer(w.path("demo.db"), server.url());

    // The first update of EMP waits on a lock this test holds: the run has
    // then read its first employee's history (and holds its share of
    // NOMINA_HIST), and opens its history stream with a later employee.
    Connection holder = Connection::open(server.url());
    holdAtUpdate(holder, 1, 4244);

    Outcome outcome;
    std::thread run([&] { outcome = w.run(runArgs(server.url(), "PG")); });
    const bool paused = countReachesOne(holder, waitersOn(4244));
    // Another program asks for the whole table, and waits for the run.
    Connection locker = Connection::open(server.url());
    bool locked = false;
    std::string lockError;
    std::thread lock([&] {
        try {
            locker.command("SET lock_timeout = '30s'; BEGIN; LOCK TABLE NOMINA_HIST IN ACCESS "
                           "EXCLUSIVE MODE");
            locked = true;
            locker.command("ROLLBACK");
        } catch (const std::exception& e) {
            lockError = e.what();
        }
    });
    const bool queued = countReachesOne(
        holder, "SELECT count(*) FROM pg_locks WHERE relation = 'nomina_hist'::regclass AND mode "
                "= 'AccessExclusiveLock' AND NOT granted"
                " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())");
    holder.exec("SELECT pg_advisory_unlock(4244)");
    run.join();
    lock.join();
    ASSERT_TRUE(paused) << "the run never reached its first update: " << outcome.err;
    ASSERT_TRUE(queued) << "the other program's lock was never asked for: " << lockError;

    // The run went on without its stream, and the other program had the
    // table after it.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(locked) << lockError;
    holder.exec("DROP TRIGGER kolt3_test_hold ON EMP");
    const Outcome onFile = w.run(runArgs("demo.db", "SQL"));
    ASSERT_EQ(onFile.exitCode, 0) << onFile.err;
    EXPECT_EQ(readOutput(w.path("KOLT3PG.txt")), readOutput(w.path("KOLT3SQL.txt")));
    EXPECT_EQ(serverRecords(server.url()), sqliteRecords(w.path("demo.db")));
}

}  // namespace
}  // namespace kolt3::postgres
