/*
 * Runs SqliteHost against real database files: opening and schema checks, payroll lookups, record
 * reads and writes, the trace, transactions and the admin functions. DatabaseTest makes a fresh
 * schema in a temporary folder; the fixtures derived from it add rows and open a host, while exec
 * and rows reach the same file through short connections of their own. Rows pass from a selection
 * through next into the host's record buffers, and put writes changes back. Outside a run other
 * connections see a put at once; inside one, what beginRun started must end in commitRun before
 * they do.
 */
#include "host/sqlite/sqlite_host.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/dates.h"
#include "host/files/trace_file.h"
#include "host/sqlite/admin.h"
#include "host/sqlite/database.h"
#include "host/sqlite/database_error.h"
#include "host/sqlite/schema.h"
#include "tests/host/host_cases.h"
#include "tests/support/file_content.h"

namespace kolt3::sqlite {
namespace {

using host::File;
using host::contract::day;
namespace contract = host::contract;

// A temporary folder per test, removed afterwards.
class TempFolder {
public:
    // mkdtemp fills in the X's of the pattern itself, so the name is kept only after the call.
    // Throwing on failure stops the test before it works on a path that was never made.
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kolt3-host-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    // The overload with an error code doesn't throw, which a destructor must not do. A folder that
    // can't be removed is left behind without failing the test.
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A database with the schema; the test fills it with SQL and reads it back
// through its own connection.
class DatabaseTest : public ::testing::Test {
protected:
    // The folder member already exists when SetUp runs, so the path can be built from it. The
    // connection closes at the end, leaving the file free for exec, rows and the host.
    void SetUp() override {
        path = folder.file("nomina.db");
        Database db = Database::open(path, Database::Mode::CreateIfMissing);
        createSchema(db.get());
    }

    // Opens and closes a connection on each call. SQL without a BEGIN is therefore committed when
    // it returns, and no lock stays behind to block the host.
    void exec(const std::string& sql) {
        Database db = Database::open(path, Database::Mode::Existing);
        execute(db.get(), sql.c_str());
    }

    // The rows of a query, each as its columns joined by "|" (NULL as "NULL").
    std::vector<std::string> rows(const std::string& sql) {
        // A separate connection sees committed data only, which is how the tests tell a change
        // that was stored from one still pending in a run.
        Database db = Database::open(path, Database::Mode::Existing);
        Statement q(db.get(), sql);
        std::vector<std::string> out;
        while (q.step()) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(q.get()); ++i) {
                if (i > 0) row += "|";
                // Nothing is escaped, so expected texts are unambiguous only while the values hold
                // no "|". An empty text leaves nothing between the bars, unlike a NULL.
                row += q.isNull(i) ? "NULL" : q.text(i);
            }
            out.push_back(row);
        }
        return out;
    }

    std::unique_ptr<SqliteHost> openHost() { return SqliteHost::open(path); }

    // Hosts kept by derived fixtures are destroyed before the members of this base class, so the
    // database is closed by the time the folder is removed.
    TempFolder folder;
    std::string path;
};

// Gives the message of a refused opening, or "(opened)" when the host opens; that host is
// destroyed at once. Exceptions other than DatabaseError pass through and fail the test.
std::string openError(const std::string& path) {
    try {
        SqliteHost::open(path);
    } catch (const DatabaseError& e) {
        return e.what();
    }
    return "(opened)";
}

// ---- opening ------------------------------------------------------------------

TEST_F(DatabaseTest, OpenNamesTheFileAndWhatIsMissing) {
    // Additions to the schema are accepted and gaps are refused, with the table or column named in
    // the message. Column names are compared without regard to case, so a renamed NOMBRE still
    // opens.
    struct Case {
        const char* name;
        const char* change;  // SQL applied to the fresh schema
        std::string expected;
    } cases[] = {
        {"complete", "", "(opened)"},
        {"extra table and column", "CREATE TABLE OTRA (X); ALTER TABLE EMP ADD COLUMN EXTRA TEXT",
         "(opened)"},
        {"missing table", "DROP TABLE AUSENCIA",
         "la base de datos " + path + ": falta la tabla AUSENCIA"},
        {"missing column", "ALTER TABLE EMP DROP COLUMN PORC_RET",
         "la base de datos " + path + ": falta la columna EMP.PORC_RET"},
        {"column of another case", "ALTER TABLE TNM RENAME COLUMN NOMBRE TO nombre", "(opened)"},
    };
    for (const auto& k : cases) {
        // Removes the file left by SetUp or the case before, so that each change is applied to a
        // fresh schema and not on top of an earlier one.
        std::filesystem::remove(path);
        {
            Database db = Database::open(path, Database::Mode::CreateIfMissing);
            createSchema(db.get());
            execute(db.get(), k.change);
        }
        EXPECT_EQ(openError(path), k.expected) << k.name;
    }
}

// SQLite can create a missing file when it opens one. The second check makes sure that the refusal
// left no empty database behind.
TEST_F(DatabaseTest, OpenNeverMakesAFile) {
    const std::string absent = folder.file("no-existe.db");
    EXPECT_EQ(openError(absent), "no existe el archivo de base de datos " + absent);
    EXPECT_FALSE(std::filesystem::exists(absent));
}

TEST_F(DatabaseTest, OpenRefusesAFileThatIsNotSqlite) {
    const std::string text = folder.file("texto.db");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the file is opened.
    std::ofstream(text) << "esto no es una base de datos, aunque lo parezca por el nombre\n";
    const std::string message = openError(text);
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // message and leaves its ending free.
    EXPECT_EQ(message.rfind("el archivo " + text + " no es una base de datos SQLite", 0), 0u)
        << message;
    const std::string empty = folder.file("vacio.db");
    // SQLite takes a file of zero bytes as an empty database. It is therefore refused later than
    // the text file, by the schema check, which names EMP as the first missing table.
    std::ofstream{empty};
    EXPECT_EQ(openError(empty), "la base de datos " + empty + ": falta la tabla EMP");
}

TEST_F(DatabaseTest, SchemaCheckOfAFreshSchemaIsEmpty) {
    Database db = Database::open(path, Database::Mode::Existing);
    EXPECT_EQ(checkSchema(db.get()), "");
    createSchema(db.get());  // again: nothing changes
    EXPECT_EQ(checkSchema(db.get()), "");
}

TEST_F(DatabaseTest, ConceptAndSystemValuesAreLoaded) {
    // The texts are stored in UTF-8, where ó takes two bytes, and the host must give it as the
    // single byte F3. The second VSY row is there to be ignored: its 9s must not reach the record.
    exec("INSERT INTO CPT VALUES ('R01', 'Retenci\xC3\xB3n');"
         "INSERT INTO VSY VALUES (1300000, 1423500, 0, 70, 'INT ');"
         "INSERT INTO VSY VALUES (9, 9, 9, 9, 'SEGUNDA')");
    auto h = openHost();
    // The trailing blank must not matter: the code is found as R01.
    h->loadConcept("R01 ");
    EXPECT_EQ(h->cpt().Concepto, "R01");
    EXPECT_EQ(h->cpt().NOMBRE, "Retenci\xF3n");
    try {
        h->loadConcept("R99");
        ADD_FAILURE() << "R99 loaded";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "la base de datos " + h->path() + ": el concepto R99 no existe en CPT");
    }
    h->loadSystemValues();
    EXPECT_DOUBLE_EQ(h->vsy().SAL_MIN_CONV, 1300000);
    EXPECT_DOUBLE_EQ(h->vsy().SAL_MIN_LEGA, 1423500);
    EXPECT_DOUBLE_EQ(h->vsy().Porc_Sal_Int, 70);
    EXPECT_EQ(h->vsy().Rel_SalIn, "INT");
}

