// What a run on a server promises beside what a run on a file does: a
// table it cannot tell employees apart in stops it before anything
// changes; a superuser connection is said; a commit whose reply is lost is
// told as it ended; a refused record write undoes only that employee.
#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace kolt3::postgres
