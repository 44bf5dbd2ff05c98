// Several runs at once on threads of one process, each with its own host
// and database: each must write exactly what the same run writes alone
// (listing, trace, records). scripts/test.sh also runs this under the
// thread sanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/database_url.h"
#include "cli/errors.h"
#include "cli/run_command.h"
#include "host/postgres/connection.h"
#include "host/postgres/schema.h"
#include "host/sqlite/database.h"
#include "tests/cli/command_runner.h"
#include "tests/postgres/pg_support.h"

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;
using test_support::Db;
using test_support::lines;
using test_support::readOutput;
using test_support::Workspace;

struct RunCase {
    const char* what;
    std::string conceptCode;
    std::string filter;
    std::string from, to;
    bool server = false;  // on a PostgreSQL database instead of a file
};

// What a run left: its exit code, listing, trace (without the line that
// names the listing's path), the records of its database and the runs its
// history holds.
struct Outputs {
    int code = -1;
    std::string listing;
    std::vector<std::string> trace;
    std::vector<std::string> records;
    std::vector<std::string> history;
};

constexpr const char* kHistory =
    "SELECT RUN_ID, KIND, SELECTED, UPDATED, CHANGED FROM KOLT3_RUN ORDER BY RUN_ID";

std::vector<std::string> fileRecords(const fs::path& file) {
    Db db(file);
    auto out = db.rows("SELECT EMPLEADO, PROCEDIMTO, PORC_RET FROM EMP ORDER BY EMPLEADO");
    for (auto& row :
         db.rows("SELECT EMPLEADO, VARIABLE, VALOR FROM EMV ORDER BY EMPLEADO, VARIABLE"))
        out.push_back(std::move(row));
    return out;
}

std::vector<std::string> serverRecords(const std::string& url) {
    postgres::Connection db = postgres::Connection::open(url);
    auto out = postgres::test_support::
        rows(db, "SELECT EMPLEADO, PROCEDIMTO, PORC_RET FROM EMP ORDER BY EMPLEADO COLLATE \"C\"");
    for (auto& row :
         postgres::test_support::rows(db, "SELECT EMPLEADO, VARIABLE, VALOR FROM EMV ORDER BY "
                                          "EMPLEADO COLLATE \"C\", VARIABLE COLLATE \"C\""))
        out.push_back(std::move(row));
    return out;
}

class ConcurrentRuns : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(w.run({"demo", "demo.db", "--employees", "400"}).exitCode, 0);
        Db demo(w.path("demo.db"));
        // A second concept: the first one's parameters, traced, with another
        // cut-off date.
        demo.exec(
            "INSERT INTO CPT VALUES ('RF02', 'Retención, segundo concepto');"
            "INSERT INTO CPT_PARAM SELECT 'RF02', PARAMETRO, VALOR FROM CPT_PARAM WHERE CONCEPTO = "
            "'RF01';"
            "UPDATE CPT_PARAM SET VALOR = '1' WHERE CONCEPTO = 'RF02' AND PARAMETRO = 'RetDebug';"
            "UPDATE CPT_PARAM SET VALOR = '82153' WHERE CONCEPTO = 'RF02' AND PARAMETRO = "
            "'RetFechaCorte'");
    }

    // A fresh copy of the demo for one run: a file, or a server database.
    std::string database(const RunCase& r, const std::string& name) {
        fs::copy_file(w.path("demo.db"), w.path(name + ".db"));
        if (!r.server) return w.path(name + ".db").string();
        servers.push_back(std::make_unique<postgres::test_support::ScratchDatabase>());
        const std::string url = servers.back()->url();
        sqlite::Database from =
            sqlite::Database::open(w.path(name + ".db").string(), sqlite::Database::Mode::Existing);
        postgres::Connection to = postgres::Connection::open(url);
        postgres::createSchema(to);
        copyToServer(from.get(), to);
        return url;
    }

    Outputs perform(const RunCase& r, const std::string& db, const std::string& name) {
        RunOptions o;
        o.db = db;
        o.conceptCode = r.conceptCode;
        o.filter = r.filter;
        o.from = r.from;
        o.to = r.to;
        o.web = true;
        o.user = name;
        o.pathbase = w.path("").string();
        o.trace = w.path(name + ".trace").string();
        Outputs result;
        try {
            result.code = runCommand(o);
        } catch (const CommandError& e) {
            result.code = e.exitCode();
        }
        result.listing = readOutput(w.path("KOLT3" + name + ".txt"));
        result.trace = lines(readOutput(w.path(name + ".trace")));
        if (!result.trace.empty()) result.trace.erase(result.trace.begin());
        result.records = r.server ? serverRecords(db) : fileRecords(db);
        if (r.server) {
            postgres::Connection c = postgres::Connection::open(db);
            result.history = postgres::test_support::rows(c, kHistory);
        } else {
            result.history = Db(db).rows(kHistory);
        }
        return result;
    }

    Workspace w{"kolt3_concurrent"};
    std::vector<std::unique_ptr<postgres::test_support::ScratchDatabase>> servers;
};

