// The PostgreSQL host against the host contract (tests/host/host_cases.h),
// the same cases the SQLite and memory hosts meet, and what only a server
// database shows: selections refused in a read-only transaction, the run's
// transaction and the employee's savepoint.
#include "host/postgres/pg_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/dates.h"
#include "base/number_text.h"
#include "host/data_source_error.h"
#include "host/postgres/schema.h"
#include "host/run_abort.h"
#include "tests/host/host_cases.h"
#include "tests/postgres/pg_support.h"

namespace kolt3::postgres {
namespace {

using host::File;
namespace contract = host::contract;
using test_support::ScratchDatabase;

std::string number(double v) { return plainNumber(v); }

// Fills a schema that must already exist, with values bound as text. The rows added at the end are
// what later tests count on: E1 to E4 differ in ESTADO, IND_P_LIQ and PORC_RET, so a change to
// them changes the expected results below.
void insertContractRows(Connection& db) {
    for (const auto& g : contract::kGroupings)
        db.exec("INSERT INTO AGRUPACION VALUES ($1, $2)", {g.grouping, g.code});
    for (const auto& p : contract::kPayments)
        db.exec("INSERT INTO NOMINA_HIST VALUES ($1, $2, $3, $4)",
                {p.employee, p.code, dayToIso(p.day), number(p.value)});
    for (const auto& a : contract::kAbsences)
        db.exec("INSERT INTO AUSENCIA VALUES ($1, $2, $3, $4, $5)",
                {a.employee, a.code, a.type, dayToIso(a.day), number(a.days)});
    for (const auto& r : contract::kRates) {
        // An open upper limit stays an empty optional. Dereferencing it would be undefined, and a
        // made-up number would turn it into a real limit.
        std::optional<std::string> to;
        if (r.to) to = number(*r.to);
        db.exec("INSERT INTO TABLA_RET VALUES ($1, $2, $3, $4, $5, $6)",
                {r.tableClass, number(r.from), to, number(r.rate), number(r.less), number(r.plus)});
    }
    for (const auto& l : contract::kLegalValues)
        db.exec("INSERT INTO VALOR_LEGAL VALUES ($1, $2, $3)", {l.key, l.year, number(l.value)});
    for (const auto& v : contract::kWorkerVariables)
        db.exec("INSERT INTO VARIABLE_TRAB VALUES ($1, $2, $3)",
                {v.employee, std::to_string(v.number), number(v.value)});
    for (const auto& p : contract::kParams)
        db.exec("INSERT INTO CPT_PARAM VALUES ($1, $2, $3)", {p.code, p.name, p.value});
    // Rows only a database holds: dates that are not valid, NULLs, UTF-8.
    db.command("INSERT INTO NOMINA_HIST VALUES ('E1', 'SAL', '2026-02-30', 50000), ('E1', 'SAL', "
               "'', 60000),"
               " ('E1', 'SAL', NULL, 70000), ('E1', 'SAL', '2026-04-01', NULL);"
               "INSERT INTO VARIABLE_TRAB VALUES ('E1', 4, NULL);"
               "INSERT INTO CPT_PARAM VALUES ('R01', 'RetNombre', 'Pe\xC3\xB1"
               "a');"
               "INSERT INTO TNM VALUES ('QN', 'Quincenal');"
               "INSERT INTO CPT VALUES ('R01', 'Retenci\xC3\xB3n');"
               "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, F_ANTIGUEDAD, TIPO_NOMINA, ESTADO, "
               "IND_P_LIQ, PORC_RET,"
               " PROCEDIMTO) VALUES"
               " ('E1', 'PE\xC3\x91"
               "A', 'Ana', '2020-03-15', 'QN ', '', 1, 4.5, '1'),"
               " ('E2', 'Nguy\xE1\xBB\x85n', 'Bo', NULL, 'QN', ' ', 1, NULL, '1'),"
               " ('E3', 'Retirado', 'C', NULL, 'QN', 'R', 1, 0, '1'),"
               " ('E4', 'Sin liquidar', 'D', NULL, 'QN', ' ', 0, 0, '1');"
               "INSERT INTO PRF VALUES ('T1', 10, 4, 7, 3)");
}

// Of the four employees this keeps two. E1 has '' and E2 has ' ' as ESTADO, and both must count as
// blank; E3 drops out with 'R', and E4 with IND_P_LIQ 0.
const char* const kPolicySelection =
    "SELECT * FROM EMP WHERE EMP.ESTADO = ' ' AND EMP.IND_P_LIQ <> '0'";

class PgHostTest : public ::testing::Test {
protected:
    // The order matters: the tables come before their rows, and the host is opened last because
    // opening it fails when a column is missing. Each test gets a database of its own, so what one
    // commits never reaches another.
    void SetUp() override {
        KOLT3_REQUIRE_SERVER();
        db = std::make_unique<ScratchDatabase>();
        Connection c = db->connect();
        createSchema(c);
        insertContractRows(c);
        h = PgHost::open(db->url());
        // No selection has been walked yet, so the current employee is put in the record by hand.
        h->emp().EMPLEADO = "E1";
    }

