// The schema an SQLite file gets, read back from the file itself: every
// table's columns (declared type, collation, NOT NULL, key position,
// AUTOINCREMENT, references) and the indexes made beside them, compared
// with what they must be. Files made by earlier versions rely on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/history/run_recorder.h"
#include "host/sqlite/database.h"
#include "host/sqlite/lookup_indexes.h"
#include "host/sqlite/run_history.h"
#include "host/sqlite/schema.h"

namespace kolt3::sqlite {
namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Handle = std::unique_ptr<sqlite3, Closer>;

// Each open of ":memory:" gives a separate, empty database that lives only as long as its
// connection. The returned handle owns that connection, so a test's tables vanish when the handle
// goes out of scope.
Handle memoryDatabase() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) throw std::runtime_error("sqlite3_open");
    return Handle(db);
}

// One table as "COLUMN TYPE COLLATION [NN] [PKn] [AI] [-> TABLE(COLUMN)]"
// for each column, in order, joined by ", ".
std::string describeTable(sqlite3* db, const std::string& table) {
    std::string text;
    // table_info gives the declared type and the position in the key, but neither collation nor
    // AUTOINCREMENT, which is why each column is also looked up with sqlite3_table_column_metadata
    // below. ORDER BY cid keeps the declared column order, so a column that moved counts as a
    // difference.
    Statement columns(db,
                      "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid");
    columns.bind(1, std::string_view(table));
    while (columns.step()) {
        const std::string name = columns.text(0);
        const char* type = nullptr;
        const char* collation = nullptr;
        int notNull = 0, primaryKey = 0, autoIncrement = 0;
        EXPECT_EQ(sqlite3_table_column_metadata(db, nullptr, table.c_str(), name.c_str(), &type,
                                                &collation, &notNull, &primaryKey, &autoIncrement),
                  SQLITE_OK)
            << table << "." << name;
        if (!text.empty()) text += ", ";
        text += name + " " + columns.text(1) + " " + (collation != nullptr ? collation : "?");
        if (columns.whole(2) != 0) text += " NN";
        // pk is the column's place in the key counted from 1, and 0 outside it. For VALOR_LEGAL
        // this gives CLAVE PK1 and ANO PK2, so a key whose columns are swapped is told apart. The
        // metadata call has only a yes or no for this.
        if (columns.whole(3) != 0) text += " PK" + std::to_string(columns.whole(3));
        if (autoIncrement != 0) text += " AI";
        // "table", "to" and "from" are SQL keywords and need the quotes to be read as column
        // names. Only the first reference found for a column is written.
        Statement reference(db, "SELECT \"table\", \"to\" FROM pragma_foreign_key_list(?1) WHERE "
                                "\"from\" = ?2");
        reference.bind(1, std::string_view(table)).bind(2, std::string_view(name));
        if (reference.step()) text += " -> " + reference.text(0) + "(" + reference.text(1) + ")";
    }
    return text;
}

struct TableCase {
    const char* table;
    const char* columns;
};

// Every table of a database (but SQLite's own), described.
std::vector<std::string> describeTables(sqlite3* db) {
    std::vector<std::string> tables;
    // The name filter also drops sqlite_sequence, which SQLite adds by itself as soon as a table
    // uses AUTOINCREMENT, as KOLT3_RUN does. Without it the history comparison would find a table
    // that no expected list holds.
    Statement
        names(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                  "ORDER BY name");
    while (names.step()) tables.push_back(names.text(0) + ": " + describeTable(db, names.text(0)));
    return tables;
}

// Sorts so that the case lists can stand in any order and still match the ORDER BY name of
// describeTables. The sort sees the whole text "NAME: ...", which agrees with order by name for
// the present tables: CPT comes before CPT_PARAM because ':' sorts before '_'. A digit sorts
// before ':', so a pair such as T and T1 would come out the other way round here.
std::vector<std::string> expectedTables(const std::vector<TableCase>& cases) {
    std::vector<std::string> tables;
    for (const TableCase& c : cases) tables.push_back(std::string(c.table) + ": " + c.columns);
    std::sort(tables.begin(), tables.end());
    return tables;
}

