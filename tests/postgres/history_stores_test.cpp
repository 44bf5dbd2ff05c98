// The run history on both stores: the same runs, undos and pages on an
// SQLite file and on a PostgreSQL database (skipped without KOLT3_PG_URL)
// give the same rows, output and exit codes. The golden company as in
// tests/cli/history_test.cpp: E001 listed, not updated; E002 and E003
// updated; E004 passed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/number_text.h"
#include "cli/database_url.h"
#include "cli/undo_command.h"
#include "host/history/run_history.h"
#include "tests/cli/command_runner.h"
#include "tests/postgres/pg_support.h"

namespace kolt3::host {
// Declared ahead of the tests so that gtest finds it, through the namespace of EmployeeRow, when
// it prints a failed comparison. The body stands at the end because it calls cli::described, which
// is defined further down.
void PrintTo(const EmployeeRow& r, std::ostream* out);
}

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;
using host::EmployeeRow;
using postgres::test_support::ScratchDatabase;
using test_support::lines;
using test_support::Outcome;
using test_support::Workspace;

// One kind of store, and the parameter of the suite below. The two SQL texts differ per store
// because SQLite and PostgreSQL write triggers differently, but they make the same insert fail
// with the same message.
struct Store {
    const char* name;
    bool server;
    // Makes the history refuse the third row a run records (as a full disk
    // would).
    const char* refuseThirdRow;
    // Makes the history refuse the row of an employee an undo restores.
    const char* refuseRestoredRow;
};

// The order matters: ServerUndo takes the server as kStores[1]. Both server texts create a
// function of the same name, so only one of them can be applied to a given database.
const Store kStores[] = {
    {"File", false,
     "CREATE TRIGGER FULL_DISK BEFORE INSERT ON KOLT3_RUN_EMPLOYEE WHEN NEW.SEQ = 3 "
     "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END;",
     "CREATE TRIGGER FULL_DISK_UNDO BEFORE INSERT ON KOLT3_RUN_EMPLOYEE WHEN NEW.OUTCOME = "
     "'RESTAURADO' BEGIN SELECT RAISE(ABORT, 'disco lleno'); END;"},
    {"Server", true,
     "CREATE FUNCTION kolt3_disco_lleno() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
     "IF NEW.SEQ = 3 THEN RAISE EXCEPTION 'disco lleno'; END IF; RETURN NEW; END $$;"
     "CREATE TRIGGER FULL_DISK BEFORE INSERT ON KOLT3_RUN_EMPLOYEE FOR EACH ROW EXECUTE FUNCTION "
     "kolt3_disco_lleno()",
     "CREATE FUNCTION kolt3_disco_lleno() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
     "IF NEW.OUTCOME = 'RESTAURADO' THEN RAISE EXCEPTION 'disco lleno'; END IF; RETURN NEW; END $$;"
     "CREATE TRIGGER FULL_DISK_UNDO BEFORE INSERT ON KOLT3_RUN_EMPLOYEE FOR EACH ROW EXECUTE "
     "FUNCTION kolt3_disco_lleno()"},
};

// One database of the store's kind: a file in the workspace, or a server
// database of its own, loaded from the same SQL.
class Database {
public:
    // Either kind starts as an SQLite file loaded from the given SQL. For the server that file is
    // then copied over, so both stores begin with the same rows.
    Database(const Workspace& w, const Store& store, const std::string& name,
             const std::vector<fs::path>& sql)
        : server_(store.server) {
        const std::string file = name + ".db";
        test_support::initDatabase(w, file);
        for (const fs::path& f : sql) test_support::applySqlFile(w.path(file), f);
        if (!server_) {
            db_ = w.path(file).string();
            return;
        }
        scratch_ = std::make_unique<ScratchDatabase>();
        postgres::test_support::copyFileToServer(w.path(file), scratch_->url());
        // From here on the server copy is the only one, so a command that looked for the file
        // would fail instead of quietly working on it.
        fs::remove(w.path(file));
        db_ = scratch_->url();
    }

    // What commands receive after --db: a file path or a server URL.
    const std::string& db() const { return db_; }

    void exec(const std::string& sql) const {
        if (!server_) return test_support::Db(db_).exec(sql);
        postgres::Connection c = postgres::Connection::open(db_);
        c.command(sql);
    }
    // Rows as "a|b"; the queries read texts and whole numbers only, which
    // both stores print alike.
    std::vector<std::string> rows(const std::string& sql) const {
        if (!server_) return test_support::Db(db_).rows(sql);
        postgres::Connection c = postgres::Connection::open(db_);
        return postgres::test_support::rows(c, sql);
    }
    // The procedure and percentage (in hundredths) of every employee.
    std::vector<std::string> employees() const {
        return rows("SELECT EMPLEADO, PROCEDIMTO, CAST(round(PORC_RET * 100) AS INTEGER) FROM EMP "
                    "ORDER BY 1");
    }
    // Every record and the history's rows, to tell that nothing changed.
    std::vector<std::string> state() const {
        std::vector<std::string> all = employees();
        if (rows("SELECT count(*) FROM EMV") != std::vector<std::string>{"0"})
            for (auto& r : rows("SELECT EMPLEADO, VARIABLE, VALOR FROM EMV ORDER BY 1, 2"))
                all.push_back(r);
        HistoryStore store = HistoryStore::open(db_);
        if (!store.runs().hasHistory()) return all;
        for (const auto& r :
             rows("SELECT RUN_ID, KIND, UPDATED, LEFT_ALONE FROM KOLT3_RUN ORDER BY 1"))
            all.push_back(r);
        for (const auto& r :
             rows("SELECT RUN_ID, SEQ, EMPLEADO, OUTCOME FROM KOLT3_RUN_EMPLOYEE ORDER BY 1, 2"))
            all.push_back(r);
        return all;
    }
    // Every row of every table on a file (the history's too); on the server
    // the rows state() reads.
    std::vector<std::string> contents() const {
        if (server_) return state();
        const test_support::Db file(db_);
        std::vector<std::string> all = file.dump();
        for (auto& r : file.history()) all.push_back(r);
        return all;
    }

private:
    bool server_;
    // Owns the server database for as long as this object lives; it stays null for a file.
    std::unique_ptr<ScratchDatabase> scratch_;
    std::string db_;
};

// Gives gtest a readable parameter; without it a failure would show the bytes of the struct.
void PrintTo(const Store& store, std::ostream* out) { *out << store.name; }

fs::path golden(const std::string& name) { return test_support::goldenDir() / name; }

// Runs each test once per store, on a company loaded afresh for it. The tests act through the
// commands and then look at the database directly or through HistoryStore.
class HistoryStores : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override {
        // Checked before the company is built, since building it on the server store already needs
        // a connection.
        if (GetParam().server) KOLT3_REQUIRE_SERVER();
        company = std::make_unique<Database>(w, GetParam(), "company",
                                             std::vector{golden("01-first-run/input.sql")});
    }

    // With user ANA and path base "." the listing and the trace land in the workspace as
    // KOLT3ANA.txt and KOLT3ANA.trace. Extra options go at the end.
    std::vector<std::string> webRun(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> args{"run",    "--db",       company->db(), "--concept",  "RF01",
                                      "--from", "2025-07-01", "--to",        "2026-06-30", "--web",
                                      "--user", "ANA",        "--pathbase",  "."};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // Puts the command name and the database in front of the arguments, so callers pass only what
    // is particular to their case.
    Outcome command(const std::string& name, std::vector<std::string> args) const {
        args.insert(args.begin(), {name, "--db", company->db()});
        return w.run(args);
    }
    // The second run changes E002 alone: another UVT value moves its base in
    // UVT and so its percentage.
    void secondRunOnE002() const {
        // A base of 3802500 would be 152.1 UVT at 25000 each, where the first run recorded 127.
        company->exec("UPDATE CPT_PARAM SET VALOR = '25000' WHERE PARAMETRO = 'RetVlrUVT'");
        // E999 is not in the company, so E002 alone is fetched. The filter contains a comma, which
        // the CSV test relies on to see the field quoted.
        const Outcome o = w.run(webRun({"--filter", "EMP.EMPLEADO IN ('E002', 'E999')"}));
        ASSERT_EQ(o.exitCode, 0) << o.err;
    }

    Workspace w{"kolt3_history_stores"};
    std::unique_ptr<Database> company;
};

