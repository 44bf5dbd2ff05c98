// The database backends, an SQLite file and a server database side by side:
// what the command gets through host::Backend, the choice by the --db value,
// and the copy of a file's rows to a server.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/database_url.h"
#include "host/backend.h"
#include "host/postgres/backend.h"
#include "host/postgres/schema.h"
#include "host/sqlite/backend.h"
#include "host/sqlite/database.h"
#include "host/sqlite/table_source.h"
#include "tests/cli/command_runner.h"
#include "tests/postgres/pg_support.h"

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;
using postgres::test_support::ScratchDatabase;
using test_support::Outcome;
using test_support::Workspace;

// The message of what `f` throws as E; empty when it throws nothing.
template <class E, class F> std::string thrown(F&& f) {
    // Only E is caught, so an exception of another type leaves the helper and fails the test
    // instead of passing for a message.
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "";
}

TEST(BackendChoice, TheDbValueNamesAFileOrAServer) {
    struct Case {
        const char* db;
        bool server;
        const char* name;  // as the command shows it
    } const cases[] = {
        {"out/demo.db", false, "out/demo.db"},
        {"postgresql.db", false, "postgresql.db"},
        {"./postgresql://x", false, "./postgresql://x"},
        {"postgresql://ana@127.0.0.1:5432/nomina", true, "postgresql://ana@127.0.0.1:5432/nomina"},
        {"postgres://ana:secreta@db/nomina", true, "postgres://ana:***@db/nomina"},
        {"postgresql://db/nomina?password=secreta&sslmode=off", true,
         "postgresql://db/nomina?password=***&sslmode=off"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<host::Backend> backend = openBackend(c.db);
        EXPECT_EQ(backend->name(), c.name) << c.db;
        // Both casts are checked, so a backend of some third type would fail as well.
        EXPECT_EQ(dynamic_cast<postgres::PgBackend*>(backend.get()) != nullptr, c.server) << c.db;
        EXPECT_EQ(dynamic_cast<sqlite::SqliteBackend*>(backend.get()) != nullptr, !c.server)
            << c.db;
    }
}

// The parameter of the Backends tests, each of which runs once for a file and once for a server.
struct Kind {
    const char* name;
    bool server;
    const char* notEmpty;  // what openEmpty says of a database with rows
};

const Kind kKinds[] = {
    {"File", false, "el archivo ya tiene datos; no se modificó"},
    {"Server", true, "la base de datos ya tiene datos; no se modificó"},
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Kind. Without it
// a failing test would print the raw bytes of the struct.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

// Rows for a new database: writes one concept with a parameter in place,
// or gives tables that end with `failAt` refused.
class FakeRows final : public host::InitialRows {
public:
    // With writeFile any text in failAt refuses the write. With tables() it must be a table's
    // name, and only that table is refused.
    explicit FakeRows(const fs::path& scratch, std::string failAt = "")
        : scratch_(scratch), failAt_(std::move(failAt)) {}

    // Inserts rows only, so the backend must have made the tables in the file before calling this.
    void writeFile(const std::string& path) override {
        filled.push_back(path);
        if (!failAt_.empty()) throw std::runtime_error("escritura rechazada");
        test_support::Db(path).exec(
            "INSERT INTO CPT (CONCEPTO, NOMBRE) VALUES ('RF01', 'RETENCION');"
            "INSERT INTO CPT_PARAM VALUES ('RF01', 'RetVlrUVT', '49799')");
    }

    // Builds a complete SQLite file in the scratch path and hands out its tables. It works once
    // per object: on a second call openEmpty would find the rows of the first.
    host::TableSource& tables() override {
        filled.push_back("tables");
        sqlite::SqliteBackend made(scratch_.string());
        made.openEmpty();
        made.init();
        test_support::Db(scratch_).exec(
            "INSERT INTO CPT (CONCEPTO, NOMBRE) VALUES ('RF01', 'RETENCION');"
            "INSERT INTO CPT_PARAM VALUES ('RF01', 'RetVlrUVT', '49799')");
        file_ = sqlite::Database::open(scratch_.string(), sqlite::Database::Mode::Existing);
        source_ = std::make_unique<Source>(file_.get(), failAt_);
        return *source_;
    }

    std::vector<std::string> filled;  // what the backend asked for, in order

private:
    // Passes each request on to the file's tables except the one named failAt, so a copy can break
    // after other tables have already been read.
    class Source final : public host::TableSource {
    public:
        Source(sqlite3* db, std::string failAt) : file_(db), failAt_(std::move(failAt)) {}
        std::unique_ptr<host::TableRows> rows(const std::string& table) override {
            if (table == failAt_) throw host::DataSourceError("no se puede leer " + table);
            return file_.rows(table);
        }

    private:
        sqlite::FileTables file_;
        std::string failAt_;
    };

    fs::path scratch_;
    std::string failAt_;
    sqlite::Database file_;
    // Reads through the connection that file_ owns. Declared after it, it is destroyed first,
    // while the connection is still open.
    std::unique_ptr<Source> source_;
};

// Runs the same test against an SQLite file in the workspace or a scratch database on a server.
// The helpers exec and rows reach the database without the backend under test, so its results are
// checked from outside.
class Backends : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam().server) {
            KOLT3_REQUIRE_SERVER();
            scratch_ = std::make_unique<ScratchDatabase>();
            db_ = scratch_->url();
        } else {
            db_ = w.path("company.db").string();
        }
    }

    // Gives a new backend on the same database at each call, which lets a test see what was really
    // stored and not what an earlier object remembers.
    std::unique_ptr<host::Backend> open() const { return openBackend(db_); }
    void exec(const std::string& sql) const {
        if (!GetParam().server) return test_support::Db(db_).exec(sql);
        postgres::Connection c = postgres::Connection::open(db_);
        c.command(sql);
    }
    // Each row comes back as one text with its columns joined by a bar, as in
    // RF01|RetVlrUVT|49799.
    std::vector<std::string> rows(const std::string& sql) const {
        if (!GetParam().server) return test_support::Db(db_).rows(sql);
        postgres::Connection c = postgres::Connection::open(db_);
        return postgres::test_support::rows(c, sql);
    }
    // The tables the database holds, by name.
    std::vector<std::string> tables() const {
        // PostgreSQL folds unquoted names to lower case, so both queries return upper case to be
        // comparable with the schema's list.
        return rows(GetParam().server
                        ? "SELECT upper(table_name) FROM information_schema.tables "
                          "WHERE table_schema = 'public' ORDER BY 1"
                        : "SELECT upper(name) FROM sqlite_master WHERE type = 'table' ORDER BY 1");
    }
    // The tables of the schema, by name.
    static std::vector<std::string> schema() {
        // Sorted because tables() returns its names in order, and the two lists are compared
        // element by element.
        std::vector<std::string> names = postgres::schemaTables();
        std::sort(names.begin(), names.end());
        return names;
    }
    // openEmpty comes before init, since it is the call that refuses a database with rows. The
    // backend is released on return, so tests go on with one of their own.
    void initialise() const {
        const std::unique_ptr<host::Backend> made = open();
        made->openEmpty();
        made->init();
    }

    Workspace w{"kolt3_backends"};
    std::unique_ptr<ScratchDatabase> scratch_;
    std::string db_;
};