// Every index of a database that is not a key's, as
// "NAME ON TABLE (COLUMN COLLATION, ...)".
std::vector<std::string> describeIndexes(sqlite3* db) {
    std::vector<std::string> indexes;
    // Indexes that SQLite makes for a PRIMARY KEY are named sqlite_autoindex_..., so the name
    // filter removes them and leaves those made by CREATE INDEX.
    Statement
        names(db, "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE "
                  "'sqlite%' ORDER BY name");
    while (names.step()) {
        std::string text = names.text(0) + " ON " + names.text(1) + " (";
        // index_xinfo is used because it reports each column's collation, which index_info does
        // not. It also lists the rowid that SQLite stores at the end of an index entry; key = 1
        // keeps only the columns the index was declared on.
        Statement
            keys(db, "SELECT name, coll FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno");
        keys.bind(1, std::string_view(names.text(0)));
        bool first = true;
        while (keys.step()) {
            text += (first ? "" : ", ") + keys.text(0) + " " + keys.text(1);
            first = false;
        }
        indexes.push_back(text + ")");
    }
    return indexes;
}

// The text is also parsed by CheckFindsEveryMissingTableAndColumn, which takes the first word of
// each ", " separated part as a column name. A declared type containing ", " would break that. Key
// columns carry no NN, since SQLite does not make a TEXT PRIMARY KEY NOT NULL unless the
// declaration says so.
const std::vector<TableCase> kReferenceTables = {
    {"EMP",
     "EMPLEADO TEXT RTRIM PK1, APELLIDOS TEXT BINARY, NOMBRES TEXT BINARY, F_ANTIGUEDAD TEXT "
     "BINARY, "
     "TIPO_NOMINA TEXT RTRIM, ID_ALTERNO TEXT BINARY, REL_LABORAL TEXT BINARY, PROCEDIMTO TEXT "
     "BINARY, "
     "PORC_RET REAL BINARY, FACT_PREST REAL BINARY, DATO_EMV TEXT BINARY, ESTADO TEXT RTRIM, "
     "IND_P_LIQ INTEGER BINARY"},
    {"PRF",
     "CLASE_TIMP TEXT BINARY, EXN_SEM REAL BINARY, PRC_OBL REAL BINARY, VRB_SLD INTEGER BINARY, "
     "N_VAR_TRAB INTEGER BINARY"},
    {"VSY", "SAL_MIN_CONV REAL BINARY, SAL_MIN_LEGA REAL BINARY, SAL_MIN_EMPR REAL BINARY, "
            "PORC_SAL_INT REAL BINARY, "
            "REL_SALIN TEXT BINARY"},
    {"CPT", "CONCEPTO TEXT RTRIM PK1, NOMBRE TEXT BINARY"},
    {"CPT_PARAM", "CONCEPTO TEXT RTRIM PK1, PARAMETRO TEXT NOCASE PK2, VALOR TEXT BINARY"},
    {"AGRUPACION", "AGRUPACION TEXT RTRIM PK1, CONCEPTO TEXT RTRIM PK2"},
    {"NOMINA_HIST",
     "EMPLEADO TEXT RTRIM, CONCEPTO TEXT RTRIM, FECHA TEXT BINARY, VALOR REAL BINARY"},
    {"TABLA_RET", "CLASE TEXT RTRIM, DESDE_UVT REAL BINARY, HASTA_UVT REAL BINARY, TASA REAL "
                  "BINARY, RESTA_UVT REAL BINARY, "
                  "SUMA_UVT REAL BINARY"},
    {"VALOR_LEGAL", "CLAVE TEXT RTRIM PK1, ANO TEXT RTRIM PK2, VALOR REAL BINARY"},
    {"VARIABLE_TRAB", "EMPLEADO TEXT RTRIM PK1, NUMERO INTEGER BINARY PK2, VALOR REAL BINARY"},
    {"AUSENCIA", "EMPLEADO TEXT RTRIM, CONCEPTO TEXT RTRIM, TIPO TEXT RTRIM, FECHA TEXT BINARY, "
                 "DIAS REAL BINARY"},
    {"TNM", "TIPO_NOMINA TEXT RTRIM PK1, NOMBRE TEXT BINARY"},
    {"EMV",
     "EMPLEADO TEXT RTRIM PK1, VARIABLE TEXT RTRIM PK2, VALOR TEXT BINARY, DATO_EMP TEXT BINARY"},
};