// ---- payroll functions ----------------------------------------------------------

// The rows of the host contract, stored as the schema holds them.
void insertContractRows(sqlite3* db) {
    // Each table gets one prepared statement that is run once per row. SQLite refuses new bindings
    // on a statement that has been stepped and not reset, so reset comes first in every loop.
    Statement grouping(db, "INSERT INTO AGRUPACION VALUES (?, ?)");
    for (const auto& g : contract::kGroupings) {
        grouping.reset();
        grouping.bind(1, g.grouping).bind(2, g.code).run();
    }
    Statement payment(db, "INSERT INTO NOMINA_HIST VALUES (?, ?, ?, ?)");
    for (const auto& p : contract::kPayments) {
        payment.reset();
        // The day number is stored as ISO text, such as 2026-01-15, which is how the date columns
        // hold it.
        payment.bind(1, p.employee).bind(2, p.code).bind(3, dayToIso(p.day)).bind(4, p.value);
        payment.run();
    }
    Statement absence(db, "INSERT INTO AUSENCIA VALUES (?, ?, ?, ?, ?)");
    for (const auto& a : contract::kAbsences) {
        absence.reset();
        absence.bind(1, a.employee).bind(2, a.code).bind(3, a.type);
        absence.bind(4, dayToIso(a.day)).bind(5, a.days).run();
    }
    Statement rate(db, "INSERT INTO TABLA_RET VALUES (?, ?, ?, ?, ?, ?)");
    for (const auto& r : contract::kRates) {
        rate.reset();
        rate.bind(1, r.tableClass).bind(2, r.from);
        // A rate without an upper end is stored as NULL. It is bound explicitly because SQLite's
        // own reset keeps earlier bindings, and the previous row's limit could otherwise carry
        // over.
        if (r.to) rate.bind(3, *r.to);
        else rate.bindNull(3);
        rate.bind(4, r.rate).bind(5, r.less).bind(6, r.plus).run();
    }
    Statement legal(db, "INSERT INTO VALOR_LEGAL VALUES (?, ?, ?)");
    for (const auto& l : contract::kLegalValues) {
        legal.reset();
        legal.bind(1, l.key).bind(2, l.year).bind(3, l.value).run();
    }
    Statement variable(db, "INSERT INTO VARIABLE_TRAB VALUES (?, ?, ?)");
    for (const auto& v : contract::kWorkerVariables) {
        variable.reset();
        // The braces widen the number to 64 bits for bind and would not compile if the conversion
        // could lose digits.
        variable.bind(1, v.employee).bind(2, std::int64_t{v.number}).bind(3, v.value).run();
    }
    Statement param(db, "INSERT INTO CPT_PARAM VALUES (?, ?, ?)");
    for (const auto& p : contract::kParams) {
        param.reset();
        param.bind(1, p.code).bind(2, p.name).bind(3, p.value).run();
    }
}

// The rows of the host contract and rows only a database can hold: dates
// and amounts that are not valid, NULLs, texts in UTF-8. E1 is current.
class FunctionsTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        {
            Database db = Database::open(path, Database::Mode::Existing);
            insertContractRows(db.get());
        }
        // These rows must leave the contract's results as they are. A single badly dated amount
        // taken into a sum would shift it by 50000 or more. The literal is split before the last
        // "a" because a hex escape takes in all the hex digits that follow it.
        exec("INSERT INTO NOMINA_HIST VALUES"
             " ('E1', 'SAL', '2026-02-30', 50000),"  // an invalid date is no date
             " ('E1', 'SAL', '', 60000), ('E1', 'SAL', NULL, 70000),"
             " ('E1', 'SAL', '2026-04-01', NULL), ('E1', 'SAL', '2026-04-02', 'abc');"
             "INSERT INTO VARIABLE_TRAB VALUES ('E1', 4, NULL);"
             "INSERT INTO CPT_PARAM VALUES ('R01', 'RetNombre', 'Pe\xC3\xB1"
             "a')");
        h = openHost();
        // The employee in the record buffer is the current one, whose absences and variables the
        // lookups read. Tests that depend on E1 rely on this line.
        h->emp().EMPLEADO = "E1";
    }
    std::unique_ptr<SqliteHost> h;
};