// A dash keeps a value that was not recorded apart from a recorded 0: E001 lists 0, E004 lists
// nothing.
std::string shown(const std::optional<double>& v) { return v ? plainNumber(*v) : "-"; }

// The fields of a row that both stores must keep as the run saw them.
std::string described(const EmployeeRow& r) {
    // Leaves out the run's id and start, the reason, and the listing and trace lines, which tests
    // check on their own. The order is sequence, code, name, outcome, procedure and percentage
    // before and after, the changed flag, and then the listed procedure, listed percentage and two
    // bases.
    return std::to_string(r.seq) + "|" + r.code + "|" + r.name + "|" +
           host::outcomeWord(r.outcome) + "|" + r.procedureBefore + "|" +
           plainNumber(r.percentageBefore) + "|" + r.procedureAfter + "|" +
           plainNumber(r.percentageAfter) + "|" + (r.changed ? "1" : "0") + "|" +
           r.procedureListed.value_or("-") + "|" + shown(r.percentageListed) + "|" +
           shown(r.monthlyBase) + "|" + shown(r.baseUvt);
}

// ---- what a run records ------------------------------------------------------------

TEST_P(HistoryStores, ARunRecordsItselfAndEveryEmployeeItFetched) {
    const Outcome o = w.run(webRun());
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("Historial: corrida 1\n"), std::string::npos) << o.out;

    HistoryStore store = HistoryStore::open(company->db());
    const auto runs = store.runs().listRuns();
    ASSERT_EQ(runs.size(), 1u);
    const host::RunSummary& run = runs[0];
    const host::RunSettings& s = run.settings;
    EXPECT_EQ(run.id, 1);
    EXPECT_EQ(run.kind, host::RunKind::Run);
    EXPECT_EQ(s.user + "|" + s.conceptCode + "|" + s.from + "|" + s.to + "|" + s.year + "|" +
                  s.mode + "|" + s.destination + "|" + s.version,
              "ANA|RF01|2025-07-01|2026-06-30|2026|web|ARCHIVO|kolt3 0.1.0");
    EXPECT_EQ(s.exitCode, 0);
    EXPECT_EQ(std::vector<long>({run.selected, run.listed, run.updated, run.changed,
                                 run.notCalculated, run.passedOver, run.leftAlone}),
              std::vector<long>({4, 3, 2, 2, 0, 1, 0}));
    EXPECT_EQ(s.listingFile, w.path("KOLT3ANA.txt").string());
    EXPECT_EQ(s.traceFile, w.path("KOLT3ANA.trace").string());
    EXPECT_EQ(s.traceStart, 0);
    EXPECT_EQ(s.traceEnd, static_cast<std::int64_t>(fs::file_size(w.path("KOLT3ANA.trace"))));
    EXPECT_FALSE(s.traceDigest.empty());
    ASSERT_TRUE(run.traceWalkEnd.has_value());
    EXPECT_GT(*run.traceWalkEnd, 0);
    EXPECT_EQ(store.runs().findRun(1)->settings.started, s.started);
    EXPECT_EQ(store.runs().latestRun(), 1);
    EXPECT_EQ(company->rows(
                  "SELECT RUN_ID, KIND, USER_CODE, CONCEPT, PERIOD_FROM, PERIOD_TO, YEAR, "
                  "MODE, DESTINATION, VERSION, EXIT_CODE, SELECTED, LISTED, UPDATED, CHANGED, "
                  "NOT_CALCULATED, PASSED_OVER, LISTING_FILE, TRACE_FILE FROM KOLT3_RUN"),
              (std::vector<std::string>{"1|CORRIDA|ANA|RF01|2025-07-01|2026-06-30|2026|web|ARCHIVO|"
                                        "kolt3 0.1.0|0|4|3|2|2|0|1|" +
                                        w.path("KOLT3ANA.txt").string() + "|" +
                                        w.path("KOLT3ANA.trace").string()}));

    // Before and after from the records, the listed percentage and the bases
    // from the listing line (see 01-first-run/listing.txt).
    const auto rows = store.runs().runEmployees(1);
    std::vector<std::string> seen;
    for (const EmployeeRow& r : rows) seen.push_back(described(r));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "1|E001|PEREZ LUIS|LISTADO|1|3.25|1|3.25|0|1|0|7800000|260",
                        "2|E002|MUÑOZ DÍAZ ANA|ACTUALIZADO|2|8.5|2|4.79|1|2|4.79|3802500|127",
                        "3|E003|LOPEZ MARIA|ACTUALIZADO|1|1.5|2|4.33|1|2|4.33|3690000|123",
                        "4|E004|RUIZ PEDRO|PASADO_POR_ALTO|2|2|2|2|0|-|-|-|-",
                    }));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].reason, "no se actualizó: RetSinActEMP S o V para el empleado (parámetro o "
                              "regla del procedimiento 1)");
    std::string e002;
    for (const std::string& line :
         lines(test_support::readFile(golden("01-first-run/listing.txt"))))
        if (line.starts_with("E002|")) e002 = line;
    EXPECT_EQ(rows[1].listingLine, e002);
    EXPECT_FALSE(rows[3].listingLine.has_value());
    ASSERT_TRUE(rows[0].traceLine && rows[1].traceLine);
    EXPECT_GT(*rows[1].traceLine, *rows[0].traceLine);
    for (const EmployeeRow& r : rows) EXPECT_EQ(r.runStarted, s.started) << r.code;
    EXPECT_EQ(company->rows("SELECT REASON FROM KOLT3_RUN_EMPLOYEE WHERE EMPLEADO = 'E001'"),
              std::vector<std::string>{rows[0].reason});
    EXPECT_EQ(company->rows("SELECT LISTING_LINE FROM KOLT3_RUN_EMPLOYEE WHERE EMPLEADO = 'E002'"),
              std::vector<std::string>{e002});
    if (GetParam().server) return;
    // The file keeps the percentages and bases as numbers, not as texts.
    EXPECT_EQ(company->rows(
                  "SELECT SEQ, EMPLEADO, NAME, OUTCOME, PROCEDURE_BEFORE, PERCENTAGE_BEFORE, "
                  "PROCEDURE_AFTER, PERCENTAGE_AFTER, CHANGED, PROCEDURE_LISTED, "
                  "PERCENTAGE_LISTED, MONTHLY_BASE, BASE_UVT FROM KOLT3_RUN_EMPLOYEE "
                  "ORDER BY SEQ"),
              (std::vector<std::string>{
                  "1|E001|PEREZ LUIS|LISTADO|1|3.25|1|3.25|0|1|0.0|7800000.0|260.0",
                  "2|E002|MUÑOZ DÍAZ ANA|ACTUALIZADO|2|8.5|2|4.79|1|2|4.79|3802500.0|127.0",
                  "3|E003|LOPEZ MARIA|ACTUALIZADO|1|1.5|2|4.33|1|2|4.33|3690000.0|123.0",
                  "4|E004|RUIZ PEDRO|PASADO_POR_ALTO|2|2.0|2|2.0|0|NULL|NULL|NULL|NULL",
              }));
}

