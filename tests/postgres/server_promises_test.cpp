// What a run on a server promises beside what a run on a file does: a
// table it cannot tell employees apart in stops it before anything
// changes; a superuser connection is said; a commit whose reply is lost is
// told as it ended; a refused record write undoes only that employee.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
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

std::vector<std::string> runArgs(const std::string& db,
                                 const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"run",        "--db",   db,           "--concept",
                                  "RF01",       "--from", "2025-07-01", "--to",
                                  "2026-06-30", "--web",  "--user",     "PG",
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
        cli::test_support::applySqlFile(w.path("golden.db"), cli::test_support::goldenDir() /
                                                                 "01-first-run" / "input.sql");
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
        for (const auto& r : rows("SELECT EMPLEADO, VARIABLE, VALOR FROM EMV ORDER BY 1, 2"))
            all.push_back(r);
        if (rows("SELECT to_regclass('kolt3_run') IS NULL") == std::vector<std::string>{"f"})
            for (const auto& r : rows("SELECT RUN_ID, KIND FROM KOLT3_RUN ORDER BY 1"))
                all.push_back(r);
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
    EXPECT_NE(o.err.find("solo difieren en espacios al final ('E002', 'E002 ')"), std::string::npos)
        << o.err;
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
            } catch (...) {}
        }
    } dropRole{server->url(), role};
    const std::string warning =
        "es de un superusuario: el filtro (--filter) puede leer y escribir archivos del servidor";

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

// ---- a commit whose reply is lost ---------------------------------------------------

// A proxy on loopback between the command and the server that cuts the
// connection at the first COMMIT it sees: after passing it on (the server
// commits, its reply is lost), or before (the server never gets it); and
// then, if told, takes no more connections (nobody can ask the server).
class CuttingProxy {
public:
    enum class Cut { AfterCommit, BeforeCommit, AfterCommitThenGone };

    CuttingProxy(const std::string& serverUrl, Cut cut) : cut_(cut) {
        const auto at = serverUrl.find('@');
        const auto colon = serverUrl.find(':', at);
        const auto slash = serverUrl.find('/', colon);
        serverPort_ = std::stoi(serverUrl.substr(colon + 1, slash - colon - 1));
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 8);
        socklen_t n = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
        url_ = serverUrl.substr(0, colon + 1) + std::to_string(ntohs(a.sin_port)) +
               serverUrl.substr(slash);
        accepting_ = std::thread([this] { accept(); });
    }
    ~CuttingProxy() {
        stop_ = true;
        closeListener();
        accepting_.join();
        for (std::thread& t : pumps_) t.join();
    }
    const std::string& url() const { return url_; }

private:
    void closeListener() {
        const int fd = listener_.exchange(-1);
        if (fd >= 0) {
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
    }
    void accept() {
        for (;;) {
            const int fd = listener_;
            if (fd < 0 || stop_) return;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(fd, nullptr, nullptr);
            if (client < 0) continue;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<std::uint16_t>(serverPort_));
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            pumps_.emplace_back([this, client, server] { pump(client, server); });
        }
    }
    void pump(int client, int server) {
        char buffer[65536];
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        while (!stop_) {
            if (::poll(p, 2, 50) <= 0) continue;
            if (p[0].revents != 0) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                const std::string_view sent(buffer, static_cast<std::size_t>(n));
                const bool commit = sent.find(std::string_view("Q\0\0\0\x0b"
                                                               "COMMIT\0",
                                                               12)) != std::string_view::npos;
                if (commit && !cut_done_.exchange(true)) {
                    if (cut_ != Cut::BeforeCommit) {
                        (void)!::write(server, buffer, static_cast<std::size_t>(n));
                        std::this_thread::sleep_for(
                            std::chrono::milliseconds(300));  // the server commits
                    }
                    if (cut_ == Cut::AfterCommitThenGone) closeListener();
                    break;
                }
                if (::write(server, buffer, static_cast<std::size_t>(n)) != n) break;
            }
            if (p[1].revents != 0) {
                const ssize_t n = ::read(server, buffer, sizeof buffer);
                if (n <= 0 || ::write(client, buffer, static_cast<std::size_t>(n)) != n) break;
            }
        }
        ::close(client);
        ::close(server);
    }

    Cut cut_;
    int serverPort_ = 0;
    std::atomic<int> listener_{-1};
    std::string url_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_done_{false};
    std::thread accepting_;
    std::vector<std::thread> pumps_;
};