// Compared as it stands with describeIndexes, which orders by name, so a new entry must go in at
// its alphabetical place.
const std::vector<std::string> kReferenceIndexes = {
    "KOLT3_AUSENCIA_EMP_FECHA ON AUSENCIA (EMPLEADO RTRIM, FECHA BINARY)",
    "KOLT3_NOMINA_HIST_EMP_FECHA ON NOMINA_HIST (EMPLEADO RTRIM, FECHA BINARY)",
    "KOLT3_TABLA_RET_CLASE ON TABLA_RET (CLASE RTRIM)",
};

// Written in the same form as kReferenceTables but kept apart, because createSchema alone must not
// make these tables. Here NN appears only where the column is declared NOT NULL; RUN_ID of
// KOLT3_RUN has AI and no NN.
const std::vector<TableCase> kHistoryTables = {
    {"KOLT3_RUN",
     "RUN_ID INTEGER BINARY PK1 AI, KIND TEXT BINARY NN, UNDOES INTEGER BINARY, STARTED TEXT "
     "BINARY, "
     "ENDED TEXT BINARY, USER_CODE TEXT BINARY, CONCEPT TEXT BINARY, PERIOD_FROM TEXT BINARY, "
     "PERIOD_TO TEXT BINARY, YEAR TEXT BINARY, MODE TEXT BINARY, DESTINATION TEXT BINARY, FILTER "
     "TEXT BINARY, "
     "COMPANY TEXT BINARY, VERSION TEXT BINARY, EXIT_CODE INTEGER BINARY, SELECTED INTEGER BINARY, "
     "LISTED INTEGER BINARY, UPDATED INTEGER BINARY, CHANGED INTEGER BINARY, NOT_CALCULATED "
     "INTEGER BINARY, "
     "PASSED_OVER INTEGER BINARY, LEFT_ALONE INTEGER BINARY, LISTING_FILE TEXT BINARY, TRACE_FILE "
     "TEXT BINARY, "
     "TRACE_START INTEGER BINARY, TRACE_END INTEGER BINARY, TRACE_DIGEST TEXT BINARY, "
     "TRACE_WALK_END INTEGER BINARY"},
    {"KOLT3_RUN_EMPLOYEE",
     "RUN_ID INTEGER BINARY NN PK1 -> KOLT3_RUN(RUN_ID), SEQ INTEGER BINARY NN PK2, EMPLEADO TEXT "
     "RTRIM NN, "
     "NAME TEXT BINARY, OUTCOME TEXT BINARY NN, PROCEDURE_BEFORE TEXT BINARY, PERCENTAGE_BEFORE "
     "REAL BINARY, "
     "PROCEDURE_AFTER TEXT BINARY, PERCENTAGE_AFTER REAL BINARY, CHANGED INTEGER BINARY, "
     "PROCEDURE_LISTED TEXT BINARY, PERCENTAGE_LISTED REAL BINARY, MONTHLY_BASE REAL BINARY, "
     "BASE_UVT REAL BINARY, REASON TEXT BINARY, LISTING_LINE TEXT BINARY, TRACE_LINE INTEGER "
     "BINARY"},
};

TEST(SqliteSchema, CreatedTablesAndIndexesAreTheReferenceSchema) {
    Handle db = memoryDatabase();
    createSchema(db.get());
    // Whole lists are compared, so a table too many fails just as a missing one does.
    EXPECT_EQ(describeTables(db.get()), expectedTables(kReferenceTables));
    EXPECT_EQ(describeIndexes(db.get()), kReferenceIndexes);
}