TEST_F(FunctionsTest, SalproSumsTheGroupingInAnInclusiveRange) { contract::expectSalpro(*h); }

TEST_F(FunctionsTest, RevapeSumsTheCurrentEmployeesAbsences) { contract::expectRevape(*h, *h); }

// The same questions are asked outside a run and again inside one, so the answers can't depend on
// whether a run is open.
TEST_F(FunctionsTest, ManyCodesAskedForInTurnKeepTheirOwnSums) {
    contract::expectManyCodesInTurn(*h, *h);
    h->beginRun();
    contract::expectManyCodesInTurn(*h, *h);
    h->rollbackRun();
}

TEST_F(FunctionsTest, TableRowCoversBasesAboveItsStartUpToItsEnd) {
    contract::expectTableRows(*h, *h);
}

TEST_F(FunctionsTest, ParamNamesIgnoreCaseAndMissingOnesGiveTheFirstDefault) {
    contract::expectParams(*h);
    // The stored UTF-8 text comes back in the host's code page, with ñ as the single byte F1.
    EXPECT_EQ(h->VARCPTGEN("RetNombre", "No", "Si", "R01", std::nullopt), "Pe\xF1"
                                                                          "a");
}

TEST_F(FunctionsTest, LegalValuesByKeyAndYear) { contract::expectLegalValues(*h); }

TEST_F(FunctionsTest, WorkerVariablesBelongToTheCurrentEmployee) {
    contract::expectWorkerVariables(*h, *h);
    // Sets E1 again, so the check does not depend on which employee the helper left as the current
    // one.
    h->emp().EMPLEADO = "E1";
    EXPECT_DOUBLE_EQ(h->LEERVRBTRB(4), 0);  // NULL
}

TEST_F(FunctionsTest, SqlLiteralsDoubleTheirQuotes) { contract::expectSqlLiterals(*h); }

// A database another program made from the schema: keys in the default
// collation, only the primary keys and the history index the schema names.
// The host makes the indexes its lookups need, once, says so, and answers
// the same.
TEST(ForeignDatabase, LookupIndexesAreMadeOnceAndTheAnswersStayTheSame) {
    TempFolder folder;
    const std::string path = folder.file("otra.db");
    {
        Database db = Database::open(path, Database::Mode::CreateIfMissing);
        // ESTADO is the one column here with a collation of its own. The keys compare byte by
        // byte, so their automatic indexes can't serve a lookup that asks for another collation,
        // such as one that ignores case or trailing blanks.
        execute(
            db.get(),
            "CREATE TABLE EMP (EMPLEADO TEXT PRIMARY KEY, APELLIDOS TEXT, NOMBRES TEXT, "
            "F_ANTIGUEDAD TEXT,"
            " TIPO_NOMINA TEXT, ID_ALTERNO TEXT, REL_LABORAL TEXT, PROCEDIMTO TEXT, PORC_RET REAL,"
            " FACT_PREST REAL, DATO_EMV TEXT, ESTADO TEXT COLLATE RTRIM, IND_P_LIQ INTEGER);"
            "CREATE TABLE PRF (CLASE_TIMP TEXT, EXN_SEM REAL, PRC_OBL REAL, VRB_SLD INTEGER, "
            "N_VAR_TRAB INTEGER);"
            "CREATE TABLE VSY (SAL_MIN_CONV REAL, SAL_MIN_LEGA REAL, SAL_MIN_EMPR REAL, "
            "PORC_SAL_INT REAL,"
            " REL_SALIN TEXT);"
            "CREATE TABLE CPT (CONCEPTO TEXT PRIMARY KEY, NOMBRE TEXT);"
            "CREATE TABLE CPT_PARAM (CONCEPTO TEXT, PARAMETRO TEXT, VALOR TEXT, PRIMARY KEY "
            "(CONCEPTO, PARAMETRO));"
            "CREATE TABLE AGRUPACION (AGRUPACION TEXT, CONCEPTO TEXT, PRIMARY KEY (AGRUPACION, "
            "CONCEPTO));"
            "CREATE TABLE NOMINA_HIST (EMPLEADO TEXT, CONCEPTO TEXT, FECHA TEXT, VALOR REAL);"
            "CREATE INDEX NOMINA_HIST_EMPLEADO_FECHA ON NOMINA_HIST (EMPLEADO, FECHA);"
            "CREATE TABLE TABLA_RET (CLASE TEXT, DESDE_UVT REAL, HASTA_UVT REAL, TASA REAL, "
            "RESTA_UVT REAL,"
            " SUMA_UVT REAL);"
            "CREATE TABLE VALOR_LEGAL (CLAVE TEXT, ANO TEXT, VALOR REAL, PRIMARY KEY (CLAVE, ANO));"
            "CREATE TABLE VARIABLE_TRAB (EMPLEADO TEXT, NUMERO INTEGER, VALOR REAL, PRIMARY KEY "
            "(EMPLEADO, NUMERO));"
            "CREATE TABLE AUSENCIA (EMPLEADO TEXT, CONCEPTO TEXT, TIPO TEXT, FECHA TEXT, DIAS "
            "REAL);"
            "CREATE TABLE TNM (TIPO_NOMINA TEXT PRIMARY KEY, NOMBRE TEXT);"
            "CREATE TABLE EMV (EMPLEADO TEXT, VARIABLE TEXT, VALOR TEXT, DATO_EMP TEXT,"
            " PRIMARY KEY (EMPLEADO, VARIABLE));");
        // The same rows the other lookup tests use, plus one payroll type for expectPayrollTypes,
        // so the shared expectations apply unchanged to this schema.
        insertContractRows(db.get());
        execute(db.get(), "INSERT INTO TNM VALUES ('QN', 'Quincenal')");
    }
    auto h = SqliteHost::open(path);
    for (const auto& note : h->notes())
        EXPECT_EQ(note.rfind("se creó el índice KOLT3_", 0), 0u) << note;
    // The number of indexes the host adds to this schema. It has to change together with the set
    // of lookup indexes the host makes.
    EXPECT_EQ(h->notes().size(), 8u);
    h->emp().EMPLEADO = "E1";
    for (bool inRun : {false, true}) {
        SCOPED_TRACE(inRun ? "in a run" : "outside a run");
        if (inRun) h->beginRun();
        contract::expectSalpro(*h);
        contract::expectRevape(*h, *h);
        contract::expectTableRows(*h, *h);
        contract::expectParams(*h);
        contract::expectLegalValues(*h);
        contract::expectWorkerVariables(*h, *h);
        contract::expectPayrollTypes(*h);
        // The indexes were made on opening, before this run began, so undoing the run doesn't take
        // them away.
        if (inRun) h->rollbackRun();
    }
    // Closes the first host, so that the next opening has to find the indexes in the file.
    h.reset();
    // Kept in the database: the next run makes none.
    EXPECT_TRUE(SqliteHost::open(path)->notes().empty());
}

