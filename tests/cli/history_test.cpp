// The run history: what each run leaves in KOLT3_RUN and
// KOLT3_RUN_EMPLOYEE, `kolt3 history`, and `kolt3 undo` on the golden
// company (E001 listed, not updated; E002 and E003 updated; E004 passed
// over; see tests/cli/golden). What a run records, the history's lists
// and the undo's main paths and refusals, on both kinds of database, are
// tested in tests/postgres/history_stores_test.cpp; the cases here are the
// file store's alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

using namespace test_support;

// Builds the company from the same input.sql as the golden case 01-first-run, so the numbers
// expected below are those of that case's fixtures. Another name gives a second database with the
// same data, which the undo tests use as one that never had a run.
void goldenCompany(const Workspace& w, const std::string& name = "company.db") {
    ASSERT_NO_FATAL_FAILURE(initDatabase(w, name));
    applySqlFile(w.path(name), goldenDir() / "01-first-run" / "input.sql");
}

std::vector<std::string> webRun(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"run",    "--db",       "company.db", "--concept",  "RF01",
                                  "--from", "2025-07-01", "--to",       "2026-06-30", "--web",
                                  "--user", "ANA",        "--pathbase", "."};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

std::string joined(const std::vector<std::string>& all) {
    std::string text;
    for (const std::string& l : all) text += "  [" + l + "]\n";
    return text;
}

// ---- what a run records --------------------------------------------------------

// A destination that writes no text file lists in the report alone; its
// detail gives the same listed percentage and bases as the listing line,
// and every column it printed is kept, joined as the listing joins them.
TEST(RunHistory, ARunWithoutItsTextFileTakesTheListedColumnsFromTheReport) {
    for (const char* destination : {"Pantalla", "MetaFile"}) {
        Workspace w;
        goldenCompany(w);
        const Outcome o = w.run({"run", "--db", "company.db", "--concept", "RF01", "--from",
                                 "2025-07-01", "--to", "2026-06-30", "--user", "ANA", "--pathbase",
                                 ".", "--destination", destination, "--tmpfile", "paginas"});
        ASSERT_EQ(o.exitCode, 0) << destination << ": " << o.err;
        EXPECT_EQ(Db(w.path("company.db"))
                      .rows("SELECT EMPLEADO, OUTCOME, PROCEDURE_LISTED, PERCENTAGE_LISTED, "
                            "MONTHLY_BASE, BASE_UVT, "
                            "LISTING_LINE IS NULL FROM KOLT3_RUN_EMPLOYEE ORDER BY SEQ"),
                  (std::vector<std::string>{
                      "E001|LISTADO|1|0.0|7800000.0|260.0|0",
                      "E002|ACTUALIZADO|2|4.79|3802500.0|127.0|0",
                      "E003|ACTUALIZADO|2|4.33|3690000.0|123.0|0",
                      "E004|PASADO_POR_ALTO|NULL|NULL|NULL|NULL|1",
                  }))
            << destination;
        EXPECT_EQ(Db(w.path("company.db"))
                      .value("SELECT LISTING_LINE FROM KOLT3_RUN_EMPLOYEE WHERE EMPLEADO = 'E002'"),
                  "E002|MUÑOZ DÍAZ "
                  "ANA|2|2|8.50|4.79|97,200,000|1,200,000|3,840,000|12,000,000|5,760,000|9,720,000|"
                  "3,840,000|1,200,000|60,840,000|15,210,000|45,630,000|3,802,500|127.00|10.03."
                  "2015|")
            << destination;
    }
}

TEST(RunHistory, AStoppedRunIsRecordedWithItsExitCodeAndACancelledOneIsNot) {
    Workspace w;
    goldenCompany(w);
    // No UVT for 2024: the run stops in its validation.
    EXPECT_EQ(w.run(webRun({"--year", "2024"})).exitCode, 1);
    // An interactive run without a destination and no terminal to ask.
    EXPECT_EQ(w.run({"run", "--db", "company.db", "--concept", "RF01", "--from", "2025-07-01",
                     "--to", "2026-06-30", "--user", "ANA", "--tmpfile", "listado"})
                  .exitCode,
              0);
    Db db(w.path("company.db"));
    EXPECT_EQ(db.rows("SELECT RUN_ID, YEAR, EXIT_CODE, SELECTED, LISTED FROM KOLT3_RUN"),
              (std::vector<std::string>{"1|2024|1|0|0"}));
    EXPECT_EQ(db.rows("SELECT count(*) FROM KOLT3_RUN_EMPLOYEE"), (std::vector<std::string>{"0"}));
}