// The history names each employee as EMP does, letters Windows-1252 lacks
// and all, whether its code there has trailing blanks or not.
TEST_P(HistoryStores, TheHistoryNamesEmployeesAsEmpDoes) {
    company->exec(
        "UPDATE EMP SET EMPLEADO = EMPLEADO || '  ', NOMBRES = 'ANA Ő' WHERE EMPLEADO = 'E002'");
    company->exec("UPDATE EMP SET NOMBRES = 'MARIA Ő' WHERE EMPLEADO = 'E003'");
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    HistoryStore store = HistoryStore::open(company->db());
    std::map<std::string, std::string> names;
    for (const EmployeeRow& r : store.runs().runEmployees(1))
        names[std::string(rtrim(r.code))] = r.name;
    EXPECT_EQ(names["E002"], "MUÑOZ DÍAZ ANA Ő");
    EXPECT_EQ(names["E003"], "LOPEZ MARIA Ő");
}

// Names are found a block of employees at a time: across the blocks' ends,
// for codes stored bare, padded to one width, then mixed with another
// width and with codes longer than both; on a server also without an index
// on EMP's codes.
TEST_P(HistoryStores, TheHistoryNamesEveryBlockAsEmpDoes) {
    for (const bool keyed : {true, false}) {
        if (!keyed && !GetParam().server) continue;
        SCOPED_TRACE(keyed ? "EMP keyed" : "EMP without its key");
        company = std::make_unique<Database>(w, GetParam(), keyed ? "bloques" : "sin_clave",
                                             std::vector{golden("01-first-run/input.sql")});
        if (!keyed) company->exec("ALTER TABLE EMP DROP CONSTRAINT emp_pkey CASCADE");
        company->exec(
            "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3096) "
            "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, F_ANTIGUEDAD, TIPO_NOMINA, ID_ALTERNO, "
            "REL_LABORAL, PROCEDIMTO, PORC_RET, FACT_PREST, DATO_EMV, ESTADO, IND_P_LIQ) "
            "SELECT CASE WHEN i <= 1100 THEN 'F' || (10000 + i) "
            "WHEN i <= 2100 OR i % 3 = 0 THEN substr('F' || (10000 + i) || '      ', 1, 9) "
            "WHEN i % 3 = 1 THEN substr('F' || (10000 + i) || '      ', 1, 12) "
            "ELSE 'F' || (10000 + i) || 'LARGO' END, "
            "APELLIDOS, 'N' || i || ' Ő', F_ANTIGUEDAD, TIPO_NOMINA, ID_ALTERNO, REL_LABORAL, "
            "PROCEDIMTO, PORC_RET, FACT_PREST, DATO_EMV, ESTADO, IND_P_LIQ FROM n, EMP "
            "WHERE EMP.EMPLEADO = 'E004'");
        ASSERT_EQ(w.run(webRun()).exitCode, 0);
        HistoryStore store = HistoryStore::open(company->db());
        std::map<std::string, std::string> names;
        long seq = 0;  // the run's rows, read a block at a time, each once in order
        for (const EmployeeRow& r : store.runs().runEmployees(1)) {
            EXPECT_EQ(r.seq, ++seq);
            names[std::string(rtrim(r.code))] = r.name;
        }
        ASSERT_EQ(names.size(), 3100U);
        for (int i = 1; i <= 3096; ++i) {
            const std::string code =
                "F" + std::to_string(10000 + i) + (i > 2100 && i % 3 == 2 ? "LARGO" : "");
            EXPECT_EQ(names[code], "RUIZ N" + std::to_string(i) + " Ő") << code;
        }
        EXPECT_EQ(names["E002"], "MUÑOZ DÍAZ ANA");
    }
}