// When the connection is lost with the commit's reply, the command learns
// from a new connection whether the server saved the run (its own history
// row, written in the same transaction, and the transaction's state), and
// says it; when it cannot learn it, it says the outcome is unknown, how to
// check it, and exits 5. The same for an undo.
TEST_F(GoldenServer, ALostCommitReplyIsToldAsTheServerEndedIt) {
    using Cut = CuttingProxy::Cut;
    struct Case {
        const char* what;
        bool undo;
        Cut cut;
        int exitCode;
        bool saved;
        std::vector<std::string> said;  // on standard error
    } const cases[] = {
        {"a run, the reply lost after the server committed",
         false,
         Cut::AfterCommit,
         0,
         true,
         {"comprobó que la corrida se guardó"}},
        {"a run, the commit never reached the server",
         false,
         Cut::BeforeCommit,
         4,
         false,
         {"el servidor no los guardó", "no se guardó nada de la corrida"}},
        {"a run, the server out of reach afterwards",
         false,
         Cut::AfterCommitThenGone,
         5,
         true,
         {"no se pudo saber si se guardaron",
          "no se sabe si la corrida se guardó: consulte 'kolt3 history --db "}},
        {"an undo, the reply lost after the server committed",
         true,
         Cut::AfterCommit,
         0,
         true,
         {"comprobó que la reversión se guardó"}},
        {"an undo, the commit never reached the server",
         true,
         Cut::BeforeCommit,
         3,
         false,
         {"el servidor no los guardó", "no se cambió nada"}},
        {"an undo, the server out of reach afterwards",
         true,
         Cut::AfterCommitThenGone,
         5,
         true,
         {"no se sabe si la reversión se guardó"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DROP TABLE IF EXISTS KOLT3_RUN_EMPLOYEE; DROP TABLE IF EXISTS KOLT3_RUN;"
             "UPDATE EMP SET PROCEDIMTO = '1', PORC_RET = 3.25 WHERE EMPLEADO = 'E001';"
             "UPDATE EMP SET PROCEDIMTO = '2', PORC_RET = 8.5 WHERE EMPLEADO = 'E002';"
             "UPDATE EMP SET PROCEDIMTO = '1', PORC_RET = 1.5 WHERE EMPLEADO = 'E003';"
             "UPDATE EMP SET PROCEDIMTO = '2', PORC_RET = 2 WHERE EMPLEADO = 'E004'");
        if (c.undo) {
            ASSERT_EQ(w.run(runArgs(server->url())).exitCode, 0);
        }
        const std::vector<std::string> before = state();
        Outcome o;
        {
            CuttingProxy proxy(server->url(), c.cut);
            o = c.undo ? w.run({"undo", "--db", proxy.url(), "1"}) : w.run(runArgs(proxy.url()));
        }
        EXPECT_EQ(o.exitCode, c.exitCode) << o.out << o.err;
        for (const std::string& text : c.said)
            EXPECT_NE(o.err.find(text), std::string::npos) << o.err;
        EXPECT_EQ(state() != before, c.saved) << "what the server holds";
        EXPECT_EQ(o.out.find("Historial: corrida 1") != std::string::npos,
                  !c.undo && c.exitCode == 0)
            << o.out;
    }
}

// ---- a refused record write ---------------------------------------------------------

// A record write the database refuses undoes that employee's writes only:
// the run goes on, saves the others, says who was not updated and exits 4,
// on a file as on a server (which used to stop the whole run, exit 3).
class RefusedWrite : public ::testing::TestWithParam<bool> {};

TEST_P(RefusedWrite, UndoesThatEmployeesWritesOnlyAndTheRunExitsFour) {
    const bool onServer = GetParam();
    if (onServer) KOLT3_REQUIRE_SERVER();
    struct Case {
        const char* what;
        const char* fileTrigger;
        const char* serverTrigger;
    } const cases[] = {
        {"the employee record",
         "CREATE TRIGGER refuse BEFORE UPDATE ON EMP WHEN OLD.EMPLEADO = 'E003' "
         "BEGIN SELECT RAISE(ABORT, 'registro bloqueado'); END",
         "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "IF OLD.EMPLEADO = 'E003' THEN RAISE EXCEPTION 'registro bloqueado'; END IF; RETURN NEW; "
         "END $$;"
         "CREATE TRIGGER refuse BEFORE UPDATE ON EMP FOR EACH ROW EXECUTE FUNCTION refuse()"},
        {"the employee's health variable",
         "CREATE TRIGGER refuse BEFORE INSERT ON EMV WHEN NEW.EMPLEADO = 'E003' "
         "BEGIN SELECT RAISE(ABORT, 'registro bloqueado'); END",
         "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "IF NEW.EMPLEADO = 'E003' THEN RAISE EXCEPTION 'registro bloqueado'; END IF; RETURN NEW; "
         "END $$;"
         "CREATE TRIGGER refuse BEFORE INSERT ON EMV FOR EACH ROW EXECUTE FUNCTION refuse()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace w("kolt3_refused_write");
        cli::test_support::initDatabase(w, "golden.db");
        cli::test_support::applySqlFile(w.path("golden.db"), cli::test_support::goldenDir() /
                                                                 "01-first-run" / "input.sql");
        std::unique_ptr<ScratchDatabase> server;
        std::string db = w.path("golden.db").string();
        if (onServer) {
            server = std::make_unique<ScratchDatabase>();
            copyFileToServer(w.path("golden.db"), server->url());
            db = server->url();
            Connection(server->connect()).command(c.serverTrigger);
        } else {
            cli::test_support::Db(w.path("golden.db")).exec(c.fileTrigger);
        }
        const auto rows = [&](const std::string& sql) {
            if (!onServer) return cli::test_support::Db(w.path("golden.db")).rows(sql);
            Connection s = server->connect();
            return test_support::rows(s, sql);
        };
        const auto e003 = "SELECT PROCEDIMTO, CAST(round(PORC_RET * 100) AS INTEGER) FROM EMP "
                          "WHERE EMPLEADO = 'E003'";
        const std::vector<std::string> e003Before = rows(e003);
        const Outcome o = w.run(runArgs(db));
        EXPECT_EQ(o.exitCode, 4) << o.out << o.err;
        EXPECT_NE(o.err.find(
                      "1 empleado no se actualizó por un error de escritura; el primero, E003"),
                  std::string::npos)
            << o.err;
        EXPECT_NE(o.err.find("registro bloqueado"), std::string::npos) << o.err;
        EXPECT_NE(o.out.find("actualizados: 1 (con cambios: 1), no actualizados por error de "
                             "escritura: 1"),
                  std::string::npos)
            << o.out;
        EXPECT_NE(o.out.find("Historial: corrida 1\n"), std::string::npos) << o.out;
        EXPECT_EQ(rows(e003), e003Before);
        EXPECT_EQ(rows("SELECT count(*) FROM EMV WHERE EMPLEADO = 'E003'"),
                  std::vector<std::string>{"0"});
        EXPECT_EQ(rows("SELECT PROCEDIMTO, CAST(round(PORC_RET * 100) AS INTEGER) FROM EMP WHERE "
                       "EMPLEADO = 'E002'"),
                  std::vector<std::string>{"2|479"});
        EXPECT_EQ(rows("SELECT OUTCOME FROM KOLT3_RUN_EMPLOYEE WHERE EMPLEADO = 'E003'"),
                  std::vector<std::string>{"NO_CALCULADO"});
    }
}

INSTANTIATE_TEST_SUITE_P(BothHosts, RefusedWrite, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Server" : "File");
                         });

// ---- waiting for another writer -------------------------------------------------

// The golden company on a file or on a server, without its lookup indexes
// (as another program leaves it), and another writer of it.
class WaitTurn : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) KOLT3_REQUIRE_SERVER();
        cli::test_support::initDatabase(w, "golden.db");
        cli::test_support::applySqlFile(w.path("golden.db"), cli::test_support::goldenDir() /
                                                                 "01-first-run" / "input.sql");
        if (!GetParam()) {
            cli::test_support::Db file(w.path("golden.db"));
            for (const std::string& name : file.rows(
                     "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'KOLT3%'"))
                file.exec("DROP INDEX " + name);
            db = w.path("golden.db").string();
            return;
        }
        server = std::make_unique<ScratchDatabase>();
        copyFileToServer(w.path("golden.db"), server->url());
        Connection c = server->connect();
        for (const std::string& name :
             test_support::rows(c,
                                "SELECT indexname FROM pg_indexes WHERE indexname LIKE 'kolt3%'"))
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
        writer->command("BEGIN; LOCK TABLE EMP, NOMINA_HIST, AUSENCIA, VARIABLE_TRAB, EMV, "
                        "CPT_PARAM, VALOR_LEGAL, "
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

// A writer that finishes within --wait (by default a minute; a run used
// to give up after 5 s): the run waits its turn, says so, and then goes
// through with its lookup indexes.
TEST_P(WaitTurn, AWriterThatFinishesIsWaitedForAndTheRunGoesThrough) {
    hold();
    std::thread later([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5500));
        release();
    });
    const Outcome o = w.run(runArgs(db));
    later.join();
    EXPECT_EQ(o.exitCode, 0) << o.out << o.err;
    EXPECT_NE(o.err.find("se espera su turno hasta 60 s (--wait)"), std::string::npos) << o.err;
    EXPECT_NE(o.out.find("Historial: corrida 1\n"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("no se pudo crear el índice"), std::string::npos) << o.out;
}