TEST(RunHistory, NotCalculatedAndPassedOverEmployeesKeepTheLogLineThatSaysWhy) {
    Workspace w;
    goldenCompany(w);
    // E003 on procedure 1 with rule S is passed over with a log line; E001
    // without payroll is not calculated.
    Db(w.path("company.db"))
        .exec("UPDATE CPT_PARAM SET VALOR = 'S' WHERE PARAMETRO = 'RetSemPm1Ps4';"
              "DELETE FROM NOMINA_HIST WHERE EMPLEADO = 'E002'");
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    const auto rows =
        Db(w.path("company.db"))
            .rows("SELECT EMPLEADO, OUTCOME, REASON FROM KOLT3_RUN_EMPLOYEE ORDER BY SEQ");
    ASSERT_EQ(rows.size(), 4u) << joined(rows);
    EXPECT_EQ(rows[0],
              "E001|PASADO_POR_ALTO| Empleado E001 RetSemPm1Ps4 S EMP:Procedimto 1 RetSinActEMP N");
    EXPECT_TRUE(rows[1].starts_with("E002|NO_CALCULADO|Empleado sin acumulado E002")) << rows[1];
    EXPECT_EQ(rows[2],
              "E003|PASADO_POR_ALTO| Empleado E003 RetSemPm1Ps4 S EMP:Procedimto 1 RetSinActEMP N");
    EXPECT_EQ(rows[3], "E004|PASADO_POR_ALTO|");
}

// ---- kolt3 history ---------------------------------------------------------------

TEST(HistoryCommand, ADatabaseWithoutRunsAndAnUnknownEmployee) {
    Workspace w;
    goldenCompany(w);
    // Having no runs yet is an answer, not an error: the command ends with 0. In JSON it gives an
    // empty list, so a program reading the output needs no special case.
    const Outcome none = w.run({"history", "--db", "company.db"});
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_NE(none.out.find("no tiene corridas registradas"), std::string::npos) << none.out;
    EXPECT_EQ(w.run({"history", "--db", "company.db", "--format", "json"}).out, "[]\n");
    EXPECT_EQ(w.run({"history", "--db", "company.db", "--format", "xml"}).exitCode, 2);

    // A run has to exist first; otherwise the database would have no history at all and the
    // refusal would not be about E999.
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    const Outcome unknown = w.run({"history", "--db", "company.db", "--employee", "E999"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("el empleado E999 no aparece"), std::string::npos) << unknown.err;
}

}  // namespace
}  // namespace kolt3::cli

namespace kolt3::cli {
namespace {

using namespace test_support;

// The demo company: a second run with another UVT value changes many
// percentages; undoing it gives back every record the first run left.
TEST(Undo, OnTheDemoCompanyTheSecondRunUndoneGivesBackTheFirstRunsRecords) {
    Workspace w;
    ASSERT_EQ(w.run({"demo", "demo.db"}).exitCode, 0);
    const std::vector<std::string> demoRun{"run",    "--db",   "demo.db",    "--web", "--concept",
                                           "RF01",   "--from", "2025-07-01", "--to",  "2026-06-30",
                                           "--user", "DEMO",   "--pathbase", "."};
    const auto records = [&] {
        return Db(w.path("demo.db"))
            .rows("SELECT EMPLEADO, PROCEDIMTO, PORC_RET FROM EMP ORDER BY 1");
    };
    ASSERT_EQ(w.run(demoRun).exitCode, 0);
    const std::vector<std::string> afterFirst = records();
    ASSERT_EQ(w.run({"params", "set", "--db", "demo.db", "--concept", "RF01", "RetVlrUVT", "49799"})
                  .exitCode,
              0);
    ASSERT_EQ(w.run(demoRun).exitCode, 0);
    ASSERT_NE(records(), afterFirst);
    const std::string changed =
        Db(w.path("demo.db")).rows("SELECT CHANGED FROM KOLT3_RUN WHERE RUN_ID = 2").at(0);
    ASSERT_NE(changed, "0");

    const Outcome series =
        w.run({"history", "--db", "demo.db", "--employee", "10010140", "--format", "csv"});
    ASSERT_EQ(series.exitCode, 0) << series.err;
    const auto csv = lines(series.out);
    ASSERT_EQ(csv.size(), 3u) << series.out;
    EXPECT_TRUE(csv[1].starts_with("1,corrida,")) << csv[1];
    EXPECT_TRUE(csv[2].starts_with("2,corrida,")) << csv[2];

    const Outcome undo = w.run({"undo", "--db", "demo.db", "2"});
    ASSERT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_NE(undo.out.find("restaurados " + changed + ", sin restaurar 0"), std::string::npos)
        << undo.out;
    EXPECT_EQ(records(), afterFirst);
}

}  // namespace
}  // namespace kolt3::cli