TEST_F(ConcurrentRuns, EachRunAtOnceWritesWhatItWritesAlone) {
    std::vector<RunCase> runs = {
        {"every employee, traced", "RF01", "", "2025-07-01", "2026-06-30"},
        {"a filter", "RF01", "EMP.EMPLEADO < '10012000' OR EMP.TIPO_NOMINA = 'MENS'", "2025-07-01",
         "2026-06-30"},
        {"another concept", "RF02", "", "2025-07-01", "2026-06-30"},
        {"another period", "RF01", "", "2025-06-01", "2026-05-31"},
    };
    if (!postgres::test_support::serverUrl().empty()) {
        runs.push_back({"on the server", "RF01", "", "2025-07-01", "2026-06-30", true});
        runs.push_back(
            {"on the server, another concept", "RF02", "", "2025-07-01", "2026-06-30", true});
    }
    std::vector<Outputs> alone;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string name = "SOLO" + std::to_string(i);
        alone.push_back(perform(runs[i], database(runs[i], name), name));
        ASSERT_EQ(alone.back().code, 0) << runs[i].what;
        ASSERT_GT(alone.back().trace.size(), 10u) << runs[i].what;
    }

    std::vector<std::string> databases;
    for (std::size_t i = 0; i < runs.size(); ++i)
        databases.push_back(database(runs[i], "JUNTO" + std::to_string(i)));
    std::vector<Outputs> together(runs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < runs.size(); ++i)
        threads.emplace_back(
            [&, i] { together[i] = perform(runs[i], databases[i], "JUNTO" + std::to_string(i)); });
    for (auto& t : threads) t.join();

    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].what);
        EXPECT_EQ(together[i].code, alone[i].code);
        EXPECT_EQ(together[i].listing, alone[i].listing);
        EXPECT_EQ(together[i].trace, alone[i].trace);
        EXPECT_EQ(together[i].records, alone[i].records);
        // Each recorded itself, as the first run of its database.
        ASSERT_EQ(together[i].history.size(), 1u);
        EXPECT_TRUE(together[i].history[0].starts_with("1|CORRIDA|")) << together[i].history[0];
        EXPECT_EQ(together[i].history, alone[i].history);
    }
    // The runs differ from one another, so a mix-up would show.
    EXPECT_NE(alone[0].listing, alone[1].listing);
    EXPECT_NE(alone[0].trace, alone[2].trace);
    EXPECT_NE(alone[0].listing, alone[3].listing);
}

// Two runs at once on one server database whose history tables are not
// made yet: both make them (one waits for the other) and each gets its own
// run id. Disjoint filters keep their writes apart.
TEST_F(ConcurrentRuns, TwoRunsOnOneServerDatabaseRecordThemselvesUnderTheirOwnIds) {
    if (postgres::test_support::serverUrl().empty())
        GTEST_SKIP()
            << "KOLT3_PG_URL is not set: scripts/test.sh starts a private PostgreSQL cluster";
    const RunCase low{"low codes",  "RF01",       "EMP.EMPLEADO < '10012000'",
                      "2025-07-01", "2026-06-30", true};
    RunCase high = low;
    high.filter = "EMP.EMPLEADO >= '10012000'";
    const std::string url = database(low, "UNA");
    // The runs find the tables missing and queue behind this lock, the one
    // a run takes to make them; once both wait, they go.
    postgres::Connection holder = postgres::Connection::open(url);
    holder.command("SELECT pg_advisory_lock(hashtext('kolt3_run_history'))");
    std::vector<Outputs> outputs(2);
    std::thread first([&] { outputs[0] = perform(low, url, "BAJOS"); });
    std::thread second([&] { outputs[1] = perform(high, url, "ALTOS"); });
    const auto waiting = [&] {
        return postgres::test_support::
            rows(holder, "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND "
                         "NOT granted AND database = (SELECT oid FROM pg_database WHERE "
                         "datname = current_database())");
    };
    for (int i = 0; i < 300 && waiting() != std::vector<std::string>{"2"}; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(waiting(), std::vector<std::string>{"2"}) << "both runs wait to make the tables";
    holder.command("SELECT pg_advisory_unlock(hashtext('kolt3_run_history'))");
    first.join();
    second.join();

    EXPECT_EQ(outputs[0].code, 0);
    EXPECT_EQ(outputs[1].code, 0);
    // Two runs, ids 1 and 2, each with its own employees' rows.
    postgres::Connection c = postgres::Connection::open(url);
    EXPECT_EQ(postgres::test_support::rows(c, "SELECT RUN_ID, KIND FROM KOLT3_RUN ORDER BY 1"),
              (std::vector<std::string>{"1|CORRIDA", "2|CORRIDA"}));
    EXPECT_EQ(
        postgres::test_support::rows(
            c, "SELECT r.USER_CODE, min(e.EMPLEADO) >= '10012000', max(e.EMPLEADO) >= '10012000',"
               " count(*) = max(r.SELECTED), count(*) > 0 FROM KOLT3_RUN r"
               " JOIN KOLT3_RUN_EMPLOYEE e ON e.RUN_ID = r.RUN_ID GROUP BY r.USER_CODE ORDER BY 1"),
        (std::vector<std::string>{"ALTOS|t|t|t|t", "BAJOS|f|f|t|t"}));
}

}  // namespace
}  // namespace kolt3::cli