// On a server, a run that finds another run writing waits for it to end
// before its own transaction begins, so it never writes over rows the
// other changes (it used to stop on their conflict); past --wait it stops.
TEST_P(WaitTurn, ARunWaitsForAnotherRunOfTheSameServerDatabase) {
    if (!GetParam())
        GTEST_SKIP() << "a file's runs wait for each other through its write lock (above)";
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

// Runs started together on one database each wait their turn: every one
// goes through under its own run number, none stops on another's lock or
// changes (on a server the second used to stop when the first committed
// rows it had changed too).
TEST_P(WaitTurn, RunsStartedTogetherEachWaitTheirTurn) {
    Workspace many("kolt3_wait_many");
    ASSERT_EQ(many.run({"demo", "demo.db", "--employees", "1500"}).exitCode, 0);
    std::string target = many.path("demo.db").string();
    std::unique_ptr<ScratchDatabase> company;
    if (GetParam()) {
        company = std::make_unique<ScratchDatabase>();
        copyFileToServer(many.path("demo.db"), company->url());
        target = company->url();
    }
    constexpr int kRuns = 3;
    std::vector<Outcome> outcomes(kRuns);
    std::vector<std::unique_ptr<Workspace>> places;  // each run's outputs of its own
    for (int i = 0; i < kRuns; ++i) places.push_back(std::make_unique<Workspace>("kolt3_wait_run"));
    std::vector<std::thread> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.emplace_back([&, i] {
            outcomes[static_cast<std::size_t>(i)] =
                places[static_cast<std::size_t>(i)]->run(runArgs(target));
        });
    for (std::thread& t : runs) t.join();
    std::set<std::string> numbers;
    for (const Outcome& o : outcomes) {
        EXPECT_EQ(o.exitCode, 0) << o.out << o.err;
        const auto at = o.out.find("Historial: corrida ");
        if (at != std::string::npos) numbers.insert(o.out.substr(at, o.out.find('\n', at) - at));
    }
    EXPECT_EQ(numbers, (std::set<std::string>{"Historial: corrida 1", "Historial: corrida 2",
                                              "Historial: corrida 3"}))
        << outcomes[0].out << outcomes[1].out << outcomes[2].out;
}

INSTANTIATE_TEST_SUITE_P(BothHosts, WaitTurn, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Server" : "File");
                         });

}  // namespace
}  // namespace kolt3::postgres