TEST(SqliteSchema, HistoryTablesAreMadeBesideTheSchema) {
    Handle db = memoryDatabase();
    createSchema(db.get());
    SqliteRunHistory history(db.get());
    // Constructing the history on a database with only the schema does not yet count as having
    // one; after the first recordRun it does. Default settings and an empty record are enough for
    // a run to be stored and get id 1.
    EXPECT_FALSE(history.hasHistory());
    EXPECT_EQ(history.recordRun(host::RunSettings{}, host::RunRecord{}), 1);
    EXPECT_TRUE(history.hasHistory());
    std::vector<TableCase> all = kReferenceTables;
    all.insert(all.end(), kHistoryTables.begin(), kHistoryTables.end());
    EXPECT_EQ(describeTables(db.get()), expectedTables(all));
    std::vector<std::string> indexes = kReferenceIndexes;
    indexes.push_back(
        "KOLT3_RUN_EMPLOYEE_EMP ON KOLT3_RUN_EMPLOYEE (EMPLEADO RTRIM, RUN_ID BINARY)");
    // The added index belongs between the NOMINA_HIST and TABLA_RET entries, so the list is sorted
    // again to match the order describeIndexes gives.
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(describeIndexes(db.get()), indexes);
    // Made again (the next run): nothing changes, and the run ids go on.
    EXPECT_EQ(history.recordRun(host::RunSettings{}, host::RunRecord{}), 2);
    EXPECT_EQ(describeTables(db.get()), expectedTables(all));
}

// A file whose history tables an earlier version made (ids not counted)
// keeps its tables as they are and records runs in them.
TEST(SqliteSchema, HistoryOfAnEarlierVersionKeepsWorking) {
    Handle db = memoryDatabase();
    createSchema(db.get());
    execute(
        db.get(),
        "CREATE TABLE KOLT3_RUN (RUN_ID INTEGER PRIMARY KEY, KIND TEXT NOT NULL, UNDOES INTEGER,"
        " STARTED TEXT, ENDED TEXT, USER_CODE TEXT, CONCEPT TEXT, PERIOD_FROM TEXT, PERIOD_TO TEXT,"
        " YEAR TEXT, MODE TEXT, DESTINATION TEXT, FILTER TEXT, COMPANY TEXT, VERSION TEXT,"
        " EXIT_CODE INTEGER, SELECTED INTEGER, LISTED INTEGER, UPDATED INTEGER, CHANGED INTEGER,"
        " NOT_CALCULATED INTEGER, PASSED_OVER INTEGER, LEFT_ALONE INTEGER, LISTING_FILE TEXT,"
        " TRACE_FILE TEXT, TRACE_START INTEGER, TRACE_END INTEGER, TRACE_DIGEST TEXT, "
        "TRACE_WALK_END INTEGER);"
        "INSERT INTO KOLT3_RUN (RUN_ID, KIND) VALUES (7, 'CORRIDA');");
    SqliteRunHistory history(db.get());
    // Without AUTOINCREMENT SQLite gives a new row the largest RUN_ID plus one, so the stored 7
    // leads to 8.
    EXPECT_EQ(history.recordRun(host::RunSettings{}, host::RunRecord{}), 8);
    const std::string run = describeTable(db.get(), "KOLT3_RUN");
    // Everything up to the first comma is the first column. It has no " AI", which it would have
    // if the table had been replaced by one of the present form.
    EXPECT_EQ(run.substr(0, run.find(',')), "RUN_ID INTEGER BINARY PK1");
    // The inserted row, with only RUN_ID and KIND filled and NULL in its other columns, must be
    // listed along with the new one.
    EXPECT_EQ(history.listRuns().size(), 2u);
}

