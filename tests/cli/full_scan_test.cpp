// No statement that runs once per employee reads a whole table: run,
// history, undo and view on a company as another program leaves it (keys in
// the default collation, only the schema's own indexes, some codes stored
// with trailing blanks), each command's statements counted through
// KOLT3_STATEMENT_LOG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/demo/writer.h"
#include "host/sqlite/statement_watch.h"
#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

using namespace test_support;

constexpr int kEmployees = 60;

// The statements of one command, counted on every connection it opened.
std::vector<sqlite::StatementCounts> statementsOf(const Workspace& w, const std::string& name,
                                                  const std::vector<std::string>& args) {
    const std::string log = w.path(name + ".statements").string();
    ::setenv("KOLT3_STATEMENT_LOG", log.c_str(), 1);
    const Outcome o = w.run(args);
    ::unsetenv("KOLT3_STATEMENT_LOG");
    EXPECT_EQ(o.exitCode, 0) << name << ": " << o.err << o.out;
    return sqlite::readStatementLog(log);
}

TEST(FullScan, NoPerEmployeeStatementScansATableOnAForeignCompany) {
    Workspace w;
    {
        writeFile(w.path("company.db"), "");  // an empty file is an empty database
        Db db(w.path("company.db"));
        db.exec(readFile(std::string(KOLT3_SOURCE_DIR) + "/bench/scale/foreign_schema.sql"));
        demo::createDemoCompany(db.handle(), kEmployees);
        // Another program may keep codes blank-padded: they are the same
        // employees to every lookup.
        db.exec("UPDATE EMP SET EMPLEADO = EMPLEADO || '   ' WHERE rowid % 4 = 0");
    }
    const std::vector<std::string> run{"run",    "--db",   "company.db", "--web", "--concept",
                                       "RF01",   "--from", "2025-07-01", "--to",  "2026-06-30",
                                       "--user", "ANA",    "--pathbase", ".",     "--quiet"};
    // The first run makes the lookup indexes; the second changes everyone's
    // percentage, so its undo puts every one of them back.
    ASSERT_EQ(w.run(run).exitCode, 0);
    Db(w.path("company.db"))
        .exec("UPDATE CPT_PARAM SET VALOR = '40000' WHERE PARAMETRO = 'RetVlrUVT'");
    const std::string padded =
        Db(w.path("company.db")).value("SELECT rtrim(EMPLEADO) FROM EMP WHERE rowid = 4");

    struct Case {
        std::string name;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {"run", run},
        {"history", {"history", "--db", "company.db"}},
        {"history-employee", {"history", "--db", "company.db", "--employee", padded}},
        {"view", {"view", "--db", "company.db", "--run", "2", "--out", "page.html"}},
        {"undo", {"undo", "--db", "company.db", "2", "--user", "ANA"}},
    };
    for (const Case& c : cases) {
        const auto statements = statementsOf(w, c.name, c.args);
        EXPECT_FALSE(statements.empty()) << c.name << ": no statement was counted";
        for (const sqlite::StatementCounts& s : statements) {
            // A statement run for many employees must find its rows by an
            // index; one run once may read a table once, never a table for
            // each row of another.
            if (s.runs >= 5) {
                EXPECT_EQ(s.fullScanSteps, 0) << c.name << ": " << s.runs << " runs, "
                                              << s.fullScanSteps << " full-scan steps: " << s.sql;
            }
            EXPECT_LE(s.mostStepsInOneRun, 20 * kEmployees)
                << c.name << ": one run took " << s.mostStepsInOneRun
                << " full-scan steps: " << s.sql;
        }
    }
    // The padded employee is one employee to the history: both runs and the
    // undo hold it.
    Db db(w.path("company.db"));
    EXPECT_EQ(db.rows("SELECT e.RUN_ID, e.OUTCOME FROM KOLT3_RUN_EMPLOYEE e WHERE e.EMPLEADO = '" +
                      padded + "' ORDER BY 1"),
              (std::vector<std::string>{"1|ACTUALIZADO", "2|ACTUALIZADO", "3|RESTAURADO"}));
}

}  // namespace
}  // namespace kolt3::cli