// ---- EMP and PRF ------------------------------------------------------------------

const char* const kPolicySelection =
    "SELECT * FROM EMP WHERE EMP.ESTADO = ' ' AND EMP.IND_P_LIQ <> '0'";

// Five employees, each reaching the policy selection with a different state. E1 (empty) and E2
// (one blank) pass. E3 is left out by its state R, E4 by its IND_P_LIQ of 0, and E5 because a
// comparison with NULL is not true in SQL.
class EmployeeTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        exec("INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, F_ANTIGUEDAD, TIPO_NOMINA, ESTADO,"
             " IND_P_LIQ, PORC_RET, PROCEDIMTO) VALUES"
             " ('E1', 'PE\xC3\x91"
             "A', 'Ana', '2020-03-15', 'QN ', '', 1, 4.5, '1'),"
             " ('E2', 'Nguy\xE1\xBB\x85n', 'Bo', NULL, 'QN', ' ', 1, NULL, '1'),"
             " ('E3', 'Retirado', 'C', NULL, 'QN', 'R', 1, 0, '1'),"
             " ('E4', 'Sin liquidar', 'D', NULL, 'QN', ' ', 0, 0, '1'),"
             " ('E5', 'Nulo', 'E', NULL, 'QN', NULL, 1, 0, '1')");
        h = openHost();
    }

    // Reads the selection to its end, so a second call without a new selection finds nothing more.
    // A refused selection also gives an empty list, which is why callers check the error state
    // first.
    std::vector<std::string> walk() {
        std::vector<std::string> codes;
        while (h->next(File::EMP)) codes.emplace_back(h->emp().EMPLEADO.trimmed());
        return codes;
    }

    void expectOk(const std::string& where) { contract::expectOk(*h, where); }

    std::unique_ptr<SqliteHost> h;
};

TEST_F(EmployeeTest, PolicySelectionMatchesBlankStatesIgnoringTrailingBlanks) {
    h->setSelection(File::EMP, kPolicySelection);
    expectOk("selection");
    EXPECT_EQ(walk(), (std::vector<std::string>{"E1", "E2"}));
    // Counts the rows delivered; the last call to next, which found no row, adds nothing.
    EXPECT_EQ(h->empRowsFetched(), 2);
}

TEST_F(EmployeeTest, RowsAreMappedByColumnName) {
    // E6 holds a month 13, two texts that don't count as numbers and a number stored with
    // decimals, which checks the conversions. The selection then names the columns in another
    // order and in mixed case, which checks the mapping.
    exec("INSERT INTO EMP (EMPLEADO, F_ANTIGUEDAD, PORC_RET, FACT_PREST, IND_P_LIQ, REL_LABORAL)"
         " VALUES ('E6', '2026-13-01', 'abc', 'inf', '12.9', 'INT   ')");
    h->setSelection(File::EMP,
                    "select ind_p_liq, Fact_Prest AS fact_prest, porc_ret, f_antiguedad, "
                    "rel_laboral, empleado from EMP where empleado IN ('E1', 'E6') "
                    "ORDER BY empleado");
    ASSERT_TRUE(h->next(File::EMP));
    // The field has a fixed width of 20, so the two letters of the code are followed by 18 blanks.
    EXPECT_EQ(h->emp().EMPLEADO.str(), "E1" + std::string(18, ' '));
    EXPECT_EQ(h->emp().F_ANTIGUEDAD, dayToPacked(day(2020, 3, 15)));
    EXPECT_DOUBLE_EQ(h->emp().PORC_RET, 4.5);
    EXPECT_TRUE(h->emp().APELLIDOS.blank());  // not selected
    ASSERT_TRUE(h->next(File::EMP));
    EXPECT_EQ(h->emp().F_ANTIGUEDAD, PackedDate{});  // invalid date
    EXPECT_DOUBLE_EQ(h->emp().PORC_RET, 0);          // not a number
    EXPECT_DOUBLE_EQ(h->emp().Fact_Prest, 0);
    EXPECT_EQ(h->emp().IND_P_LIQ, 12);  // truncated
    EXPECT_EQ(h->emp().Rel_Laboral, "INT");
    EXPECT_FALSE(h->next(File::EMP));
}