TEST_P(Backends, InitMakesTheSchemaAndRefusesADatabaseWithRows) {
    initialise();
    EXPECT_EQ(tables(), schema());
    {
        // A database with the schema and no rows is still empty.
        const std::unique_ptr<host::Backend> again = open();
        again->openEmpty();
        again->init();
    }
    // A single row in one table is enough for the refusal, and the count at the end shows that the
    // row survived it.
    exec("INSERT INTO CPT (CONCEPTO, NOMBRE) VALUES ('RF01', 'RETENCION')");
    const std::unique_ptr<host::Backend> full = open();
    EXPECT_EQ(thrown<host::DatabaseNotEmpty>([&] { full->openEmpty(); }), GetParam().notEmpty);
    EXPECT_EQ(rows("SELECT count(*) FROM CPT"), std::vector<std::string>{"1"});
}

// Parameter names match in any letter case. Setting retvlruvt changes the value of the existing
// RetVlrUVT and adds no second row, while a new name is stored as given. A parameter that is not
// there is nullopt, not an empty text.
TEST_P(Backends, TheParametersAreTheDatabasesOwn) {
    initialise();
    exec("INSERT INTO CPT (CONCEPTO, NOMBRE) VALUES ('RF01', 'RETENCION');"
         "INSERT INTO CPT_PARAM VALUES ('RF01', 'RetVlrUVT', '49799')");
    const std::unique_ptr<host::Backend> db = open();
    host::ParameterStore& params = db->params();
    EXPECT_TRUE(params.conceptExists("RF01"));
    EXPECT_FALSE(params.conceptExists("RF23"));
    params.set("RF01", "retvlruvt", "50000");  // the stored spelling stays
    params.set("RF01", "RetSemDenB", "13");
    EXPECT_EQ(params.get("RF01", "RETVLRUVT"), std::optional<std::string>("50000"));
    EXPECT_EQ(params.get("RF01", "RetDebug"), std::nullopt);
    const std::vector<std::pair<std::string, std::string>> listed{{"RetSemDenB", "13"},
                                                                  {"RetVlrUVT", "50000"}};
    EXPECT_EQ(params.list("RF01"), listed);
    EXPECT_EQ(rows("SELECT PARAMETRO, VALOR FROM CPT_PARAM ORDER BY 1"),
              (std::vector<std::string>{"RetSemDenB|13", "RetVlrUVT|50000"}));
    // Making the schema creates no run, so a new database reports no history.
    EXPECT_FALSE(db->history().hasHistory());
}

