// The run history: what each run leaves in KOLT3_RUN and
// KOLT3_RUN_EMPLOYEE, `kolt3 history`, and `kolt3 undo` on the golden
// company (E001 listed, not updated; E002 and E003 updated; E004 passed
// over; see tests/cli/golden). The store's readers on both kinds of
// database are tested in tests/postgres/history_stores_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

using namespace test_support;

void goldenCompany(const Workspace& w, const std::string& name = "company.db") {
    ASSERT_NO_FATAL_FAILURE(initDatabase(w, name));
    applySqlFile(w.path(name), goldenDir() / "01-first-run" / "input.sql");
}

std::vector<std::string> webRun(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"run",  "--db",         "company.db", "--concept", "RF01", "--from", "2025-07-01",
                                  "--to", "2026-06-30",   "--web",      "--user",    "ANA",  "--pathbase", "."};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The second run changes E002 alone: another UVT value moves its base in
// UVT and so its percentage.
void secondRunOnE002(const Workspace& w) {
    Db(w.path("company.db")).exec("UPDATE CPT_PARAM SET VALOR = '25000' WHERE PARAMETRO = 'RetVlrUVT'");
    const Outcome o = w.run(webRun({"--filter", "EMP.EMPLEADO IN ('E002', 'E999')"}));
    ASSERT_EQ(o.exitCode, 0) << o.err;
}

std::vector<std::string> employees(const Workspace& w) {
    return Db(w.path("company.db")).rows("SELECT EMPLEADO, PROCEDIMTO, PORC_RET FROM EMP ORDER BY 1");
}

std::string joined(const std::vector<std::string>& all) {
    std::string text;
    for (const std::string& l : all) text += "  [" + l + "]\n";
    return text;
}

// ---- what a run records --------------------------------------------------------

TEST(RunHistory, ARunRecordsItselfAndEveryEmployeeItFetched) {
    Workspace w;
    goldenCompany(w);
    const Outcome o = w.run(webRun());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("Historial: corrida 1\n"), std::string::npos) << o.out;
    Db db(w.path("company.db"));
    EXPECT_EQ(db.rows("SELECT RUN_ID, KIND, USER_CODE, CONCEPT, PERIOD_FROM, PERIOD_TO, YEAR, MODE, DESTINATION, "
                      "VERSION, EXIT_CODE, SELECTED, LISTED, UPDATED, CHANGED, NOT_CALCULATED, PASSED_OVER, "
                      "LISTING_FILE, TRACE_FILE FROM KOLT3_RUN"),
              (std::vector<std::string>{"1|CORRIDA|ANA|RF01|2025-07-01|2026-06-30|2026|web|ARCHIVO|kolt3 0.1.0|0|4|3|"
                                        "2|2|0|1|" + w.path("KOLT3ANA.txt").string() + "|" +
                                        w.path("KOLT3ANA.trace").string()}));
    // Before and after from the records, the listed percentage and the bases
    // from the listing line (see 01-first-run/listing.txt).
    EXPECT_EQ(db.rows("SELECT SEQ, EMPLEADO, NAME, OUTCOME, PROCEDURE_BEFORE, PERCENTAGE_BEFORE, PROCEDURE_AFTER, "
                      "PERCENTAGE_AFTER, CHANGED, PROCEDURE_LISTED, PERCENTAGE_LISTED, MONTHLY_BASE, BASE_UVT "
                      "FROM KOLT3_RUN_EMPLOYEE ORDER BY SEQ"),
              (std::vector<std::string>{
                  "1|E001|PEREZ LUIS|LISTADO|1|3.25|1|3.25|0|1|0.0|7800000.0|260.0",
                  "2|E002|MUÑOZ DÍAZ ANA|ACTUALIZADO|2|8.5|2|4.79|1|2|4.79|3802500.0|127.0",
                  "3|E003|LOPEZ MARIA|ACTUALIZADO|1|1.5|2|4.33|1|2|4.33|3690000.0|123.0",
                  "4|E004|RUIZ PEDRO|PASADO_POR_ALTO|2|2.0|2|2.0|0|NULL|NULL|NULL|NULL",
              }));
    EXPECT_EQ(db.rows("SELECT REASON FROM KOLT3_RUN_EMPLOYEE WHERE EMPLEADO = 'E001'"),
              (std::vector<std::string>{"no se actualizó: RetSinActEMP S o V para el empleado (parámetro o regla "
                                        "del procedimiento 1)"}));
    // The line as the listing file holds it (the fixture is in UTF-8).
    std::string e002;
    for (const std::string& line : lines(readFile(goldenDir() / "01-first-run" / "listing.txt")))
        if (line.starts_with("E002|")) e002 = line;
    EXPECT_EQ(db.rows("SELECT LISTING_LINE FROM KOLT3_RUN_EMPLOYEE WHERE EMPLEADO = 'E002'"),
              (std::vector<std::string>{e002}));
}