TEST_F(EmployeeTest, TextsCrossTheBoundaryInTheirCodePage) {
    h->setSelection(File::EMP, "SELECT * FROM EMP WHERE EMPLEADO IN ('E1', 'E2')");
    ASSERT_TRUE(h->next(File::EMP));
    EXPECT_EQ(h->emp().APELLIDOS.trimmed(), "PE\xD1"
                                            "A");
    // Written in the code page, this name must reach the database as UTF-8, with the byte D1
    // turned into C3 91.
    h->emp().NOMBRES = "MU\xD1OZ";
    h->put(File::EMP);
    expectOk("put E1");
    ASSERT_TRUE(h->next(File::EMP));
    EXPECT_EQ(h->emp().APELLIDOS.trimmed(), "Nguy?n");  // outside the code page
    // Only the percentage changes. The surname in the buffer is the damaged "Nguy?n", so writing
    // the whole record would destroy the stored name; put has to leave that column out.
    h->emp().PORC_RET = 9.25;
    h->put(File::EMP);
    EXPECT_EQ(rows("SELECT APELLIDOS, NOMBRES FROM EMP WHERE EMPLEADO IN ('E1', 'E2') "
                   "ORDER BY EMPLEADO"),
              (std::vector<std::string>{"PE\xC3\x91"
                                        "A|MU\xC3\x91OZ",
                                        "Nguy\xE1\xBB\x85n|Bo"}));
}

TEST_F(EmployeeTest, PutWritesOnlyTheChangedColumns) {
    h->setSelection(File::EMP, kPolicySelection);
    ASSERT_TRUE(h->next(File::EMP));
    // Another writer changes a column the run did not touch.
    exec("UPDATE EMP SET NOMBRES = 'Otra', TIPO_NOMINA = 'MN' WHERE EMPLEADO = 'E1'");
    // The buffer still holds the old NOMBRES and TIPO_NOMINA. They equal what was fetched, so put
    // doesn't count them as changed and the other writer's values survive.
    h->emp().PORC_RET = 7.75;
    h->emp().Procedimto = "2";
    h->put(File::EMP);
    expectOk("put");
    EXPECT_EQ(rows("SELECT NOMBRES, TIPO_NOMINA, PORC_RET, PROCEDIMTO, F_ANTIGUEDAD FROM EMP "
                   "WHERE EMPLEADO = 'E1'"),
              (std::vector<std::string>{"Otra|MN|7.75|2|2020-03-15"}));
    EXPECT_EQ(h->empRowsUpdated(), 1);

    h->put(File::EMP);  // nothing changed since: nothing written
    EXPECT_EQ(h->empRowsUpdated(), 1);
    // The buffer still says 7.75 and the database now says 1. As put compares the buffer with the
    // record it last wrote and not with the stored row, it sees no change and the 1 stays.
    exec("UPDATE EMP SET PORC_RET = 1 WHERE EMPLEADO = 'E1'");
    h->put(File::EMP);
    EXPECT_EQ(rows("SELECT PORC_RET FROM EMP WHERE EMPLEADO = 'E1'"),
              (std::vector<std::string>{"1.0"}));

    ASSERT_TRUE(h->next(File::EMP));  // E2: "?" in the buffer's surname
    // Changes a field that was NULL in the database, to show that the date is stored as ISO text
    // while the surname next to it stays intact.
    h->emp().F_ANTIGUEDAD = dayToPacked(day(2019, 1, 31));
    h->put(File::EMP);
    EXPECT_EQ(rows("SELECT APELLIDOS, F_ANTIGUEDAD FROM EMP WHERE EMPLEADO = 'E2'"),
              (std::vector<std::string>{"Nguy\xE1\xBB\x85n|2019-01-31"}));
    EXPECT_EQ(h->empRowsUpdated(), 2);
}

TEST_F(EmployeeTest, RowsWrittenDuringTheWalkAreNeitherFetchedAgainNorSkipped) {
    // A selection whose rows the run's own writes move: ordered by the
    // percentage the run changes.
    h->setSelection(File::EMP, "SELECT * FROM EMP ORDER BY PORC_RET, EMPLEADO");
    // NULL sorts first, so the walk begins with E2, goes on through the three zeros and ends with
    // E1 at 4.5. Each put moves its row behind those still waiting: E2 goes to 99, E3 to 98, and
    // so on. A selection that followed these changes would meet the rows again, and might also
    // pick up the new N rows, which have -1.
    std::vector<std::string> seen;
    while (h->next(File::EMP)) {
        seen.emplace_back(h->emp().EMPLEADO.trimmed());
        h->emp().PORC_RET = 100 - static_cast<double>(seen.size());
        h->put(File::EMP);
        exec("INSERT OR IGNORE INTO EMP (EMPLEADO, PORC_RET) VALUES ('N" +
             std::to_string(seen.size()) + "', -1)");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"E2", "E3", "E4", "E5", "E1"}));
    EXPECT_EQ(h->empRowsUpdated(), 5);
}