TEST_P(Backends, AnExistingDatabaseNeedsEveryTableAndNamesItselfWhenItLacksOne) {
    // The database exists but holds only a foreign table. For a file it must first be created,
    // which is why this branch opens it with CreateIfMissing.
    if (GetParam().server) exec("CREATE TABLE OTRA (A text)");
    else
        sqlite::execute(sqlite::Database::open(db_, sqlite::Database::Mode::CreateIfMissing).get(),
                        "CREATE TABLE OTRA (A text)");
    // History, parameters and host are three separate ways into a database. Each is tried on a new
    // backend, so the check made by one cannot cover for another.
    for (const auto& use :
         std::vector<std::function<void(host::Backend&)>>{[](host::Backend& b) { b.history(); },
                                                          [](host::Backend& b) { b.params(); },
                                                          [](host::Backend& b) {
                                                              b.openHost(nullptr);
                                                          }}) {
        const std::unique_ptr<host::Backend> db = open();
        const std::string message = thrown<host::DataSourceError>([&] { use(*db); });
        EXPECT_NE(message.find(db->name()), std::string::npos) << message;
        EXPECT_NE(message.find("falta la tabla"), std::string::npos) << message;
    }
}

TEST_P(Backends, TheRunsHostIsOpenedOnceAndItsHistoryNeedsIt) {
    initialise();
    const std::unique_ptr<host::Backend> db = open();
    // Both calls work through the run's host, so asking for them before openHost is a programming
    // error and throws logic_error.
    EXPECT_THROW(db->runHistory(), std::logic_error);
    EXPECT_THROW(db->checkWritable(), std::logic_error);
    host::DatabaseHost& host = db->openHost(nullptr);
    // A second call must return the same host: another one would have its own transaction, apart
    // from the one the run's history is written in.
    EXPECT_EQ(&db->openHost(nullptr), &host);
    EXPECT_EQ(host.name(), db->name());
    EXPECT_EQ(db->checkWritable().result, host::WriteCheck::Result::Writable);
    // A file has no users; a server's connection is a superuser's as the
    // server says of the role.
    const bool superuser =
        GetParam().server && rows("SELECT rolsuper FROM pg_roles WHERE rolname = current_user") ==
                                 std::vector<std::string>{"t"};
    EXPECT_EQ(db->superuser(), superuser);
    // The run's history goes through the host's connection, inside its run.
    host::RunSettings settings;
    settings.user = "ANA";
    // The first record is rolled back and must vanish. Had the store written through a connection
    // of its own, the record would have outlived the host's rollback.
    host.beginRun();
    std::unique_ptr<host::RunHistoryStore> runs = db->runHistory();
    runs->recordRun(settings, host::RunRecord{});
    host.rollbackRun();
    EXPECT_FALSE(runs->hasHistory());
    host.beginRun();
    const std::int64_t id = runs->recordRun(settings, host::RunRecord{});
    host.commitRun();
    // Read through a new backend, so the record is found because it was committed and not because
    // the writing connection can see it.
    const auto recorded = open()->history().findRun(id);
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(recorded->settings.user, "ANA");
}