// A destination that writes no text file lists in the report alone; its
// detail gives the same listed percentage and bases as the listing line,
// and every column it printed is kept, joined as the listing joins them.
TEST(RunHistory, ARunWithoutItsTextFileTakesTheListedColumnsFromTheReport) {
    for (const char* destination : {"Pantalla", "MetaFile"}) {
        Workspace w;
        goldenCompany(w);
        const Outcome o = w.run({"run", "--db", "company.db", "--concept", "RF01", "--from", "2025-07-01", "--to",
                                 "2026-06-30", "--user", "ANA", "--pathbase", ".", "--destination", destination,
                                 "--tmpfile", "paginas"});
        ASSERT_EQ(o.exitCode, 0) << destination << ": " << o.err;
        EXPECT_EQ(Db(w.path("company.db"))
                      .rows("SELECT EMPLEADO, OUTCOME, PROCEDURE_LISTED, PERCENTAGE_LISTED, MONTHLY_BASE, BASE_UVT, "
                            "LISTING_LINE IS NULL FROM KOLT3_RUN_EMPLOYEE ORDER BY SEQ"),
                  (std::vector<std::string>{
                      "E001|LISTADO|1|0.0|7800000.0|260.0|0",
                      "E002|ACTUALIZADO|2|4.79|3802500.0|127.0|0",
                      "E003|ACTUALIZADO|2|4.33|3690000.0|123.0|0",
                      "E004|PASADO_POR_ALTO|NULL|NULL|NULL|NULL|1",
                  }))
            << destination;
        EXPECT_EQ(Db(w.path("company.db")).value("SELECT LISTING_LINE FROM KOLT3_RUN_EMPLOYEE WHERE EMPLEADO = 'E002'"),
                  "E002|MUÑOZ DÍAZ ANA|2|2|8.50|4.79|97,200,000|1,200,000|3,840,000|12,000,000|5,760,000|9,720,000|"
                  "3,840,000|1,200,000|60,840,000|15,210,000|45,630,000|3,802,500|127.00|10.03.2015|")
            << destination;
    }
}

TEST(RunHistory, AStoppedRunIsRecordedWithItsExitCodeAndACancelledOneIsNot) {
    Workspace w;
    goldenCompany(w);
    // No UVT for 2024: the run stops in its validation.
    EXPECT_EQ(w.run(webRun({"--year", "2024"})).exitCode, 1);
    // An interactive run without a destination and no terminal to ask.
    EXPECT_EQ(w.run({"run", "--db", "company.db", "--concept", "RF01", "--from", "2025-07-01", "--to", "2026-06-30",
                     "--user", "ANA", "--tmpfile", "listado"})
                  .exitCode,
              0);
    Db db(w.path("company.db"));
    EXPECT_EQ(db.rows("SELECT RUN_ID, YEAR, EXIT_CODE, SELECTED, LISTED FROM KOLT3_RUN"),
              (std::vector<std::string>{"1|2024|1|0|0"}));
    EXPECT_EQ(db.rows("SELECT count(*) FROM KOLT3_RUN_EMPLOYEE"), (std::vector<std::string>{"0"}));
}