// The check names the first table or column a file lacks, whichever
// table it is in.
TEST(SqliteSchema, CheckFindsEveryMissingTableAndColumn) {
    for (const TableCase& table : kReferenceTables) {
        SCOPED_TRACE(table.table);
        {
            Handle db = memoryDatabase();
            createSchema(db.get());
            execute(db.get(), ("DROP TABLE " + std::string(table.table)).c_str());
            EXPECT_EQ(checkSchema(db.get()), "falta la tabla " + std::string(table.table));
        }
        // The table made again without its last column.
        std::vector<std::string> names;
        // Takes the names out of the expected text: "CONCEPTO TEXT RTRIM PK1, NOMBRE TEXT BINARY"
        // yields CONCEPTO, then skips past ", " and yields NOMBRE. When no separator is left the
        // rest becomes empty, which ends the loop.
        for (std::string_view rest = table.columns; !rest.empty();) {
            names.emplace_back(rest.substr(0, rest.find(' ')));
            const auto next = rest.find(", ");
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 2);
        }
        const std::string last = names.back();
        names.pop_back();
        // For CPT the finished text is "DROP TABLE CPT; CREATE TABLE CPT (CONCEPTO)". The columns
        // get no type, collation or key, yet the check is expected to complain only of the absent
        // one, so it must go by names. Every table listed has at least two columns, so the
        // parentheses are never left empty.
        std::string create =
            "DROP TABLE " + std::string(table.table) + "; CREATE TABLE " + table.table + " (";
        for (std::size_t i = 0; i < names.size(); ++i) create += (i > 0 ? ", " : "") + names[i];
        Handle db = memoryDatabase();
        createSchema(db.get());
        execute(db.get(), (create + ")").c_str());
        EXPECT_EQ(checkSchema(db.get()),
                  "falta la columna " + std::string(table.table) + "." + last);
    }
}

// The notes the host gives for the lookup indexes it makes, in order: the
// index's name and its columns.
std::vector<std::string> madeIndexes(sqlite3* db) {
    std::vector<std::string> made;
    for (const std::string& note : ensureLookupIndexes(db)) {
        // rfind with position 0 can match only at the start, so this tests for the prefix.
        EXPECT_EQ(note.rfind("se creó el índice ", 0), 0u) << note;
        const auto name = note.find("KOLT3_");
        // Keeps the part from the index name through the first closing parenthesis, such as
        // "KOLT3_CPT_CONCEPTO en CPT (CONCEPTO)", and ignores whatever the note says after it.
        made.push_back(note.substr(name, note.find(')') + 1 - name));
    }
    return made;
}