TEST_F(EmployeeTest, OnlyOneReadOnlyQueryIsAccepted) {
    struct Case {
        const char* sql;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"SELECT * FROM EMP WHERE EMPLEADO = 'E1';", nullptr},
        {"  -- empleados\nSELECT * FROM EMP WHERE EMPLEADO = 'E1' /* uno */ ;  -- fin", nullptr},
        {"WITH x AS (SELECT * FROM EMP) SELECT * FROM x WHERE EMPLEADO = 'E1'", nullptr},
        {"DELETE FROM EMP", "solo se permite una consulta de lectura"},
        {"UPDATE EMP SET PORC_RET = 0", "solo se permite una consulta de lectura"},
        {"SELECT * FROM EMP WHERE EMPLEADO = 'E1'; DELETE FROM EMP",
         "solo se permite una consulta de lectura"},
        {"SELECT * FROM EMP; SELECT * FROM EMP", "solo se permite una consulta de lectura"},
        {"COMMIT", "solo se permite una consulta de lectura"},
        {"BEGIN", "solo se permite una consulta de lectura"},
        {"PRAGMA table_info(EMP)", "solo se permite una consulta de lectura"},
        {"", "solo se permite una consulta de lectura"},
        {"-- nada", "solo se permite una consulta de lectura"},
        {"SELECT * FROM NADA", "no such table: NADA"},
        {"SELECT * FROM EMP WHERE", "incomplete input"},
        {"SELECT * FROM EMP WHERE EMPLEADO = 'E1'; DELETE FROM NADA", "no such table: NADA"},
    };
    for (const auto& k : cases) {
        h->setSelection(File::EMP, k.sql);
        if (k.message == nullptr) {
            expectOk(k.sql);
            EXPECT_EQ(walk(), (std::vector<std::string>{"E1"})) << k.sql;
            continue;
        }
        contract::expectError(*h, host::sqlError(File::EMP, k.message), k.sql);
        // A refused selection leaves no rows to walk, whatever the earlier cases selected on this
        // same host.
        EXPECT_FALSE(h->next(File::EMP)) << k.sql;
    }
    // All five employees are still there, so none of the refused DELETE statements took effect.
    EXPECT_EQ(rows("SELECT count(*) FROM EMP"), (std::vector<std::string>{"5"}));
}

// An empty PRF gives no row but is not an error. With two rows stored just the first is delivered:
// the next call returns false and leaves T1 in the record.
TEST_F(EmployeeTest, PolicyRecordIsTheFirstRow) {
    h->setSelection(File::PRF, "SELECT * FROM PRF");
    expectOk("empty PRF");
    EXPECT_FALSE(h->next(File::PRF));
    exec("INSERT INTO PRF VALUES ('T1 ', 10, 4, 3, 70000), ('T2', 0, 0, 0, 0)");
    h->setSelection(File::PRF, "SELECT * FROM PRF");
    ASSERT_TRUE(h->next(File::PRF));
    EXPECT_EQ(h->prf().Clase_TImp, "T1");
    EXPECT_DOUBLE_EQ(h->prf().Exn_Sem, 10);
    EXPECT_DOUBLE_EQ(h->prf().Prc_Obl, 4);
    EXPECT_EQ(h->prf().Vrb_Sld, 3);
    // 70000 doesn't fit in 16 bits. Its low 16 bits are kept, which gives 4464.
    EXPECT_EQ(h->prf().N_Var_Trab, static_cast<std::int16_t>(70000 - 65536));  // wraps
    EXPECT_FALSE(h->next(File::PRF));
    EXPECT_EQ(h->prf().Clase_TImp, "T1");
}

// ---- EMV, TNM, RRU --------------------------------------------------------------

class RecordTest : public EmployeeTest {
protected:
    void key(const char* emp, const char* variable) { contract::emvKey(*h, emp, variable); }
    // Starts a run and changes E1's percentage in it.
    void changeE1InARun(double porcRet) {
        // Leaves the run open, so the caller must commit it, roll it back or destroy the host. A
        // failed ASSERT returns only from this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        h->beginRun();
        h->setSelection(File::EMP, kPolicySelection);
        ASSERT_TRUE(h->next(File::EMP));
        h->emp().PORC_RET = porcRet;
        h->put(File::EMP);
    }
};

TEST_F(RecordTest, EmployeeVariablesAreAddedGotAndRewritten) {
    // The value goes in with trailing blanks and is expected back without them. The row read
    // afterwards shows that the blanks are not stored either.
    contract::expectVariableAddGetPut(*h, "REF\xD1   ", "REF\xD1");
    EXPECT_EQ(rows("SELECT EMPLEADO, VARIABLE, VALOR, DATO_EMP FROM EMV"),
              (std::vector<std::string>{"E1|SALUD|250.5|REF\xC3\x91"}));
}

TEST_F(RecordTest, RewritingAVariableKeepsAStoredTextOutsideTheCodePage) {
    // The stored name has a letter the code page lacks, so get gives "Nguy?n". Changing VALOR
    // alone must leave DATO_EMP out of the update, or the question mark would replace the stored
    // letter.
    exec("INSERT INTO EMV VALUES ('E1', 'SALUD', '1', 'Nguy\xE1\xBB\x85n')");
    key("E1", "SALUD");
    h->get(File::EMV);
    EXPECT_EQ(h->emv().DATO_EMP.str(), "Nguy?n");
    h->emv().VALOR = "2";
    h->put(File::EMV);
    expectOk("put");
    EXPECT_EQ(rows("SELECT VALOR, DATO_EMP FROM EMV"),
              (std::vector<std::string>{"2|Nguy\xE1\xBB\x85n"}));
}

TEST_F(RecordTest, PayrollTypesAreFoundByCode) {
    exec("INSERT INTO TNM VALUES ('QN', 'Quincenal')");
    contract::expectPayrollTypes(*h);
}