TEST(RunHistory, ARunThatIsRolledBackLeavesNoHistory) {
    Workspace w;
    goldenCompany(w);
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    const std::vector<std::string> before = Db(w.path("company.db")).dump();
    const std::vector<std::string> historyBefore = Db(w.path("company.db")).history();
    // The second run fails while it records its third employee (as a full
    // disk would): its updates and the rows it had recorded go together.
    Db(w.path("company.db"))
        .exec("UPDATE EMP SET PORC_RET = 0;"
              "CREATE TRIGGER FULL_DISK BEFORE INSERT ON KOLT3_RUN_EMPLOYEE WHEN NEW.SEQ = 3 "
              "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END;");
    const std::vector<std::string> zeroed = Db(w.path("company.db")).dump();
    const Outcome o = w.run(webRun());
    EXPECT_EQ(o.exitCode, 3) << o.err;
    EXPECT_NE(o.err.find("disco lleno"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("no se guardó ningún cambio"), std::string::npos) << o.err;
    EXPECT_EQ(Db(w.path("company.db")).dump(), zeroed);
    EXPECT_EQ(Db(w.path("company.db")).history(), historyBefore);
    EXPECT_NE(zeroed, before);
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
    const auto rows = Db(w.path("company.db")).rows("SELECT EMPLEADO, OUTCOME, REASON FROM KOLT3_RUN_EMPLOYEE ORDER BY SEQ");
    ASSERT_EQ(rows.size(), 4u) << joined(rows);
    EXPECT_EQ(rows[0], "E001|PASADO_POR_ALTO| Empleado E001 RetSemPm1Ps4 S EMP:Procedimto 1 RetSinActEMP N");
    EXPECT_TRUE(rows[1].starts_with("E002|NO_CALCULADO|Empleado sin acumulado E002")) << rows[1];
    EXPECT_EQ(rows[2], "E003|PASADO_POR_ALTO| Empleado E003 RetSemPm1Ps4 S EMP:Procedimto 1 RetSinActEMP N");
    EXPECT_EQ(rows[3], "E004|PASADO_POR_ALTO|");
}

// ---- kolt3 history ---------------------------------------------------------------

TEST(HistoryCommand, ListsRunsNewestFirstAndAnEmployeesSeriesInEachFormat) {
    Workspace w;
    goldenCompany(w);
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(secondRunOnE002(w));

    const Outcome runs = w.run({"history", "--db", "company.db", "--format", "csv"});
    ASSERT_EQ(runs.exitCode, 0) << runs.err;
    const auto csv = lines(runs.out);
    ASSERT_EQ(csv.size(), 3u) << runs.out;
    EXPECT_TRUE(csv[0].starts_with("corrida,tipo,deshace,inicio,")) << csv[0];
    EXPECT_TRUE(csv[1].starts_with("2,corrida,,")) << csv[1];
    EXPECT_NE(csv[1].find(",\"EMP.EMPLEADO IN ('E002', 'E999')\","), std::string::npos) << csv[1];
    EXPECT_TRUE(csv[1].ends_with("/KOLT3ANA.txt," + w.path("KOLT3ANA.trace").string() + "\r")) << csv[1];
    EXPECT_TRUE(csv[2].starts_with("1,corrida,,")) << csv[2];

    const Outcome text = w.run({"history", "--db", "company.db", "--employee", "E002"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const auto shown = lines(text.out);
    ASSERT_EQ(shown.size(), 4u) << text.out;
    EXPECT_EQ(shown[0], "Empleado E002  MUÑOZ DÍAZ ANA");
    EXPECT_NE(shown[2].find("actualizado  2             8.50  2               4.79"), std::string::npos) << text.out;
    EXPECT_NE(shown[3].find("actualizado  2             4.79  2"), std::string::npos) << text.out;

    const Outcome json = w.run({"history", "--db", "company.db", "--employee", "E002  ", "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_TRUE(json.out.starts_with("[\n {\"corrida\": 1, \"tipo\": \"corrida\", ")) << json.out;
    EXPECT_NE(json.out.find("\"nombre\": \"MUÑOZ DÍAZ ANA\", \"resultado\": \"ACTUALIZADO\", "
                            "\"procedimiento_anterior\": \"2\", \"porcentaje_anterior\": 8.5, "
                            "\"procedimiento_nuevo\": \"2\", \"porcentaje_nuevo\": 4.79"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"corrida\": 2, "), std::string::npos) << json.out;
}

TEST(HistoryCommand, ADatabaseWithoutRunsAndAnUnknownEmployee) {
    Workspace w;
    goldenCompany(w);
    const Outcome none = w.run({"history", "--db", "company.db"});
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_NE(none.out.find("no tiene corridas registradas"), std::string::npos) << none.out;
    EXPECT_EQ(w.run({"history", "--db", "company.db", "--format", "json"}).out, "[]\n");
    EXPECT_EQ(w.run({"history", "--db", "company.db", "--format", "xml"}).exitCode, 2);

    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    const Outcome unknown = w.run({"history", "--db", "company.db", "--employee", "E999"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("el empleado E999 no aparece"), std::string::npos) << unknown.err;
}

// ---- kolt3 undo -----------------------------------------------------------------

TEST(Undo, TheSecondRunUndoneRestoresTheFirstRunsValuesAndIsRecorded) {
    Workspace w;
    goldenCompany(w);
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    const std::vector<std::string> afterFirst = employees(w);
    ASSERT_NO_FATAL_FAILURE(secondRunOnE002(w));
    ASSERT_NE(employees(w), afterFirst);

    const Outcome o = w.run({"undo", "--db", "company.db", "2", "--user", "LUZ"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("Reversión 3 de la corrida 2: restaurados 1, sin restaurar 0"), std::string::npos) << o.out;
    EXPECT_EQ(employees(w), afterFirst);
    Db db(w.path("company.db"));
    EXPECT_EQ(db.rows("SELECT RUN_ID, KIND, UNDOES, USER_CODE, CONCEPT, UPDATED, LEFT_ALONE FROM KOLT3_RUN WHERE RUN_ID = 3"),
              (std::vector<std::string>{"3|REVERSION|2|LUZ|RF01|1|0"}));
    const auto e002 = db.rows("SELECT RUN_ID, OUTCOME, PERCENTAGE_BEFORE, PERCENTAGE_AFTER FROM KOLT3_RUN_EMPLOYEE "
                              "WHERE EMPLEADO = 'E002' ORDER BY RUN_ID");
    ASSERT_EQ(e002.size(), 3u) << joined(e002);
    EXPECT_TRUE(e002[2].starts_with("3|RESTAURADO|")) << e002[2];
    EXPECT_TRUE(e002[2].ends_with("|4.79")) << e002[2];

    // Undone once: a second undo finds nothing to put back.
    const std::vector<std::string> history = db.history();
    const Outcome again = w.run({"undo", "--db", "company.db", "2"});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("ya se deshizo"), std::string::npos) << again.err;
    EXPECT_EQ(Db(w.path("company.db")).history(), history);
}

TEST(Undo, AnEarlierRunIsRefusedForTheEmployeesALaterRunChanged) {
    Workspace w;
    goldenCompany(w);
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(secondRunOnE002(w));
    const std::string e002Now = employees(w)[1];

    // Refused for E002 even with --force: undoing it would hide the second run.
    const Outcome o = w.run({"undo", "--db", "company.db", "1", "--force"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("restaurados 1, sin restaurar 1"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("E002  MUÑOZ DÍAZ ANA: la corrida 1 no es la última que lo cambió: la corrida 2 también lo "
                         "actualizó (deshaga primero la corrida 2)"),
              std::string::npos)
        << o.out;
    // E003 back to procedure 1 and 1.5; E002 as the second run left it.
    EXPECT_EQ(employees(w), (std::vector<std::string>{"E001|1|3.25", e002Now, "E003|1|1.5", "E004|2|2.0"}));

    // Once the second run is undone, the first can be undone for E002 too.
    ASSERT_EQ(w.run({"undo", "--db", "company.db", "2"}).exitCode, 0);
    const Outcome first = w.run({"undo", "--db", "company.db", "1"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("restaurados 1, sin restaurar 1"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("E003  LOPEZ MARIA: la corrida 1 ya se deshizo"), std::string::npos) << first.out;
    EXPECT_EQ(employees(w), (std::vector<std::string>{"E001|1|3.25", "E002|2|8.5", "E003|1|1.5", "E004|2|2.0"}));
}

TEST(Undo, AnEmployeeChangedAfterTheRunIsLeftAloneUnlessForced) {
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "--force" : "without --force");
        Workspace w;
        goldenCompany(w);
        ASSERT_EQ(w.run(webRun()).exitCode, 0);
        // Someone sets E003's percentage by hand after the run.
        Db(w.path("company.db")).exec("UPDATE EMP SET PORC_RET = 9.99 WHERE EMPLEADO = 'E003'");
        std::vector<std::string> args{"undo", "--db", "company.db", "1"};
        if (force) args.push_back("--force");
        const Outcome o = w.run(args);
        ASSERT_EQ(o.exitCode, 0) << o.err;
        if (force) {
            EXPECT_NE(o.out.find("restaurados 2, sin restaurar 0"), std::string::npos) << o.out;
            EXPECT_NE(o.out.find("restaurado con --force"), std::string::npos) << o.out;
            EXPECT_EQ(employees(w), (std::vector<std::string>{"E001|1|3.25", "E002|2|8.5", "E003|1|1.5", "E004|2|2.0"}));
        } else {
            EXPECT_NE(o.out.find("restaurados 1, sin restaurar 1"), std::string::npos) << o.out;
            EXPECT_NE(o.out.find("E003  LOPEZ MARIA: su registro cambió después de la corrida 1 (ahora procedimiento 2, "
                                 "porcentaje 9.99; la corrida dejó 2 y 4.33); use --force para restaurarlo"),
                      std::string::npos)
                << o.out;
            EXPECT_EQ(employees(w), (std::vector<std::string>{"E001|1|3.25", "E002|2|8.5", "E003|2|9.99", "E004|2|2.0"}));
            EXPECT_EQ(Db(w.path("company.db")).rows("SELECT OUTCOME FROM KOLT3_RUN_EMPLOYEE WHERE RUN_ID = 2 ORDER BY 1"),
                      (std::vector<std::string>{"NO_RESTAURADO", "RESTAURADO"}));
        }
    }
}

TEST(Undo, BadInputChangesNothingAndSaysWhy) {
    struct Case {
        std::string what;
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {"a run that does not exist", {"undo", "--db", "company.db", "99"}, 2, "la corrida 99 no existe en el historial"},
        {"not a run number", {"undo", "--db", "company.db", "dos"}, 2, "'dos' no es el número de una corrida"},
        {"run zero", {"undo", "--db", "company.db", "0"}, 2, "'0' no es el número de una corrida"},
        {"a run that updated nothing", {"undo", "--db", "company.db", "2"}, 2,
         "la corrida 2 no cambió el procedimiento ni el porcentaje de ningún empleado"},
        {"an undo", {"undo", "--db", "company.db", "3"}, 2, "es la reversión de la corrida 1"},
        {"a database without history", {"undo", "--db", "plain.db", "1"}, 3, "no tiene historial de corridas"},
        {"a database that does not exist", {"undo", "--db", "missing.db", "1"}, 3, "missing.db"},
    };
    Workspace w;
    goldenCompany(w);
    goldenCompany(w, "plain.db");
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    // Run 2 selects nobody; run 3 undoes run 1 (E002 and E003), run 4 is
    // the first run again, so run 1 is not the latest for anyone.
    ASSERT_EQ(w.run(webRun({"--filter", "1 = 0"})).exitCode, 0);
    ASSERT_EQ(w.run({"undo", "--db", "company.db", "1"}).exitCode, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> before = Db(w.path("company.db")).dump();
        const std::vector<std::string> history = Db(w.path("company.db")).history();
        const std::vector<std::string> plain = Db(w.path("plain.db")).dump();
        const Outcome o = w.run(c.args);
        EXPECT_EQ(o.exitCode, c.exitCode) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(Db(w.path("company.db")).dump(), before);
        EXPECT_EQ(Db(w.path("company.db")).history(), history);
        EXPECT_EQ(Db(w.path("plain.db")).dump(), plain);
        EXPECT_EQ(Db(w.path("plain.db")).history(), std::vector<std::string>{});
        EXPECT_FALSE(w.files().contains("missing.db"));
    }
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
    const std::vector<std::string> demoRun{"run",        "--db",  "demo.db", "--web",  "--concept", "RF01",
                                           "--from",     "2025-07-01",       "--to",   "2026-06-30", "--user",
                                           "DEMO",       "--pathbase",       "."};
    const auto records = [&] { return Db(w.path("demo.db")).rows("SELECT EMPLEADO, PROCEDIMTO, PORC_RET FROM EMP ORDER BY 1"); };
    ASSERT_EQ(w.run(demoRun).exitCode, 0);
    const std::vector<std::string> afterFirst = records();
    ASSERT_EQ(w.run({"params", "set", "--db", "demo.db", "--concept", "RF01", "RetVlrUVT", "49799"}).exitCode, 0);
    ASSERT_EQ(w.run(demoRun).exitCode, 0);
    ASSERT_NE(records(), afterFirst);
    const std::string changed = Db(w.path("demo.db")).rows("SELECT CHANGED FROM KOLT3_RUN WHERE RUN_ID = 2").at(0);
    ASSERT_NE(changed, "0");

    const Outcome series = w.run({"history", "--db", "demo.db", "--employee", "10010140", "--format", "csv"});
    ASSERT_EQ(series.exitCode, 0) << series.err;
    const auto csv = lines(series.out);
    ASSERT_EQ(csv.size(), 3u) << series.out;
    EXPECT_TRUE(csv[1].starts_with("1,corrida,")) << csv[1];
    EXPECT_TRUE(csv[2].starts_with("2,corrida,")) << csv[2];

    const Outcome undo = w.run({"undo", "--db", "demo.db", "2"});
    ASSERT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_NE(undo.out.find("restaurados " + changed + ", sin restaurar 0"), std::string::npos) << undo.out;
    EXPECT_EQ(records(), afterFirst);
}

}  // namespace
}  // namespace kolt3::cli