// An undo of more employees than a block of the run's rows puts back every
// one of them, across the blocks' ends, and lists each once in order (more
// lines than the command keeps in memory); undone again, it lists them as
// left alone, also with no temporary folder to keep them in.
TEST_P(HistoryStores, AnUndoOfManyEmployeesRestoresEveryBlock) {
    const std::string copies =
        "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) ";
    company->exec(copies +
                  "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, F_ANTIGUEDAD, TIPO_NOMINA, "
                  "ID_ALTERNO, REL_LABORAL, PROCEDIMTO, PORC_RET, FACT_PREST, DATO_EMV, ESTADO, "
                  "IND_P_LIQ) SELECT 'G' || (10000 + i), APELLIDOS, NOMBRES, F_ANTIGUEDAD, "
                  "TIPO_NOMINA, ID_ALTERNO, REL_LABORAL, PROCEDIMTO, PORC_RET, FACT_PREST, "
                  "DATO_EMV, ESTADO, IND_P_LIQ FROM n, EMP WHERE EMP.EMPLEADO = 'E003'");
    company->exec(copies +
                  "INSERT INTO NOMINA_HIST (EMPLEADO, CONCEPTO, FECHA, VALOR) SELECT 'G' || "
                  "(10000 + i), CONCEPTO, FECHA, VALOR FROM n, NOMINA_HIST h WHERE h.EMPLEADO = "
                  "'E003'");
    company->exec(copies +
                  "INSERT INTO VARIABLE_TRAB (EMPLEADO, NUMERO, VALOR) SELECT 'G' || (10000 + i), "
                  "NUMERO, VALOR FROM n, VARIABLE_TRAB v WHERE v.EMPLEADO = 'E003'");
    const std::vector<std::string> before = company->employees();
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    ASSERT_NE(company->employees(), before);
    const Outcome o = command("undo", {"1"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(company->employees(), before);
    HistoryStore store = HistoryStore::open(company->db());
    const std::optional<host::RunSummary> undo = store.runs().findRun(2);
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->kind, host::RunKind::Undo);
    EXPECT_EQ(undo->updated, 2502);
    // The employees in the order the run fetched them.
    std::vector<std::string> codes{"E002", "E003"};
    for (int i = 1; i <= 2500; ++i) codes.push_back("G" + std::to_string(10000 + i));
    const auto listed = [](const std::vector<std::string>& said) {
        std::vector<std::string> codes;
        for (std::size_t i = 1; i < said.size(); ++i)
            codes.push_back(said[i].substr(2, said[i].find("  ", 2) - 2));
        return codes;
    };
    const std::vector<std::string> restored = lines(o.out);
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ(restored[0], "Reversión 2 de la corrida 1: restaurados 2502, sin restaurar 0");
    EXPECT_EQ(listed(restored), codes);
    EXPECT_NE(restored.back().find(": procedimiento 2 -> 1, porcentaje "), std::string::npos)
        << restored.back();

    const char* tmp = std::getenv("TMPDIR");
    const std::string kept = tmp != nullptr ? tmp : "";
    ::setenv("TMPDIR", w.path("no_existe").c_str(), 1);
    const Outcome again = command("undo", {"1"});
    if (tmp != nullptr) ::setenv("TMPDIR", kept.c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_EQ(again.exitCode, 2) << again.err;
    const std::vector<std::string> refused = lines(again.err);
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused[0],
              "kolt3: no se restauró ningún empleado de la corrida 1; no se cambió nada:");
    EXPECT_EQ(listed(refused), codes);
    EXPECT_NE(refused.back().find(": la corrida 1 ya se deshizo para este empleado (reversión 2)"),
              std::string::npos)
        << refused.back();
}

TEST_P(HistoryStores, ARunThatIsRolledBackLeavesNoHistory) {
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    const std::vector<std::string> afterRun = company->contents();
    // The second run fails while it records its third employee (as a full
    // disk would): its updates and the rows it had recorded go together.
    company->exec("UPDATE EMP SET PORC_RET = 0");
    company->exec(GetParam().refuseThirdRow);
    const std::vector<std::string> before = company->state();
    const std::vector<std::string> zeroed = company->contents();
    ASSERT_NE(zeroed, afterRun);
    const Outcome o = w.run(webRun());
    EXPECT_EQ(o.exitCode, 3) << o.err;
    EXPECT_NE(o.err.find("disco lleno"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("no se guardó ningún cambio"), std::string::npos) << o.err;
    EXPECT_EQ(o.out.find("Historial:"), std::string::npos) << o.out;
    EXPECT_EQ(company->state(), before);
    EXPECT_EQ(company->contents(), zeroed);
    // The trace, closed before the run recorded itself, still ends with why
    // the run stopped.
    const auto trace = lines(test_support::readFile(w.path("KOLT3ANA.trace")));
    ASSERT_FALSE(trace.empty());
    EXPECT_TRUE(trace.back().starts_with("Corrida detenida por la base de datos: "))
        << trace.back();
    EXPECT_NE(trace.back().find("disco lleno"), std::string::npos) << trace.back();
}

// ---- kolt3 history ---------------------------------------------------------------

TEST_P(HistoryStores, ListsRunsNewestFirstAndAnEmployeesSeries) {
    const Outcome none = command("history", {});
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_NE(none.out.find("no tiene corridas registradas todavía"), std::string::npos)
        << none.out;
    EXPECT_EQ(command("history", {"--format", "json"}).out, "[]\n");

    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(secondRunOnE002());
    const Outcome runs = command("history", {"--format", "csv"});
    ASSERT_EQ(runs.exitCode, 0) << runs.err;
    const auto csv = lines(runs.out);
    ASSERT_EQ(csv.size(), 3u) << runs.out;
    EXPECT_TRUE(csv[0].starts_with("corrida,tipo,deshace,inicio,")) << csv[0];
    EXPECT_TRUE(csv[1].starts_with("2,corrida,,")) << csv[1];
    EXPECT_NE(csv[1].find(",\"EMP.EMPLEADO IN ('E002', 'E999')\","), std::string::npos) << csv[1];
    EXPECT_NE(csv[1].find(",0,1,1,1,1,0,0,0,"), std::string::npos) << csv[1];
    EXPECT_TRUE(csv[1].ends_with("/KOLT3ANA.txt," + w.path("KOLT3ANA.trace").string() + "\r"))
        << csv[1];
    EXPECT_TRUE(csv[2].starts_with("1,corrida,,")) << csv[2];
    EXPECT_NE(csv[2].find(",0,4,3,2,2,0,1,0,"), std::string::npos) << csv[2];

    const Outcome text = command("history", {"--employee", "E002"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const auto series = lines(text.out);
    ASSERT_EQ(series.size(), 4u) << text.out;
    EXPECT_EQ(series[0], "Empleado E002  MUÑOZ DÍAZ ANA");
    EXPECT_NE(series[2].find("actualizado  2             8.50  2               4.79"),
              std::string::npos)
        << text.out;
    EXPECT_NE(series[3].find("actualizado  2             4.79  2"), std::string::npos) << text.out;

    const Outcome json = command("history", {"--employee", "E002  ", "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_TRUE(json.out.starts_with("[\n {\"corrida\": 1, \"tipo\": \"corrida\", ")) << json.out;
    EXPECT_NE(json.out.find("\"nombre\": \"MUÑOZ DÍAZ ANA\", \"resultado\": \"ACTUALIZADO\", "
                            "\"procedimiento_anterior\": \"2\", \"porcentaje_anterior\": 8.5, "
                            "\"procedimiento_nuevo\": \"2\", \"porcentaje_nuevo\": 4.79"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"corrida\": 2, "), std::string::npos) << json.out;

    const Outcome unknown = command("history", {"--employee", "E999"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("el empleado E999 no aparece"), std::string::npos) << unknown.err;
}

// The series of a run's employees read at once are those read one employee
// at a time, in every run of a history with an undo, and with a code that
// differs from the others' only in trailing blanks.
TEST_P(HistoryStores, ARunsSeriesAreItsEmployeesSeries) {
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(secondRunOnE002());
    ASSERT_EQ(command("undo", {"2"}).exitCode, 0);
    // Run 2 now stores the code with blanks at the end, while runs 1 and 3 keep it as "E002"; both
    // ways of reading must still join them into one series.
    company->exec("UPDATE KOLT3_RUN_EMPLOYEE SET EMPLEADO = 'E002  ' WHERE RUN_ID = 2");

    HistoryStore store = HistoryStore::open(company->db());
    for (const std::int64_t run : {1, 2, 3}) {
        std::map<std::string, std::vector<EmployeeRow>> oneByOne;
        // The map is keyed by the code exactly as this run stored it, and runSeries is expected to
        // use the same keys.
        for (const EmployeeRow& r : store.runs().runEmployees(run))
            oneByOne[r.code] = store.runs().employeeSeries(r.code);
        // Two empty maps would compare equal, so the run must have employees for the comparison to
        // mean anything.
        ASSERT_FALSE(oneByOne.empty()) << run;
        EXPECT_EQ(store.runs().runSeries(run), oneByOne) << "run " << run;
    }
    const auto series = store.runs().runSeries(2);
    ASSERT_TRUE(series.contains("E002  "));
    EXPECT_EQ(series.at("E002  ").size(), 3u);  // the first run, this one and its undo
}

// A reader that walks a run in blocks gets the run's rows and their series
// as a reader of the whole run does, whatever the block's size.
TEST_P(HistoryStores, ARunReadInBlocksGivesItsRowsAndSeries) {
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(secondRunOnE002());
    ASSERT_EQ(command("undo", {"2"}).exitCode, 0);
    company->exec("UPDATE KOLT3_RUN_EMPLOYEE SET EMPLEADO = 'E002  ' WHERE RUN_ID = 2");

    HistoryStore store = HistoryStore::open(company->db());
    for (const std::int64_t run : {1, 2, 3}) {
        const std::vector<EmployeeRow> whole = store.runs().runEmployees(run);
        ASSERT_FALSE(whole.empty()) << run;
        for (const std::size_t size : {std::size_t{1}, std::size_t{2}, whole.size() + 1}) {
            std::vector<EmployeeRow> read;
            std::map<std::string, std::vector<EmployeeRow>> series;
            for (long after = 0;;) {
                const std::vector<EmployeeRow> block =
                    store.runs().runEmployeesAfter(run, after, size);
                if (block.empty()) break;
                EXPECT_LE(block.size(), size);
                read.insert(read.end(), block.begin(), block.end());
                series.merge(store.runs().runSeries(run, after, block.back().seq));
                after = block.back().seq;
            }
            EXPECT_EQ(read, whole) << "run " << run << ", blocks of " << size;
            EXPECT_EQ(series, store.runs().runSeries(run))
                << "run " << run << ", blocks of " << size;
        }
        // The series of a part of the run are its employees' only.
        const auto first = store.runs().runSeries(run, 0, whole.front().seq);
        ASSERT_EQ(first.size(), 1u) << run;
        EXPECT_EQ(first.begin()->first, whole.front().code);
    }
}

// ---- kolt3 undo -----------------------------------------------------------------

TEST_P(HistoryStores, TheSecondRunUndoneRestoresTheFirstRunsValuesAndIsRecorded) {
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    const std::vector<std::string> afterFirst = company->employees();
    ASSERT_NO_FATAL_FAILURE(secondRunOnE002());
    ASSERT_NE(company->employees(), afterFirst);

    const Outcome o = command("undo", {"2", "--user", "LUZ"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "Reversión 3 de la corrida 2: restaurados 1, sin restaurar 0\n"
                     "  E002  MUÑOZ DÍAZ ANA: procedimiento 2 -> 2, porcentaje 7.35 -> 4.79\n");
    EXPECT_EQ(company->employees(), afterFirst);
    EXPECT_EQ(company->rows("SELECT RUN_ID, KIND, UNDOES, USER_CODE, CONCEPT, UPDATED, LEFT_ALONE "
                            "FROM KOLT3_RUN "
                            "WHERE RUN_ID = 3"),
              (std::vector<std::string>{"3|REVERSION|2|LUZ|RF01|1|0"}));
    // Percentages in hundredths: the undo's row goes from the second run's
    // value back to the first's.
    EXPECT_EQ(company->rows(
                  "SELECT RUN_ID, OUTCOME, CAST(round(PERCENTAGE_BEFORE * 100) AS INTEGER), "
                  "CAST(round(PERCENTAGE_AFTER * 100) AS INTEGER) FROM KOLT3_RUN_EMPLOYEE "
                  "WHERE EMPLEADO = 'E002' ORDER BY 1"),
              (std::vector<std::string>{"1|ACTUALIZADO|850|479", "2|ACTUALIZADO|479|735",
                                        "3|RESTAURADO|735|479"}));

    // Undone once: a second undo finds nothing to put back.
    const std::vector<std::string> state = company->state();
    const std::vector<std::string> contents = company->contents();
    const Outcome again = command("undo", {"2"});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("E002  MUÑOZ DÍAZ ANA: la corrida 2 ya se deshizo para este empleado "
                             "(reversión 3)"),
              std::string::npos)
        << again.err;
    EXPECT_EQ(company->state(), state);
    EXPECT_EQ(company->contents(), contents);
}

TEST_P(HistoryStores, AnEarlierRunIsRefusedForTheEmployeesALaterRunChanged) {
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(secondRunOnE002());
    // The records come ordered by code, so position 1 is E002, here with the values of the second
    // run.
    const std::string e002Now = company->employees()[1];

    // Refused for E002 even with --force: undoing it would hide the second run.
    const Outcome o = command("undo", {"1", "--force"});
    // An undo that restores at least one employee succeeds, even though another was refused: E003
    // goes back and E002 stays.
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("restaurados 1, sin restaurar 1"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("E002  MUÑOZ DÍAZ ANA: la corrida 1 no es la última que lo cambió: la "
                         "corrida 2 también lo "
                         "actualizó (deshaga primero la corrida 2)"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(company->employees(),
              (std::vector<std::string>{"E001|1|325", e002Now, "E003|1|150", "E004|2|200"}));

    // Once the second run is undone, the first can be undone for E002 too.
    ASSERT_EQ(command("undo", {"2"}).exitCode, 0);
    // Run 1 can be undone in parts: E003 was put back by the first attempt and is refused now,
    // while E002 goes back to 8.50.
    const Outcome first = command("undo", {"1"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("restaurados 1, sin restaurar 1"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("E003  LOPEZ MARIA: la corrida 1 ya se deshizo"), std::string::npos)
        << first.out;
    EXPECT_EQ(company->employees(),
              (std::vector<std::string>{"E001|1|325", "E002|2|850", "E003|1|150", "E004|2|200"}));
}

TEST_P(HistoryStores, AnEmployeeChangedAfterTheRunIsLeftAloneUnlessForced) {
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    // Someone sets E003's percentage by hand after the run.
    company->exec("UPDATE EMP SET PORC_RET = 9.99 WHERE EMPLEADO = 'E003'");
    const Outcome o = command("undo", {"1"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("restaurados 1, sin restaurar 1"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(
                  "E003  LOPEZ MARIA: su registro cambió después de la corrida 1 (ahora "
                  "procedimiento 2, "
                  "porcentaje 9.99; la corrida dejó 2 y 4.33); use --force para restaurarlo"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(company->employees(),
              (std::vector<std::string>{"E001|1|325", "E002|2|850", "E003|2|999", "E004|2|200"}));
    EXPECT_EQ(company->rows("SELECT OUTCOME FROM KOLT3_RUN_EMPLOYEE WHERE RUN_ID = 2 ORDER BY 1"),
              (std::vector<std::string>{"NO_RESTAURADO", "RESTAURADO"}));

    // Forced, the record changed by hand is put back too; E002 was already.
    const Outcome forced = command("undo", {"1", "--force"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_NE(forced.out.find("restaurados 1, sin restaurar 1"), std::string::npos) << forced.out;
    EXPECT_NE(forced.out.find("porcentaje 9.99 -> 1.50 (restaurado con --force: su registro había "
                              "cambiado después "
                              "de la corrida 1 (procedimiento 2, porcentaje 9.99))"),
              std::string::npos)
        << forced.out;
    EXPECT_EQ(company->employees(),
              (std::vector<std::string>{"E001|1|325", "E002|2|850", "E003|1|150", "E004|2|200"}));

    // Forced on the first undo, both are put back at once.
    company = std::make_unique<Database>(w, GetParam(), "forced",
                                         std::vector{golden("01-first-run/input.sql")});
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    company->exec("UPDATE EMP SET PORC_RET = 9.99 WHERE EMPLEADO = 'E003'");
    const Outcome first = command("undo", {"1", "--force"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("restaurados 2, sin restaurar 0"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("restaurado con --force"), std::string::npos) << first.out;
    EXPECT_EQ(company->employees(),
              (std::vector<std::string>{"E001|1|325", "E002|2|850", "E003|1|150", "E004|2|200"}));
    EXPECT_EQ(company->rows("SELECT OUTCOME FROM KOLT3_RUN_EMPLOYEE WHERE RUN_ID = 2 ORDER BY 1"),
              (std::vector<std::string>{"RESTAURADO", "RESTAURADO"}));
}

// History rows whose values cannot be read are refused with their reason,
// and nothing is written for them (they used to be put back as 0 or ''):
// a NULL on both stores, a percentage with a comma on the file (the
// server's column holds numbers only).
TEST_P(HistoryStores, AnUndoRefusesHistoryRowsItCannotRead) {
    struct Case {
        std::string what;
        std::string change;  // to run 1's row of E002
        std::string reason;
        bool fileOnly;
    } const cases[] = {
        {"a percentage with a comma", "PERCENTAGE_BEFORE = '7,61'",
         "PERCENTAGE_BEFORE '7,61' no es un número", true},
        {"a percentage left empty", "PERCENTAGE_BEFORE = NULL",
         "PERCENTAGE_BEFORE está vacío (NULL)", false},
        {"a procedure left empty", "PROCEDURE_BEFORE = NULL", "PROCEDURE_BEFORE está vacío (NULL)",
         false},
        {"what the run left, empty", "PERCENTAGE_AFTER = NULL",
         "PERCENTAGE_AFTER está vacío (NULL)", false},
    };
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    const std::vector<std::string> afterRun = company->employees();
    for (const Case& c : cases) {
        if (c.fileOnly && GetParam().server) continue;
        SCOPED_TRACE(c.what);
        company->exec("UPDATE KOLT3_RUN_EMPLOYEE SET " + c.change +
                      " WHERE RUN_ID = 1 AND EMPLEADO = 'E002'");
        const Outcome o = command("undo", {"1", "--force"});
        ASSERT_EQ(o.exitCode, 0) << o.out << o.err;
        EXPECT_NE(o.out.find("restaurados 1, sin restaurar 1"), std::string::npos) << o.out;
        EXPECT_NE(o.out.find("E002  MUÑOZ DÍAZ ANA: su fila de la corrida 1 no se puede leer (" +
                             c.reason + "); no se escribe nada para este empleado"),
                  std::string::npos)
            << o.out;
        // E003 is put back; E002 keeps what the run left.
        EXPECT_EQ(company->employees(), (std::vector<std::string>{"E001|1|325", "E002|2|479",
                                                                  "E003|1|150", "E004|2|200"}));
        // Back as the run left them, the row read again, for the next case.
        company->exec("UPDATE EMP SET PROCEDIMTO = '2', PORC_RET = 4.33 WHERE EMPLEADO = 'E003'");
        company->exec(
            "UPDATE KOLT3_RUN_EMPLOYEE SET PROCEDURE_BEFORE = '2', PERCENTAGE_BEFORE = 8.5, "
            "PERCENTAGE_AFTER = 4.79 WHERE RUN_ID = 1 AND EMPLEADO = 'E002'");
        company->exec("DELETE FROM KOLT3_RUN_EMPLOYEE WHERE RUN_ID > 1");
        company->exec("DELETE FROM KOLT3_RUN WHERE RUN_ID > 1");
        ASSERT_EQ(company->employees(), afterRun);
    }
}

// What EMP holds when the first run is undone, changed by other means after
// the run: the undo's output and the records it leaves are the same on both
// stores.
TEST_P(HistoryStores, TheUndoReadsEmpAsItIsNow) {
    // A change made to EMP after the run, with the exact output of the undo and the records
    // expected from it.
    struct Case {
        std::string what;
        std::string change;  // applied to EMP after the run
        std::string out;
        std::vector<std::string> employees;
    };
    // In the blanks case the padded records still count as unchanged and are matched to their
    // codes. Only the procedures the undo writes lose their blanks, as "2" and "1" for E002 and
    // E003; E001 and E004 keep the padded ones, and all the codes stay as they were.
    const Case cases[] = {
        {"an employee no longer in EMP",
         "DELETE FROM EMP WHERE EMPLEADO = 'E003'",
         "Reversión 2 de la corrida 1: restaurados 1, sin restaurar 1\n"
         "  E002  MUÑOZ DÍAZ ANA: procedimiento 2 -> 2, porcentaje 4.79 -> 8.50\n"
         "Sin restaurar:\n"
         "  E003  LOPEZ MARIA: ya no está en EMP\n",
         {"E001|1|325", "E002|2|850", "E004|2|200"}},
        {"codes and a procedure with trailing blanks",
         "UPDATE EMP SET EMPLEADO = EMPLEADO || '   ', PROCEDIMTO = PROCEDIMTO || '  '",
         "Reversión 2 de la corrida 1: restaurados 2, sin restaurar 0\n"
         "  E002  MUÑOZ DÍAZ ANA: procedimiento 2 -> 2, porcentaje 4.79 -> 8.50\n"
         "  E003  LOPEZ MARIA: procedimiento 2 -> 1, porcentaje 4.33 -> 1.50\n",
         {"E001   |1  |325", "E002   |2|850", "E003   |1|150", "E004   |2  |200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a company on which nothing was run or undone, so this one replaces the
        // database made in SetUp.
        company = std::make_unique<Database>(w, GetParam(), "undo_emp",
                                             std::vector{golden("01-first-run/input.sql")});
        ASSERT_EQ(w.run(webRun()).exitCode, 0);
        company->exec(c.change);
        const Outcome o = command("undo", {"1"});
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(company->employees(), c.employees);
        // The database is let go before its file is deleted, so the next case can use the name
        // again. On the server the file is already gone, and fs::remove accepts that.
        company.reset();
        fs::remove(w.path("undo_emp.db"));
    }
}

// An undo whose rows the history refuses (as a full disk would) puts
// nobody back and records nothing, and the database takes the next undo.
TEST_P(HistoryStores, AnUndoThatCannotRecordItselfChangesNothing) {
    // The undo's counterpart of the rolled-back run: a restored record must not remain without the
    // history row that tells of it.
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    company->exec(GetParam().refuseRestoredRow);
    // Taken with the trigger in place and run 1 recorded, so a restored record or a half-written
    // undo would show in the comparison below.
    const std::vector<std::string> before = company->state();
    const Outcome o = command("undo", {"1"});
    EXPECT_EQ(o.exitCode, 3) << o.out << o.err;
    EXPECT_NE(o.err.find("disco lleno"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("no se cambió nada"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(company->state(), before);

    // PostgreSQL needs the table in DROP TRIGGER, while SQLite takes no ON clause there.
    company->exec(std::string("DROP TRIGGER FULL_DISK_UNDO") +
                  (GetParam().server ? " ON KOLT3_RUN_EMPLOYEE" : ""));
    // Both employees are still open to an undo, which they would not be if the refused one had
    // left a row that counted.
    const Outcome again = command("undo", {"1"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // (On the server the refused undo used up an id: the next one is 3.)
    EXPECT_NE(again.out.find(" de la corrida 1: restaurados 2, sin restaurar 0\n"),
              std::string::npos)
        << again.out;
}

// An undo that takes the run's rows a few at a time writes the rows, says
// and exits as one that takes them all at once: an employee left alone
// before the first one put back, one no longer in EMP, one whose code EMP
// now holds with trailing blanks, and a second undo that puts nobody back,
// across the blocks' ends; on a server also without EMP's key.
TEST_P(HistoryStores, AnUndoInBlocksWritesAndSaysWhatOneBlockDoes) {
    struct Said {
        int exitCode;
        std::string out;
        std::string err;
    };
    const auto undoneIn = [&](std::size_t rowsAtOnce, bool keyed = true) {
        SCOPED_TRACE("rows at once: " + std::to_string(rowsAtOnce) + (keyed ? "" : ", no key"));
        company =
            std::make_unique<Database>(w, GetParam(), "en_bloques_" + std::to_string(rowsAtOnce),
                                       std::vector{golden("01-first-run/input.sql"),
                                                   test_support::goldenDir() / "view_company.sql"});
        std::vector<std::string> seen;
        const Outcome o = w.run(webRun());
        EXPECT_EQ(o.exitCode, 0) << o.err;
        company->exec("UPDATE EMP SET PORC_RET = 9.99 WHERE EMPLEADO = 'E002'");
        company->exec("DELETE FROM EMP WHERE EMPLEADO = 'E006'");
        company->exec("UPDATE EMP SET EMPLEADO = 'E003    ' WHERE EMPLEADO = 'E003'");
        if (!keyed) company->exec("ALTER TABLE EMP DROP CONSTRAINT emp_pkey CASCADE");
        std::vector<Said> said;
        for (int attempt = 0; attempt < 2; ++attempt) {
            UndoOptions undo;
            undo.db = company->db();
            undo.run = "1";
            undo.user = "LUZ";
            undo.rowsAtOnce = rowsAtOnce;
            ::testing::internal::CaptureStdout();
            ::testing::internal::CaptureStderr();
            const int exitCode = undoCommand(undo);
            std::string out = ::testing::internal::GetCapturedStdout();
            said.push_back({exitCode, std::move(out), ::testing::internal::GetCapturedStderr()});
        }
        for (const Said& s : said)
            seen.push_back(std::to_string(s.exitCode) + "\n" + s.out + "\n" + s.err);
        for (auto& r : company->employees()) seen.push_back(std::move(r));
        for (auto& r : company->rows(
                 "SELECT RUN_ID, KIND, UNDOES, USER_CODE, SELECTED, UPDATED, CHANGED, LEFT_ALONE "
                 "FROM KOLT3_RUN ORDER BY 1"))
            seen.push_back(std::move(r));
        for (auto& r :
             company->rows("SELECT RUN_ID, SEQ, EMPLEADO, NAME, OUTCOME, PROCEDURE_BEFORE, "
                           "CAST(round(PERCENTAGE_BEFORE * 100) AS INTEGER), PROCEDURE_AFTER, "
                           "CAST(round(PERCENTAGE_AFTER * 100) AS INTEGER), CHANGED, REASON, "
                           "PROCEDURE_LISTED IS NULL, LISTING_LINE IS NULL, TRACE_LINE IS NULL "
                           "FROM KOLT3_RUN_EMPLOYEE WHERE RUN_ID > 1 ORDER BY 1, 2"))
            seen.push_back(std::move(r));
        return seen;
    };
    const std::vector<std::string> whole = undoneIn(host::kUndoRowsAtOnce);
    ASSERT_GE(whole.size(), 2u);
    EXPECT_TRUE(whole[0].starts_with("0\nReversión 2 de la corrida 1: restaurados 2, sin "
                                     "restaurar 2\n"))
        << whole[0];
    EXPECT_NE(whole[0].find("E002  MUÑOZ DÍAZ ANA: su registro cambió"), std::string::npos)
        << whole[0];
    EXPECT_NE(whole[0].find("ya no está en EMP"), std::string::npos) << whole[0];
    EXPECT_NE(std::find(whole.begin(), whole.end(), "E003    |1|150"), whole.end())
        << "put back through its padded code";
    EXPECT_TRUE(whole[1].starts_with("2\n\nkolt3: no se restauró ningún empleado de la corrida "
                                     "1; no se cambió nada:\n"))
        << whole[1];
    for (const std::size_t rowsAtOnce : {1, 2, 3}) EXPECT_EQ(undoneIn(rowsAtOnce), whole);
    if (GetParam().server) {
        EXPECT_EQ(undoneIn(2, false), whole);
    }
}

TEST_P(HistoryStores, BadInputChangesNothingAndSaysWhy) {
    const Database plain(w, GetParam(), "plain", {golden("01-first-run/input.sql")});
    const std::string missing =
        GetParam().server ? postgres::test_support::serverUrl() + "_no_existe" : "missing.db";
    const std::string missingSays =
        GetParam().server ? "no se puede conectar" : "no existe el archivo de base de datos";
    struct Case {
        std::string what;
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    };
    std::vector<Case> cases = {
        {"a run that does not exist",
         {"undo", "--db", company->db(), "99"},
         2,
         "la corrida 99 no existe en el historial"},
        {"not a run number",
         {"undo", "--db", company->db(), "dos"},
         2,
         "'dos' no es el número de una corrida"},
        {"run zero", {"undo", "--db", company->db(), "0"}, 2, "'0' no es el número de una corrida"},
        {"a run that updated nothing",
         {"undo", "--db", company->db(), "2"},
         2,
         "la corrida 2 no cambió el procedimiento ni el porcentaje de ningún empleado"},
        {"an undo", {"undo", "--db", company->db(), "3"}, 2, "es la reversión de la corrida 1"},
        {"a run undone for everyone", {"undo", "--db", company->db(), "1"}, 2, "ya se deshizo"},
        {"a database without history",
         {"undo", "--db", plain.db(), "1"},
         3,
         "no tiene historial de corridas"},
        {"a page of a database without history",
         {"view", "--db", plain.db()},
         3,
         "no tiene historial de corridas"},
        {"a page of a run that does not exist",
         {"view", "--db", company->db(), "--run", "7"},
         2,
         "la corrida 7 no existe"},
        {"a database that does not exist", {"undo", "--db", missing, "1"}, 3, missingSays},
    };
    // The file that is missing is named.
    if (!GetParam().server)
        cases.push_back(
            {"a database that does not exist, named", {"undo", "--db", missing, "1"}, 3, missing});
    // Run 2 selects nobody; run 3 undoes run 1 (E002 and E003).
    ASSERT_EQ(w.run(webRun()).exitCode, 0);
    ASSERT_EQ(w.run(webRun({"--filter", "1 = 0"})).exitCode, 0);
    ASSERT_EQ(command("undo", {"1"}).exitCode, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> before = company->state();
        const std::vector<std::string> plainBefore = plain.state();
        const std::vector<std::string> contents = company->contents();
        const std::vector<std::string> plainContents = plain.contents();
        const Outcome o = w.run(c.args);
        EXPECT_EQ(o.exitCode, c.exitCode) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(company->state(), before);
        EXPECT_EQ(plain.state(), plainBefore);
        EXPECT_EQ(company->contents(), contents);
        EXPECT_EQ(plain.contents(), plainContents);
        EXPECT_FALSE(HistoryStore::open(plain.db()).runs().hasHistory());
        for (const std::string& name : w.files())
            EXPECT_FALSE(name.ends_with(".html") || name == "missing.db") << name;
    }
}

// ---- kolt3 view -------------------------------------------------------------------

// With three more employees whose names Windows-1252 lacks (see
// view_company.sql): the page shows the database's own codes and names.
TEST_P(HistoryStores, ViewWritesTheRunsPage) {
    const Database db(w, GetParam(), "view",
                      {golden("01-first-run/input.sql"),
                       test_support::goldenDir() / "view_company.sql"});
    const Outcome run =
        w.run({"run", "--db", db.db(), "--concept", "RF01", "--from", "2025-07-01", "--to",
               "2026-06-30", "--web", "--user", "ANA", "--pathbase", ".", "--trace", "run.trace"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Outcome o = w.run({"view", "--db", db.db()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "Página de la corrida 1: kolt3-corrida-1.html\n");
    // The page as headless Chromium builds it, E002's detail opened.
    const std::string command =
        "chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir='" +
        w.path("chromium").string() + "' --virtual-time-budget=5000 --dump-dom 'file://" +
        w.path("kolt3-corrida-1.html").string() + "#e-2' > '" + w.path("dom.html").string() +
        "' 2> /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string page = test_support::readFile(w.path("dom.html"));
    int listed = 0;
    for (auto at = page.find("<tr class=\"fila\""); at != std::string::npos;
         at = page.find("<tr class=\"fila\"", at + 1))
        ++listed;
    EXPECT_EQ(listed, 5);  // E001, E002, E003, E005, E006
    EXPECT_NE(page.find("<td>E006</td><td>Ωμέγα 李四</td>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"codigo\">EΩ7</td><td>Ωμέγα Ζ</td><td>no calculado</td>"),
              std::string::npos);
    // E002's detail holds its traced calculation, read from the trace.
    const auto e002 = page.find("<details class=\"empleado\" id=\"e-2\" open=\"\">");
    ASSERT_NE(e002, std::string::npos);
    const std::string detail = page.substr(e002, page.find("</details>", e002) - e002);
    EXPECT_NE(detail.find("Inicia Debug para MUÑOZ DÍAZ ANA"), std::string::npos) << detail;
    EXPECT_NE(detail.find("<tr class=\"actual\"><td>1</td><td>corrida</td>"), std::string::npos)
        << detail;
    EXPECT_NE(page.find("<p class=\"aviso\" id=\"traza-no-disponible\" hidden=\"\">"),
              std::string::npos);
}

// ---- an undo racing another writer on the server -------------------------------

// Another writer holds E002's record: the undo waits for it, then stops
// (a lock waited out, or the record changed meanwhile) with exit 3 and
// nothing changed.
TEST(ServerUndo, AnotherWriterOnTheRecordsStopsTheUndoAndNothingChanges) {
    KOLT3_REQUIRE_SERVER();
    struct Case {
        std::string what;
        bool commitWhileWaiting;  // the writer commits once the undo waits
        std::string says;
    };
    const Case cases[] = {
        {"a lock held past the wait", false, "está bloqueada por otra corrida o programa"},
        {"a change committed while the undo waits", true, "cambió los mismos datos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace w("kolt3_server_undo");
        const Database db(w, kStores[1], "company", {golden("01-first-run/input.sql")});
        ASSERT_EQ(w.run({"run", "--db", db.db(), "--concept", "RF01", "--from", "2025-07-01",
                         "--to", "2026-06-30", "--web", "--user", "ANA", "--pathbase", "."})
                      .exitCode,
                  0);
        postgres::Connection writer = postgres::Connection::open(db.db());
        writer.command("BEGIN; UPDATE EMP SET FACT_PREST = FACT_PREST WHERE EMPLEADO = 'E003'");
        const std::vector<std::string> before = db.state();
        Outcome undo;
        std::thread undoing([&] { undo = w.run({"undo", "--db", db.db(), "1"}); });
        postgres::Connection watcher = postgres::Connection::open(db.db());
        const auto waiting = [&] {
            return postgres::test_support::
                rows(watcher, "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                              "current_database() AND wait_event_type = 'Lock'");
        };
        for (int i = 0; i < 300 && waiting() != std::vector<std::string>{"1"}; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(waiting(), std::vector<std::string>{"1"}) << "the undo waits for the writer";
        if (c.commitWhileWaiting) writer.command("COMMIT");
        undoing.join();
        if (!c.commitWhileWaiting) writer.command("ROLLBACK");
        EXPECT_EQ(undo.exitCode, 3) << undo.out << undo.err;
        EXPECT_NE(undo.err.find(c.says), std::string::npos) << undo.err;
        EXPECT_NE(undo.err.find("no se cambió nada"), std::string::npos) << undo.err;
        EXPECT_EQ(db.state(), before);
    }
}

// ---- run ids ------------------------------------------------------------------------

// A run id is never given twice: not after the newest run's row is deleted
// with its employee rows left behind, nor after a run is deleted whole. A
// file whose tables were made before they counted their ids takes the
// largest id of either table.
TEST_P(HistoryStores, ARunIdIsNeverGivenTwice) {
    const auto runNumbered = [&](int id) {
        const Outcome o = w.run(webRun());
        ASSERT_EQ(o.exitCode, 0) << o.out << o.err;
        EXPECT_NE(o.out.find("Historial: corrida " + std::to_string(id) + "\n"), std::string::npos)
            << o.out;
    };
    ASSERT_NO_FATAL_FAILURE(runNumbered(1));
    ASSERT_NO_FATAL_FAILURE(runNumbered(2));
    // The server keeps its foreign key: another program deletes past it.
    const std::string pastKeys =
        GetParam().server ? "SET session_replication_role = replica; " : "";
    company->exec(pastKeys + "DELETE FROM KOLT3_RUN WHERE RUN_ID = 2");
    ASSERT_NO_FATAL_FAILURE(runNumbered(3));
    EXPECT_EQ(company->rows(
                  "SELECT RUN_ID, count(*) FROM KOLT3_RUN_EMPLOYEE GROUP BY RUN_ID ORDER BY 1"),
              (std::vector<std::string>{"1|4", "2|4", "3|4"}));
    company->exec("DELETE FROM KOLT3_RUN_EMPLOYEE WHERE RUN_ID = 3");
    company->exec("DELETE FROM KOLT3_RUN WHERE RUN_ID = 3");
    ASSERT_NO_FATAL_FAILURE(runNumbered(4));
    if (GetParam().server) return;
    // The tables as an earlier version made them, without the count of ids.
    company->exec(
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET sql = replace(sql, 'PRIMARY KEY AUTOINCREMENT', 'PRIMARY KEY')"
        " WHERE name = 'KOLT3_RUN';"
        "DELETE FROM sqlite_sequence;"
        "PRAGMA writable_schema = OFF;");
    ASSERT_EQ(company->rows("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%AUTOINCREMENT%'"),
              std::vector<std::string>{"0"});
    company->exec("DELETE FROM KOLT3_RUN WHERE RUN_ID = 4");
    ASSERT_NO_FATAL_FAILURE(runNumbered(5));
}

// Runs every HistoryStores test once for each entry of kStores.
INSTANTIATE_TEST_SUITE_P(BothStores, HistoryStores, ::testing::ValuesIn(kStores),
                         [](const ::testing::TestParamInfo<Store>& info) {
                             // The name becomes the end of the test's name, as in /File and
                             // /Server, so one store can be picked with a filter.
                             return std::string(info.param.name);
                         });

// The same runs and undo on a file and on a server leave the same rows.
TEST(HistoryStoresAlike, TheServerKeepsTheRowsTheFileKeeps) {
    // Compares the two stores with each other rather than with fixed values. The same two runs and
    // one undo are made on each, and what differs by nature is cleared before the rows are
    // compared.
    KOLT3_REQUIRE_SERVER();
    Workspace w("kolt3_history_alike");
    // In the order of kStores, so index 0 is the file and index 1 the server, in the rows and runs
    // below too.
    std::vector<std::unique_ptr<Database>> dbs;
    for (const Store& store : kStores)
        dbs.push_back(std::make_unique<Database>(w, store, store.name,
                                                 std::vector{golden("01-first-run/input.sql"),
                                                             test_support::goldenDir() /
                                                                 "view_company.sql"}));
    std::vector<std::vector<EmployeeRow>> rows;
    std::vector<std::vector<host::RunSummary>> runs;
    for (const auto& db : dbs) {
        const std::vector<std::string> run{"run",        "--db",   db->db(),     "--concept",
                                           "RF01",       "--from", "2025-07-01", "--to",
                                           "2026-06-30", "--web",  "--user",     "ANA",
                                           "--pathbase", ".",      "--trace",    "alike.trace"};
        ASSERT_EQ(w.run(run).exitCode, 0);
        // Another UVT makes the second run compute other percentages, so that undoing it has
        // something to put back.
        db->exec("UPDATE CPT_PARAM SET VALOR = '25000' WHERE PARAMETRO = 'RetVlrUVT'");
        ASSERT_EQ(w.run(run).exitCode, 0);
        ASSERT_EQ(w.run({"undo", "--db", db->db(), "2"}).exitCode, 0);
        HistoryStore store = HistoryStore::open(db->db());
        // The server returns the employees it updated in another order: the
        // later runs are compared by employee, without the fetch order.
        std::vector<EmployeeRow> all = store.runs().runEmployees(1);
        // Run 2 is the second run and run 3 its undo; both come after updates that may have
        // changed the order in which the server returns rows.
        for (const std::int64_t id : {2, 3}) {
            auto later = store.runs().runEmployees(id);
            // The sequence and the trace position both follow the fetch order, so they are
            // cleared. Sorting by code then lines the rows up.
            for (EmployeeRow& r : later) r.seq = 0, r.traceLine.reset();
            std::sort(later.begin(), later.end(),
                      [](const auto& a, const auto& b) { return a.code < b.code; });
            all.insert(all.end(), later.begin(), later.end());
        }
        for (EmployeeRow& r : all) r.runStarted.clear();  // the time each run started
        rows.push_back(std::move(all));
        runs.push_back(store.runs().listRuns());
    }
    // Two runs of seven employees make 14 rows, so more than 14 shows that the undo recorded at
    // least one. It also keeps two empty results from passing as equal.
    ASSERT_GT(rows[0].size(), 14u) << "two runs of seven employees and an undo";
    EXPECT_EQ(rows[1], rows[0]);
    // Checked before the loop, which goes by the file's runs and reads the server's at the same
    // index.
    ASSERT_EQ(runs[1].size(), runs[0].size());
    for (std::size_t i = 0; i < runs[0].size(); ++i) {
        const host::RunSummary& a = runs[0][i];
        const host::RunSummary& b = runs[1][i];
        // Compared as a list, so that a failure shows all seven counts of both stores at once.
        EXPECT_EQ(std::vector<long>({b.selected, b.listed, b.updated, b.changed, b.notCalculated,
                                     b.passedOver, b.leftAlone}),
                  std::vector<long>({a.selected, a.listed, a.updated, a.changed, a.notCalculated,
                                     a.passedOver, a.leftAlone}))
            << "run " << a.id;
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.undoes, a.undoes);
        EXPECT_EQ(b.traceWalkEnd, a.traceWalkEnd);
        EXPECT_EQ(b.settings.exitCode, a.settings.exitCode);
    }
}

}  // namespace
}  // namespace kolt3::cli

namespace kolt3::host {

// A row as a failed comparison shows it.
void PrintTo(const EmployeeRow& r, std::ostream* out) {
    *out << r.runId << "|" << cli::described(r) << "|" << r.reason;
}

}  // namespace kolt3::host