TEST_F(RecordTest, TraceRecordsGoToTheTraceFile) {
    h->rru() = "sin archivo";
    h->append(File::RRU);  // no sink: dropped
    expectOk("no sink");

    const std::string tracePath = folder.file("traza.txt");
    // The file already has a line, which must still come first at the end: the trace is appended
    // to it. Each record loses its trailing blanks but keeps its leading one, and an empty record
    // becomes an empty line.
    std::ofstream(tracePath) << "anterior\n";
    std::unique_ptr<files::TraceFile> trace;
    // open returns an error text, empty on success, and hands the writer over through its second
    // argument.
    ASSERT_EQ(files::TraceFile::open(tracePath, trace), "");
    ASSERT_NE(trace, nullptr);
    // The host gets a plain pointer and the test keeps ownership, so the trace must outlive every
    // append that may use it.
    h->setTraceSink(trace.get());
    for (const char* line : {" EMPLEADO PE\xD1"
                             "A   ",
                             "", "fin"}) {
        h->rru() = line;
        h->append(File::RRU);
        expectOk(line);
    }
    // The writer gathers lines in blocks, so the file is complete only after close.
    ASSERT_EQ(trace->close(), "");
    EXPECT_EQ(test_support::fileBytes(tracePath), "anterior\n EMPLEADO PE\xC3\x91"
                                                  "A\n\nfin\n");
}

TEST_F(RecordTest, AFailedTraceAppendSetsTheErrorState) {
    // On Linux this device opens normally and fails each write with ENOSPC, which gives a full
    // disk on demand. Systems without it skip the test.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::unique_ptr<files::TraceFile> full;
    ASSERT_EQ(files::TraceFile::open("/dev/full", full), "");
    h->setTraceSink(full.get());
    h->rru() = "perdida";
    h->append(File::RRU);
    contract::expectError(*h, host::writeError(File::RRU, std::strerror(ENOSPC)), "full disk");
    // Detaches the sink before its owner goes away. The next append is then dropped as in the case
    // without a sink, and the error state is clear again.
    h->setTraceSink(nullptr);
    h->append(File::RRU);
    expectOk("after the failure");
}

// The writer counts what it takes and what it loses, a whole block at once:
// lines (a record with a line feed makes two) and bytes.
TEST(TraceFileCounts, LinesAndBytesTakenAndLinesLost) {
    TempFolder folder;
    const std::string tracePath = folder.file("traza.txt");
    std::unique_ptr<files::TraceFile> trace;
    ASSERT_EQ(files::TraceFile::open(tracePath, trace), "");
    ASSERT_EQ(trace->appendLine("uno   "), "");
    ASSERT_EQ(trace->appendLine("dos\ntres"), "");
    ASSERT_EQ(trace->appendLine("PE\xD1"
                                "A"),
              "");
    EXPECT_EQ(trace->lines(), 4);
    // Each record counts with its line feed and in UTF-8: "uno" without its blanks is 3 + 1, "dos"
    // and "tres" with the feed between them 8 + 1, and PEÑA 5 + 1, as Ñ takes two bytes. That
    // makes the 19 bytes found in the file.
    EXPECT_EQ(trace->bytes(), 4 + 9 + 6);
    EXPECT_EQ(trace->linesLost(), 0);
    ASSERT_EQ(trace->close(), "");
    EXPECT_EQ(test_support::fileBytes(tracePath).size(), 19u);

    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::unique_ptr<files::TraceFile> full;
    ASSERT_EQ(files::TraceFile::open("/dev/full", full), "");
    constexpr long kLines = 5000;  // several blocks, all lost
    // Counts the calls that reported an error, not the lines lost. Most appends only fill the
    // block in memory and return an empty text.
    long refused = 0;
    for (long i = 0; i < kLines; ++i)
        refused += full->appendLine("una línea de la traza del empleado").empty() ? 0 : 1;
    // The last block may be only partly filled. Flushing forces it out, so that its lines are
    // counted as lost too.
    refused += full->flush().empty() ? 0 : 1;
    EXPECT_LT(refused, kLines);            // the writer reports a block at a time...
    EXPECT_EQ(full->linesLost(), kLines);  // ...and counts every line in it
    EXPECT_EQ(full->lines(), 0);
    EXPECT_EQ(full->bytes(), 0);
}

// ---- transactions -------------------------------------------------------------------

// Another writer holding the file: the run waits a few seconds for it, then
// is refused with a message that says so, and nothing is written.
TEST_F(RecordTest, ARunWaitsForAnotherWriterThenIsRefused) {
    Database other = Database::open(path, Database::Mode::Existing);
    // BEGIN IMMEDIATE takes SQLite's write lock at once and holds it until the ROLLBACK below, so
    // beginRun can't get it.
    execute(other.get(), "BEGIN IMMEDIATE; UPDATE EMP SET PORC_RET = 1 WHERE EMPLEADO = 'E1'");
    const auto start = std::chrono::steady_clock::now();
    try {
        h->beginRun();
        ADD_FAILURE() << "the run began";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("está ocupada por otra corrida o programa"),
                  std::string::npos)
            << e.what();
    }
    // The lower limit shows that beginRun waited before giving up and did not fail on the first
    // try. This test therefore takes several seconds.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    execute(other.get(), "ROLLBACK");
    // Once the other writer is done, a run goes through.
    ASSERT_NO_FATAL_FAILURE(changeE1InARun(70));
    h->commitRun();
    EXPECT_EQ(rows("SELECT PORC_RET FROM EMP WHERE EMPLEADO = 'E1'"),
              (std::vector<std::string>{"70.0"}));
}