    // Reads on a new connection, outside the host's transaction, so it sees only what has been
    // committed. It also works after the host is gone.
    std::vector<std::string> rows(const std::string& sql) {
        Connection c = db->connect();
        return test_support::rows(c, sql);
    }

    // Moves through the current selection to its end and consumes it. The record still holds the
    // last employee afterwards, which the policy test uses to look at E2.
    std::vector<std::string> walk() {
        std::vector<std::string> codes;
        while (h->next(File::EMP)) codes.emplace_back(h->emp().EMPLEADO.trimmed());
        return codes;
    }

    // Declared before the host so that it is destroyed after it: the host's connection closes
    // before the database goes away.
    std::unique_ptr<ScratchDatabase> db;
    std::unique_ptr<PgHost> h;
};

TEST_F(PgHostTest, PayrollFunctionsMeetTheContract) {
    contract::expectSalpro(*h);
    contract::expectRevape(*h, *h);
    contract::expectTableRows(*h, *h);
    contract::expectParams(*h);
    // The database holds the UTF-8 pair C3 B1 and the host gives the single byte F1. The literal
    // is split because the letter a is also a hex digit and would be taken into the escape.
    EXPECT_EQ(h->VARCPTGEN("RetNombre", "No", "Si", "R01", std::nullopt), "Pe\xF1"
                                                                          "a");
    contract::expectLegalValues(*h);
    contract::expectWorkerVariables(*h, *h);
    // The NULL value of variable 4 belongs to E1, so the record is set again whatever employee the
    // cases above left in it.
    h->emp().EMPLEADO = "E1";
    EXPECT_DOUBLE_EQ(h->LEERVRBTRB(4), 0);  // NULL
    contract::expectSqlLiterals(*h);
}

// The same accumulations inside a run go through the ordered pass.
TEST_F(PgHostTest, AccumulationsInsideARunAreTheSame) {
    h->beginRun();
    contract::expectSalpro(*h);
    contract::expectRevape(*h, *h);
    contract::expectManyCodesInTurn(*h, *h);
    h->rollbackRun();
}

// With the employees selected, the history comes on the run's second
// connection once the days have settled: the same sums, codes with
// trailing blanks, dates that are not valid and NULL amounts included.
TEST_F(PgHostTest, AccumulationsOfASelectionInsideARunAreTheSame) {
    h->beginRun();
    // E2 first: the stream starts with it, and E1's rows come from it.
    h->setSelection(File::EMP, std::string(kPolicySelection) + " ORDER BY EMPLEADO DESC");
    contract::expectOk(*h, "selection");
    contract::expectSalpro(*h);
    contract::expectManyCodesInTurn(*h, *h);
    h->rollbackRun();
}

TEST_F(PgHostTest, RecordsMeetTheContract) {
    h->beginRun();
    contract::expectVariableAddGetPut(*h, "REF\xD1   ", "REF\xD1");
    contract::expectPayrollTypes(*h);
    h->commitRun();
    // The row shows both conversions of the written value: byte D1 became the UTF-8 pair C3 91,
    // and the three trailing blanks are gone. It can be read here only because the run was
    // committed first.
    EXPECT_EQ(rows("SELECT EMPLEADO, VARIABLE, VALOR, DATO_EMP FROM EMV"),
              (std::vector<std::string>{"E1|SALUD|250.5|REF\xC3\x91"}));
}

TEST_F(PgHostTest, PolicySelectionMatchesBlankStatesAndPolicyRecordIsRead) {
    h->setSelection(File::EMP, kPolicySelection);
    contract::expectOk(*h, "selection");
    EXPECT_EQ(walk(), (std::vector<std::string>{"E1", "E2"}));
    // The record is still E2's after the walk. The three UTF-8 bytes E1 BB 85 are one character,
    // so they become one question mark, not three.
    EXPECT_EQ(h->emp().APELLIDOS.trimmed(), "Nguy?n");  // outside the code page
    h->setSelection(File::PRF, "SELECT * FROM PRF");
    ASSERT_TRUE(h->next(File::PRF));
    EXPECT_EQ(h->prf().Clase_TImp, "T1");
    EXPECT_EQ(h->prf().N_Var_Trab, 3);
    EXPECT_FALSE(h->next(File::PRF));
}

// A selection is one read-only query: anything else is refused with an SQL
// error and changes nothing, inside a run or outside one.
TEST_F(PgHostTest, OnlyOneReadOnlyQueryIsAccepted) {
    // Looking at the first word or at whether rows come back is not enough to refuse these: the
    // second begins with SELECT, the third hides its DELETE in a WITH, and the fourth returns rows
    // from an UPDATE. The last has the right form but fails on the server.
    const char* refused[] = {
        "DELETE FROM EMP",
        "SELECT * FROM EMP; DELETE FROM EMP",
        "WITH gone AS (DELETE FROM EMP RETURNING *) SELECT * FROM gone",
        "UPDATE EMP SET PORC_RET = 0 RETURNING *",
        "SELECT * FROM NO_EXISTE",
    };
    for (bool inRun : {false, true}) {
        if (inRun) h->beginRun();
        for (const char* sql : refused) {
            h->setSelection(File::EMP, sql);
            EXPECT_EQ(h->errorCode(), 90) << sql;
            EXPECT_EQ(h->errorText(), "Error de SQL") << sql;
            EXPECT_FALSE(h->dataSourceMessage().empty()) << sql;
            EXPECT_FALSE(h->next(File::EMP)) << sql;
        }
        // The run's transaction is still usable.
        h->setSelection(File::EMP, kPolicySelection);
        // In PostgreSQL a failed statement blocks its transaction until a rollback, to a savepoint
        // at least. Inside the run, this selection works only if each refusal was undone without
        // ending the run.
        contract::expectOk(*h, "selection after the refusals");
        EXPECT_EQ(walk().size(), 2u);
        if (inRun) h->commitRun();
    }
    // E1 has 4.5 and E2 has NULL, while E3 and E4 have 0, which makes 2. Had the DELETE or the
    // UPDATE taken effect, the count would be 0.
    EXPECT_EQ(rows("SELECT count(*) FROM EMP WHERE PORC_RET IS NULL OR PORC_RET <> 0"),
              (std::vector<std::string>{"2"}));
}

TEST_F(PgHostTest, PutWritesOnlyTheChangedColumnsAndADiscardedEmployeeLeavesNothing) {
    h->beginRun();
    h->setSelection(File::EMP, kPolicySelection);
    // The employee is begun before its row is fetched, so all of its writes fall between this call
    // and the keep or discard that closes it.
    h->beginEmployee();
    ASSERT_TRUE(h->next(File::EMP));
    h->emp().PORC_RET = 11;
    h->emp().Procedimto = "2";
    h->put(File::EMP);
    contract::expectOk(*h, "put E1");
    h->keepEmployee();

    h->beginEmployee();
    ASSERT_TRUE(h->next(File::EMP));
    h->emp().PORC_RET = 22;
    h->put(File::EMP);
    contract::emvKey(*h, "E2", "SALUD");
    h->emv().VALOR = "9";
    h->add(File::EMV);
    // Undoes both writes made for E2, the update of EMP and the new EMV row, while E1's kept
    // update stays in the run.
    h->discardEmployee();
    // Two puts were made, but the discarded one no longer counts.
    EXPECT_EQ(h->empRowsUpdated(), 1);
    h->commitRun();

    // E1 has the new 11 and 2, with its name intact after the trip through the code page. E2 is
    // back to NULL and 1, not the 22 that was put.
    EXPECT_EQ(rows("SELECT EMPLEADO, PORC_RET, PROCEDIMTO, APELLIDOS FROM EMP WHERE EMPLEADO IN "
                   "('E1', 'E2') "
                   "ORDER BY EMPLEADO"),
              (std::vector<std::string>{"E1|11|2|PE\xC3\x91"
                                        "A",
                                        "E2|NULL|1|Nguy\xE1\xBB\x85n"}));
    EXPECT_TRUE(rows("SELECT * FROM EMV").empty());
}

TEST_F(PgHostTest, AnInterruptedRunChangesNothing) {
    h->beginRun();
    h->setSelection(File::EMP, kPolicySelection);
    ASSERT_TRUE(h->next(File::EMP));
    h->emp().PORC_RET = 50;
    h->put(File::EMP);
    // Neither commitRun nor rollbackRun is called. Closing the connection makes the server drop
    // the open transaction, so E1 keeps 4.5.
    h.reset();  // the host goes away in the middle of the run
    EXPECT_EQ(rows("SELECT PORC_RET FROM EMP WHERE EMPLEADO = 'E1'"),
              (std::vector<std::string>{"4.5"}));
}

TEST_F(PgHostTest, OpenNamesWhatIsMissing) {
    {
        Connection c = db->connect();
        c.command("ALTER TABLE TNM DROP COLUMN NOMBRE");
    }
    try {
        PgHost::open(db->url());
        // Reached only if the open succeeds; without it the test would pass when nothing is
        // thrown.
        ADD_FAILURE() << "opened";
    } catch (const host::DataSourceError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "la base de datos " + db->url() + ": falta la columna TNM.NOMBRE");
    }
}

// What a failed statement means for a run: a conflict with another writer
// or a write the pipeline could no longer report ends the run; any other
// refusal is the operation's error.
TEST(PgConnectionTest, FailuresSayWhatTheyMeanForTheRun) {
    KOLT3_REQUIRE_SERVER();
    ScratchDatabase db;
    Connection setup = db.connect();
    setup.command(
        "CREATE TABLE T (ID INTEGER PRIMARY KEY, V INTEGER); INSERT INTO T VALUES (1, 0)");

    // The type of exception is the verdict: RunAbort is accepted only where endsTheRun is true,
    // DataSourceError only where it is false. The text must appear in the message in both cases.
    struct Case {
        const char* what;
        std::function<void(Connection& run, Connection& other)> act;
        bool endsTheRun;
        const char* text;
    };
    const Case cases[] = {
        {"another writer changed the row the run read",
         [](Connection& run, Connection& other) {
             // The isolation level is what makes the conflict. Under READ COMMITTED the last
             // update would simply apply to the other writer's new row.
             run.command("BEGIN ISOLATION LEVEL REPEATABLE READ");
             // The first query fixes the transaction's snapshot, so it must run before the other
             // connection's update, which commits at once.
             run.exec("SELECT V FROM T WHERE ID = 1");
             other.command("UPDATE T SET V = 1 WHERE ID = 1");
             run.exec("UPDATE T SET V = 2 WHERE ID = 1");
         },
         true, "cambió los mismos datos"},
        {"a deferred write refused in the pipeline",
         [](Connection& run, Connection&) {
             run.enterPipeline();
             // ID 1 exists since the setup, so this is a duplicate key. The write is only queued
             // here, and the sync that follows is there to bring its refusal out.
             run.defer(nullptr, "INSERT INTO T VALUES (1, 5)", {});
             run.sync();
         },
         true, "no se pudo escribir en la base de datos"},
        {"a statement waited for and refused",
         [](Connection& run, Connection&) { run.exec("SELECT NOPE FROM T"); }, false,
         "\"nope\" does not exist"},
    };
    for (const Case& c : cases) {
        // New connections for each case, so a failed transaction or an open pipeline does not
        // carry over to the next.
        Connection run = db.connect();
        Connection other = db.connect();
        try {
            c.act(run, other);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const host::RunAbort& e) {
            EXPECT_TRUE(c.endsTheRun) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos)
                << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(db.url()), std::string::npos)
                << c.what << ": " << e.what();
        } catch (const host::DataSourceError& e) {
            EXPECT_FALSE(c.endsTheRun) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace kolt3::postgres