// SQLite allows one writer per file, so another program's open write makes the file busy for a
// run. On a server a lock on one table does not count against the database as a whole.
TEST_P(Backends, AFileBeingWrittenIsBusyForARunAServerIsNot) {
    initialise();
    const std::unique_ptr<host::Backend> db = open();
    db->openHost(nullptr);
    if (GetParam().server) {
        postgres::Connection writer = postgres::Connection::open(db_);
        // EXCLUSIVE mode holds back writers of EMP but not plain readers. The lock lasts until the
        // connection closes at the return below.
        writer.command("BEGIN; LOCK TABLE EMP IN EXCLUSIVE MODE");
        EXPECT_EQ(db->checkWritable().result, host::WriteCheck::Result::Writable);
        return;
    }
    test_support::Db writer(db_);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first change, so the
    // check meets a file that is already locked.
    writer.exec("BEGIN IMMEDIATE");
    const host::WriteCheck check = db->checkWritable();
    EXPECT_EQ(check.result, host::WriteCheck::Result::Busy);
    EXPECT_FALSE(check.reason.empty());
}

// There is no call to init here: fill makes the schema as well as the rows.
TEST_P(Backends, AFillWritesAFileInPlaceAndCopiesToAServerInOneTransaction) {
    const std::unique_ptr<host::Backend> db = open();
    db->openEmpty();
    FakeRows made(w.path("scratch.db"));
    db->fill(made);
    // Shows the way each kind takes: a file backend asks once for its own path to be written, a
    // server backend asks once for tables to copy from.
    EXPECT_EQ(made.filled, std::vector<std::string>{GetParam().server ? "tables" : db_});
    EXPECT_EQ(tables(), schema());
    EXPECT_EQ(rows("SELECT CONCEPTO, PARAMETRO, VALOR FROM CPT_PARAM"),
              std::vector<std::string>{"RF01|RetVlrUVT|49799"});
    EXPECT_TRUE(open()->params().conceptExists("RF01"));
}

TEST_P(Backends, AFillThatFailsNamesTheDatabaseAndLeavesAServerEmpty) {
    const std::unique_ptr<host::Backend> db = open();
    db->openEmpty();
    // For the server the copy fails when it reaches NOMINA_HIST. For the file the name itself is
    // of no account, as any text makes writeFile throw.
    FakeRows made(w.path("scratch.db"), "NOMINA_HIST");
    const std::string message = thrown<host::DataSourceError>([&] { db->fill(made); });
    // The database's name must come first: rfind with position 0 gives 0 only when the message
    // starts with it.
    EXPECT_EQ(message.rfind(db->name() + ": ", 0), 0u) << message;
    if (GetParam().server) {
        EXPECT_EQ(message, db->name() + ": no se puede leer NOMINA_HIST");
        // Not even empty tables remain, so the schema is made in the same transaction as the copy
        // and goes with it.
        EXPECT_EQ(tables(), std::vector<std::string>{});
    } else {
        EXPECT_EQ(message, db->name() + ": escritura rechazada");
    }
}