TEST_F(RecordTest, AnInterruptedRunChangesNothing) {
    // The run holds both a changed employee and an added variable, and the rollback has to undo
    // the two together.
    ASSERT_NO_FATAL_FAILURE(changeE1InARun(50));
    key("E1", "SALUD");
    h->add(File::EMV);
    h->rollbackRun();
    EXPECT_EQ(rows("SELECT PORC_RET FROM EMP WHERE EMPLEADO = 'E1'"),
              (std::vector<std::string>{"4.5"}));
    EXPECT_TRUE(rows("SELECT * FROM EMV").empty());

    ASSERT_NO_FATAL_FAILURE(changeE1InARun(60));
    // Destroying the host with a run open must have the same effect as a rollback: the 60 is gone
    // and the stored 4.5 remains.
    h.reset();  // the host goes away in the middle of the run
    EXPECT_EQ(rows("SELECT PORC_RET FROM EMP WHERE EMPLEADO = 'E1'"),
              (std::vector<std::string>{"4.5"}));
}

TEST_F(RecordTest, ACommittedRunKeepsTheEmployeesItKept) {
    // Within a run each employee is a unit of its own: keepEmployee holds on to what was written
    // since beginEmployee and discardEmployee undoes it. E1 is kept first, so its values must
    // survive the discard that follows.
    h->beginRun();
    h->setSelection(File::EMP, kPolicySelection);

    h->beginEmployee();
    ASSERT_TRUE(h->next(File::EMP));
    h->emp().PORC_RET = 11;
    h->put(File::EMP);
    key("E1", "SALUD");
    h->emv().VALOR = "1";
    h->add(File::EMV);
    h->keepEmployee();

    h->beginEmployee();
    ASSERT_TRUE(h->next(File::EMP));
    h->emp().PORC_RET = 22;
    h->put(File::EMP);
    // While E2 is current, a variable of the employee already kept is rewritten and a new one is
    // added for E2. The discard must put E1's value back to 1 and remove E2's row.
    key("E1", "SALUD");
    h->get(File::EMV);
    h->emv().VALOR = "2";
    h->put(File::EMV);
    key("E2", "SALUD");
    h->add(File::EMV);
    h->discardEmployee();
    // The count falls back to 1: updates undone by the discard no longer count.
    EXPECT_EQ(h->empRowsUpdated(), 1);

    // After the discard the row is compared with what the database holds
    // again: putting the same change writes it.
    h->beginEmployee();
    // The buffer still holds 22 although the database went back to NULL. Had put kept comparing
    // with its discarded write, it would find no change and E2 would end without a percentage.
    h->put(File::EMP);
    h->keepEmployee();
    EXPECT_EQ(h->empRowsUpdated(), 2);
    h->commitRun();

    EXPECT_EQ(rows("SELECT EMPLEADO, PORC_RET FROM EMP WHERE EMPLEADO IN ('E1', 'E2') "
                   "ORDER BY EMPLEADO"),
              (std::vector<std::string>{"E1|11.0", "E2|22.0"}));
    EXPECT_EQ(rows("SELECT EMPLEADO, VALOR FROM EMV"), (std::vector<std::string>{"E1|1"}));
}

// ---- admin ------------------------------------------------------------------

TEST_F(DatabaseTest, AdminFunctions) {
    Database db = Database::open(path, Database::Mode::Existing);
    EXPECT_FALSE(hasData(db.get()));
    // Each insert fills a single table of the schema, and the DELETE that follows empties it
    // again, so hasData has to notice each table by itself.
    for (const char* insert : {"INSERT INTO EMV VALUES ('E1', 'V', '1', '')",
                               "INSERT INTO PRF (CLASE_TIMP) VALUES ('T1')"}) {
        execute(db.get(), insert);
        EXPECT_TRUE(hasData(db.get())) << insert;
        execute(db.get(), "DELETE FROM EMV; DELETE FROM PRF");
    }
    execute(db.get(), "CREATE TABLE OTRA (X); INSERT INTO OTRA VALUES (1)");
    EXPECT_FALSE(hasData(db.get()));  // only the schema's tables count

    execute(db.get(), "INSERT INTO CPT VALUES ('R01', 'Retenci\xC3\xB3n')");
    EXPECT_TRUE(conceptExists(db.get(), "R01"));
    // Trailing blanks in the code are ignored, as in loadConcept.
    EXPECT_TRUE(conceptExists(db.get(), "R01  "));
    EXPECT_FALSE(conceptExists(db.get(), "R02"));

    // The second call differs only in case, so it replaces the value 47065 under the name first
    // stored, and the blanks after 52374 are dropped. The R02 row must not show up in R01's list,
    // which comes ordered by name and not by insertion.
    setParam(db.get(), "R01", "RetVlrUVT", "47065");
    setParam(db.get(), "R01", "RETVLRUVT", "52374   ");  // same parameter, kept spelling
    setParam(db.get(), "R01", "RetA\xC3\xB1o", "S\xC3\xAD");
    setParam(db.get(), "R02", "RetVlrUVT", "1");
    EXPECT_EQ(listParams(db.get(), "R01"),
              (std::vector<std::pair<std::string, std::string>>{{"RetA\xC3\xB1o", "S\xC3\xAD"},
                                                                {"RetVlrUVT", "52374"}}));
    EXPECT_EQ(getParam(db.get(), "R01", "retvlruvt"), std::optional<std::string>("52374"));
    EXPECT_EQ(getParam(db.get(), "R01", "RetOtro"), std::nullopt);

    auto h = openHost();
    EXPECT_EQ(h->VARCPTGEN("RetVlrUVT", "No", "No", "R01", std::nullopt), "52374");
    // The admin functions take and give UTF-8 while the host works in its code page. The same
    // parameter is thus asked for with F1 for ñ, and its value comes back with ED for í.
    EXPECT_EQ(h->VARCPTGEN("RetA\xF1o", "No", "No", "R01", std::nullopt), "S\xED");
}

}  // namespace
}  // namespace kolt3::sqlite