TEST(SqliteSchema, LookupIndexesAreMadeOnceWhereNoIndexServes) {
    struct Case {
        const char* name;
        bool schema;      // the tables made by init
        const char* sql;  // then run on the file
        std::vector<std::string> made;
    };
    // In the order the indexes are made, which is not alphabetical. The cases below pick from it
    // by position, so moving an entry means changing their numbers too.
    const std::vector<std::string> all = {
        "KOLT3_NOMINA_HIST_EMP_FECHA en NOMINA_HIST (EMPLEADO, FECHA)",
        "KOLT3_AUSENCIA_EMP_FECHA en AUSENCIA (EMPLEADO, FECHA)",
        "KOLT3_VARIABLE_TRAB_EMP en VARIABLE_TRAB (EMPLEADO, NUMERO)",
        "KOLT3_EMV_EMP_VARIABLE en EMV (EMPLEADO, VARIABLE)",
        "KOLT3_CPT_PARAM_CONCEPTO en CPT_PARAM (CONCEPTO)",
        "KOLT3_EMP_EMPLEADO en EMP (EMPLEADO)",
        "KOLT3_VALOR_LEGAL_CLAVE_ANO en VALOR_LEGAL (CLAVE, ANO)",
        "KOLT3_TNM_TIPO_NOMINA en TNM (TIPO_NOMINA)",
        "KOLT3_CPT_CONCEPTO en CPT (CONCEPTO)",
    };
    // One table for each entry of all, with no COLLATE anywhere, so every text column and key
    // compares as BINARY. SQLite can use an index for a comparison only when their collations
    // agree, so a key like CPT's cannot serve a lookup that compares with RTRIM, where '1001' and
    // '1001  ' are equal.
    const char* plain =
        "CREATE TABLE EMP (EMPLEADO TEXT PRIMARY KEY, APELLIDOS TEXT);"
        "CREATE TABLE CPT (CONCEPTO TEXT PRIMARY KEY, NOMBRE TEXT);"
        "CREATE TABLE CPT_PARAM (CONCEPTO TEXT, PARAMETRO TEXT, VALOR TEXT,"
        " PRIMARY KEY (CONCEPTO, PARAMETRO));"
        "CREATE TABLE NOMINA_HIST (EMPLEADO TEXT, CONCEPTO TEXT, FECHA TEXT, VALOR REAL);"
        "CREATE TABLE VALOR_LEGAL (CLAVE TEXT, ANO TEXT, VALOR REAL, PRIMARY KEY (CLAVE, ANO));"
        "CREATE TABLE VARIABLE_TRAB (EMPLEADO TEXT, NUMERO INTEGER, VALOR REAL,"
        " PRIMARY KEY (EMPLEADO, NUMERO));"
        "CREATE TABLE AUSENCIA (EMPLEADO TEXT, CONCEPTO TEXT, TIPO TEXT, FECHA TEXT, DIAS REAL);"
        "CREATE TABLE TNM (TIPO_NOMINA TEXT PRIMARY KEY, NOMBRE TEXT);"
        "CREATE TABLE EMV (EMPLEADO TEXT, VARIABLE TEXT, VALOR TEXT, DATO_EMP TEXT,"
        " PRIMARY KEY (EMPLEADO, VARIABLE));";
    const std::vector<Case> cases = {
        // The schema's own keys and indexes compare codes with RTRIM:
        // they serve every lookup.
        {"made by init", true, "", {}},
        {"made by init, an index dropped",
         true,
         "DROP INDEX KOLT3_NOMINA_HIST_EMP_FECHA",
         {all[0]}},
        // Keys in the default collation serve only EMP's lookup by code as
        // stored.
        {"made elsewhere, keys in the default collation",
         false,
         plain,
         {all[0], all[1], all[2], all[3], all[4], all[6], all[7], all[8]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle db = memoryDatabase();
        if (c.schema) createSchema(db.get());
        execute(db.get(), c.sql);
        // Names, columns and order must all match. For the plain tables that is eight notes, every
        // entry but all[5], the one for EMP.
        EXPECT_EQ(madeIndexes(db.get()), c.made);
        EXPECT_EQ(madeIndexes(db.get()), std::vector<std::string>{});  // once
    }
    // The indexes made compare codes with RTRIM (EMP's: as the column does).
    Handle db = memoryDatabase();
    execute(db.get(), plain);
    madeIndexes(db.get());
    // Listed by name here, not in the order made. EMP has no entry because no index was made for
    // it, and its own key's index is one that describeIndexes leaves out. FECHA and NUMERO stay
    // BINARY beside the RTRIM codes.
    EXPECT_EQ(describeIndexes(db.get()),
              (std::vector<std::string>{
                  "KOLT3_AUSENCIA_EMP_FECHA ON AUSENCIA (EMPLEADO RTRIM, FECHA BINARY)",
                  "KOLT3_CPT_CONCEPTO ON CPT (CONCEPTO RTRIM)",
                  "KOLT3_CPT_PARAM_CONCEPTO ON CPT_PARAM (CONCEPTO RTRIM)",
                  "KOLT3_EMV_EMP_VARIABLE ON EMV (EMPLEADO RTRIM, VARIABLE RTRIM)",
                  "KOLT3_NOMINA_HIST_EMP_FECHA ON NOMINA_HIST (EMPLEADO RTRIM, FECHA BINARY)",
                  "KOLT3_TNM_TIPO_NOMINA ON TNM (TIPO_NOMINA RTRIM)",
                  "KOLT3_VALOR_LEGAL_CLAVE_ANO ON VALOR_LEGAL (CLAVE RTRIM, ANO RTRIM)",
                  "KOLT3_VARIABLE_TRAB_EMP ON VARIABLE_TRAB (EMPLEADO RTRIM, NUMERO BINARY)",
              }));
}

}  // namespace
}  // namespace kolt3::sqlite