// The last argument names the runs File and Server instead of 0 and 1. Such names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothKinds, Backends, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Values a copy must keep: texts with COPY's special characters, an empty
// text apart from NULL, reals that need every digit.
TEST(ServerCopy, EveryValueArrivesAsTheFileHoldsIt) {
    KOLT3_REQUIRE_SERVER();
    Workspace w{"kolt3_server_copy"};
    const fs::path file = w.path("company.db");
    {
        // The block closes the backend before the rows are inserted through a connection of their
        // own.
        sqlite::SqliteBackend made(file.string());
        made.openEmpty();
        made.init();
    }
    // The first three fields are pasted into an INSERT as SQL, so texts bring their own quotes and
    // NULL stays bare. The row with the text \N matters most: that is COPY's own mark for NULL,
    // and it must arrive as two characters.
    struct Row {
        const char* employee;  // SQL text of the value
        const char* date;
        const char* value;
        const char* arrives;  // EMPLEADO|FECHA|VALOR on the server
    } const cases[] = {
        {"'A\tB'", "'2025-07-01'", "0.1", "A\tB|2025-07-01|0.1"},
        {"'línea' || char(10) || 'dos' || char(13)", "NULL", "-2.5", "línea\ndos\r|NULL|-2.5"},
        {"'C:\\ruta\\N'", "''", "123456789.125", "C:\\ruta\\N||123456789.125"},
        {"'\\N'", "'x'", "1e-07", "\\N|x|1e-07"},
        {"''", "'y'", "7", "|y|7"},
        {"NULL", "'z'", "NULL", "NULL|z|NULL"},
        {"'E1'", "'w'", "0.30000000000000004", "E1|w|0.30000000000000004"},
    };
    std::vector<std::string> expected;
    {
        test_support::Db db(file);
        for (const Row& r : cases) {
            db.exec(
                std::string("INSERT INTO NOMINA_HIST (EMPLEADO, CONCEPTO, FECHA, VALOR) VALUES (") +
                r.employee + ", 'SB', " + r.date + ", " + r.value + ")");
            expected.emplace_back(r.arrives);
        }
        db.exec("INSERT INTO CPT (CONCEPTO, NOMBRE) VALUES ('RF01', 'RETENCIÓN')");
    }
    ScratchDatabase server;
    postgres::test_support::copyFileToServer(file, server.url());
    postgres::Connection c = server.connect();
    // Rows come back from the server in no promised order, so both lists are sorted before they
    // are compared.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> copied =
        postgres::test_support::rows(c, "SELECT EMPLEADO, FECHA, VALOR FROM NOMINA_HIST");
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, expected);
    // A second table shows that the copy goes beyond NOMINA_HIST, and its accented letter that the
    // encoding is kept.
    EXPECT_EQ(postgres::test_support::rows(c, "SELECT CONCEPTO, NOMBRE FROM CPT"),
              std::vector<std::string>{"RF01|RETENCIÓN"});
}

}  // namespace
}  // namespace kolt3::cli

namespace kolt3::cli {
namespace {

// The demo made on a server (in a scratch file, then copied) is the company
// made in a file: the same parameters and the same run, line for line.
TEST(DemoOnBothKinds, TheServerGetsTheCompanyTheFileGets) {
    KOLT3_REQUIRE_SERVER();
    Workspace w{"kolt3_demo_kinds"};
    ScratchDatabase server;
    const std::string file = w.path("demo.db").string();
    struct Made {
        std::string demo, params, listing, trace;
    };
    // Both runs write into the same folder, which the trace names.
    const fs::path out = w.path("out");
    // Makes the demo in the given database, runs one web calculation on it and returns all the
    // text produced, so that the two kinds can be compared field by field.
    auto make = [&](const std::string& db) {
        Made m;
        const Outcome demo = w.run({"demo", db, "--employees", "40"});
        EXPECT_EQ(demo.exitCode, 0) << demo.err;
        // The search is for a colon and a blank, so the colons inside a server address do not end
        // the name too early.
        m.demo = demo.out.substr(demo.out.find(": "));  // past the database's name
        m.params = w.run({"params", "list", "--db", db, "--concept", "RF01"}).out;
        // Emptied before each run, so the second run cannot pass by leaving the first one's
        // listing and trace to be read again.
        fs::remove_all(out);
        fs::create_directories(out);
        // The user ANA gives the output its name, KOLT3ANA, under which the listing and the trace
        // are read below.
        const Outcome run =
            w.run({"run", "--db", db, "--concept", "RF01", "--from", "2025-07-01", "--to",
                   "2026-06-30", "--web", "--user", "ANA", "--pathbase", out.string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        m.listing = test_support::readOutput(out / "KOLT3ANA.txt");
        m.trace = test_support::readOutput(out / "KOLT3ANA.trace");
        return m;
    };
    const Made inFile = make(file);
    const Made onServer = make(server.url());
    // Equal texts alone would prove little if both were empty, so the file's demo must name its 40
    // employees, and its listing must be longer than 1000 characters.
    EXPECT_NE(inFile.demo.find("40 empleados"), std::string::npos) << inFile.demo;
    EXPECT_EQ(onServer.demo, inFile.demo);
    EXPECT_EQ(onServer.params, inFile.params);
    EXPECT_GT(inFile.listing.size(), 1000u);
    EXPECT_EQ(onServer.listing, inFile.listing);
    EXPECT_EQ(onServer.trace, inFile.trace);
}

}  // namespace
}  // namespace kolt3::cli
