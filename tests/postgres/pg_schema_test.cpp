// The schema a server database gets, read back from its catalogue: every
// table's columns (type, NOT NULL, key position, identity, references) and
// the indexes made beside them, compared with what they must be. Databases
// made by earlier versions rely on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/history/run_recorder.h"
#include "host/postgres/run_history.h"
#include "host/postgres/schema.h"
#include "tests/postgres/pg_support.h"

namespace kolt3::postgres {
namespace {

using test_support::ScratchDatabase;

// Every table of the database as "TABLE: COLUMN type [NN] [PKn] [ID=d]
// [-> TABLE(COLUMN)], ...".
std::vector<std::string> describeTables(Connection& db) {
    // The "|" that rows() puts between the two selected values is what the loop below splits on.
    // The server keeps unquoted names in lower case, hence upper(). indkey counts from 0 even
    // after the cast, so + 1 makes the first key column PK1; for a column outside the key
    // array_position gives NULL, the concatenation becomes NULL and coalesce turns it into
    // nothing. Only the first column of a foreign key is shown. The ORDER BY keeps a table's
    // columns together and in their declared order, which the grouping needs.
    const std::vector<std::string> columns = test_support::rows(
        db,
        "SELECT upper(c.relname), upper(a.attname) || ' ' || format_type(a.atttypid, a.atttypmod)"
        " || CASE WHEN a.attnotnull THEN ' NN' ELSE '' END"
        " || coalesce(' PK' || (SELECT array_position(i.indkey::int2[], a.attnum) + 1 FROM "
        "pg_index i"
        "                      WHERE i.indrelid = c.oid AND i.indisprimary), '')"
        " || CASE WHEN a.attidentity <> '' THEN ' ID=' || a.attidentity::text ELSE '' END"
        " || coalesce((SELECT ' -> ' || upper(fc.relname) || '(' || upper(fa.attname) || ')'"
        "     FROM pg_constraint k JOIN pg_class fc ON fc.oid = k.confrelid"
        "     JOIN pg_attribute fa ON fa.attrelid = k.confrelid AND fa.attnum = k.confkey[1]"
        "     WHERE k.conrelid = c.oid AND k.contype = 'f' AND k.conkey[1] = a.attnum), '')"
        " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = "
        "current_schema()"
        " JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
        " WHERE c.relkind = 'r' ORDER BY upper(c.relname), a.attnum");
    std::vector<std::string> tables;
    std::string table;
    for (const std::string& row : columns) {
        const std::string name = row.substr(0, row.find('|'));
        const std::string column = row.substr(row.find('|') + 1);
        // A new name opens an entry and the same name extends the last one: "CPT|CONCEPTO text NN
        // PK1" and "CPT|NOMBRE text" become "CPT: CONCEPTO text NN PK1, NOMBRE text". Since table
        // starts empty, the first row opens an entry, so back() is not reached on an empty vector.
        if (name != table) {
            tables.push_back(name + ": " + column);
            table = name;
        } else {
            tables.back() += ", " + column;
        }
    }
    return tables;
}

// Every index that is not a key's, as the server prints it.
std::vector<std::string> describeIndexes(Connection& db) {
    // The scratch schema's name is cut out so that the text can be compared with kLookupIndexes.
    // Ordering by index name agrees with sorted(), because each line starts with "CREATE INDEX "
    // and then the name.
    return test_support::
        rows(db, "SELECT replace(indexdef, current_schema() || '.', '') FROM pg_indexes"
                 " WHERE schemaname = current_schema() AND indexname NOT LIKE '%_pkey'"
                 " ORDER BY indexname");
}

// The columns are one string in the exact format describeTables builds, in declared order, since
// they are compared as text. CheckFindsEveryMissingTableAndColumn also cuts the last column's name
// out of it.
struct TableCase {
    const char* table;
    const char* columns;
};

// The order of the tables is free, as described() sorts them; the order of the columns is not.
// bpchar is how the server prints a character type without a length; character(1) would be another
// type.
const std::vector<TableCase> kReferenceTables = {
    {"AGRUPACION", "AGRUPACION text NN PK1, CONCEPTO text NN PK2"},
    {"AUSENCIA", "EMPLEADO text, CONCEPTO text, TIPO text, FECHA text, DIAS double precision"},
    {"CPT", "CONCEPTO text NN PK1, NOMBRE text"},
    {"CPT_PARAM", "CONCEPTO text NN PK1, PARAMETRO text NN PK2, VALOR text"},
    {"EMP", "EMPLEADO text NN PK1, APELLIDOS text, NOMBRES text, F_ANTIGUEDAD text, TIPO_NOMINA "
            "text, ID_ALTERNO text, "
            "REL_LABORAL text, PROCEDIMTO text, PORC_RET double precision, FACT_PREST double "
            "precision, DATO_EMV text, "
            "ESTADO bpchar, IND_P_LIQ integer"},
    {"EMV", "EMPLEADO text NN PK1, VARIABLE text NN PK2, VALOR text, DATO_EMP text"},
    {"NOMINA_HIST", "EMPLEADO text, CONCEPTO text, FECHA text, VALOR double precision"},
    {"PRF", "CLASE_TIMP text, EXN_SEM double precision, PRC_OBL double precision, VRB_SLD integer, "
            "N_VAR_TRAB integer"},
    {"TABLA_RET",
     "CLASE text, DESDE_UVT double precision, HASTA_UVT double precision, TASA double precision, "
     "RESTA_UVT double precision, SUMA_UVT double precision"},
    {"TNM", "TIPO_NOMINA text NN PK1, NOMBRE text"},
    {"VALOR_LEGAL", "CLAVE text NN PK1, ANO text NN PK2, VALOR double precision"},
    {"VARIABLE_TRAB", "EMPLEADO text NN PK1, NUMERO integer NN PK2, VALOR double precision"},
    {"VSY",
     "SAL_MIN_CONV double precision, SAL_MIN_LEGA double precision, SAL_MIN_EMPR double precision, "
     "PORC_SAL_INT double precision, REL_SALIN text"},
};

// Kept apart because createSchema does not make them: they appear with the first recorded run.
// ID=d is an identity "by default", which still accepts a RUN_ID given in the insert.
const std::vector<TableCase> kHistoryTables = {
    {"KOLT3_RUN", "RUN_ID bigint NN PK1 ID=d, KIND text NN, UNDOES bigint, STARTED text, ENDED "
                  "text, USER_CODE text, "
                  "CONCEPT text, PERIOD_FROM text, PERIOD_TO text, YEAR text, MODE text, "
                  "DESTINATION text, FILTER text, "
                  "COMPANY text, VERSION text, EXIT_CODE integer, SELECTED bigint, LISTED bigint, "
                  "UPDATED bigint, "
                  "CHANGED bigint, NOT_CALCULATED bigint, PASSED_OVER bigint, LEFT_ALONE bigint, "
                  "LISTING_FILE text, "
                  "TRACE_FILE text, TRACE_START bigint, TRACE_END bigint, TRACE_DIGEST text, "
                  "TRACE_WALK_END bigint"},
    {"KOLT3_RUN_EMPLOYEE",
     "RUN_ID bigint NN PK1 -> KOLT3_RUN(RUN_ID), SEQ bigint NN PK2, EMPLEADO text NN, NAME text, "
     "OUTCOME text NN, "
     "PROCEDURE_BEFORE text, PERCENTAGE_BEFORE double precision, PROCEDURE_AFTER text, "
     "PERCENTAGE_AFTER double precision, CHANGED integer, PROCEDURE_LISTED text, "
     "PERCENTAGE_LISTED double precision, MONTHLY_BASE double precision, BASE_UVT double "
     "precision, "
     "REASON text, LISTING_LINE text, TRACE_LINE bigint"},
};

// In the order they are made (the notes of ensureLookupIndexes come in it).
const std::vector<std::string> kLookupIndexes = {
    "CREATE INDEX kolt3_nomina_hist_emp_fecha ON nomina_hist USING btree (rtrim(empleado) COLLATE "
    "\"C\", fecha)",
    "CREATE INDEX kolt3_ausencia_emp ON ausencia USING btree (rtrim(empleado))",
    "CREATE INDEX kolt3_variable_trab_emp ON variable_trab USING btree (rtrim(empleado), numero)",
    "CREATE INDEX kolt3_emv_emp_variable ON emv USING btree (rtrim(empleado), rtrim(variable))",
    "CREATE INDEX kolt3_cpt_param_concepto ON cpt_param USING btree (rtrim(concepto))",
    "CREATE INDEX kolt3_valor_legal_clave_ano ON valor_legal USING btree (rtrim(clave), "
    "rtrim(ano))",
    "CREATE INDEX kolt3_tnm_tipo_nomina ON tnm USING btree (rtrim(tipo_nomina))",
    "CREATE INDEX kolt3_cpt_concepto ON cpt USING btree (rtrim(concepto))",
};

// Sorting whole lines gives the query's order by name, because ":" comes before "_": "CPT: " sorts
// ahead of "CPT_PARAM: ".
std::vector<std::string> described(const std::vector<TableCase>& cases) {
    std::vector<std::string> tables;
    for (const TableCase& c : cases) tables.push_back(std::string(c.table) + ": " + c.columns);
    std::sort(tables.begin(), tables.end());
    return tables;
}

// Works on a copy, so kLookupIndexes keeps the order of creation that the notes are checked
// against.
std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(PgSchema, CreatedTablesAndIndexesAreTheReferenceSchema) {
    // Must come before the scratch database, whose constructor connects to the server; the skip
    // returns from the test.
    KOLT3_REQUIRE_SERVER();
    ScratchDatabase scratch;
    Connection db = scratch.connect();
    createSchema(db);
    EXPECT_EQ(describeTables(db), described(kReferenceTables));
    EXPECT_EQ(describeIndexes(db), sorted(kLookupIndexes));
    // An empty answer means that nothing is missing.
    EXPECT_EQ(checkSchema(db), "");
    createSchema(db);  // again: nothing changes
    EXPECT_EQ(describeTables(db), described(kReferenceTables));
}

// A large load makes the tables first and the indexes after its rows.
TEST(PgSchema, IndexesMadeAfterTheTablesAreTheSame) {
    KOLT3_REQUIRE_SERVER();
    ScratchDatabase scratch;
    Connection db = scratch.connect();
    // With false the tables are made without their lookup indexes, as the empty list below
    // confirms.
    createSchema(db, false);
    EXPECT_EQ(describeTables(db), described(kReferenceTables));
    EXPECT_EQ(describeIndexes(db), std::vector<std::string>{});
    const std::vector<std::string> notes = ensureLookupIndexes(db);
    // An ASSERT, because the loop uses one index for both lists and must not run past the shorter
    // one.
    ASSERT_EQ(notes.size(), kLookupIndexes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // "CREATE INDEX " is 13 characters long, so the name runs from there to " ON ". For the
        // tnm index " ON " is at 34, and the 21 characters between are kolt3_tnm_tipo_nomina.
        const std::string name = kLookupIndexes[i].substr(13, kLookupIndexes[i].find(" ON ") - 13);
        EXPECT_NE(notes[i].find(name), std::string::npos) << notes[i];
    }
    EXPECT_NE(notes[0].find("EMPLEADO, FECHA"), std::string::npos) << notes[0];
    EXPECT_EQ(describeIndexes(db), sorted(kLookupIndexes));
    // A second call finds the indexes in place and has nothing to note.
    EXPECT_EQ(ensureLookupIndexes(db), std::vector<std::string>{});
}

TEST(PgSchema, HistoryTablesAreMadeBesideTheSchema) {
    KOLT3_REQUIRE_SERVER();
    ScratchDatabase scratch;
    Connection db = scratch.connect();
    createSchema(db);
    PgRunHistory history(db);
    // Constructing the history makes no tables; the first recordRun does, inside the transaction
    // its caller opened.
    EXPECT_FALSE(history.hasHistory());
    db.command("BEGIN");
    EXPECT_EQ(history.recordRun(host::RunSettings{}, host::RunRecord{}), 1);
    db.command("COMMIT");
    EXPECT_TRUE(history.hasHistory());
    std::vector<TableCase> all = kReferenceTables;
    all.insert(all.end(), kHistoryTables.begin(), kHistoryTables.end());
    // describeTables lists whatever tables the schema holds, so an unexpected extra one fails here
    // as well as a missing one.
    EXPECT_EQ(describeTables(db), described(all));
    std::vector<std::string> indexes = kLookupIndexes;
    indexes.push_back("CREATE INDEX kolt3_run_employee_emp ON kolt3_run_employee USING btree "
                      "(rtrim(empleado), run_id)");
    EXPECT_EQ(describeIndexes(db), sorted(indexes));
    db.command("BEGIN");
    // The second run finds the tables already there and takes the next number.
    EXPECT_EQ(history.recordRun(host::RunSettings{}, host::RunRecord{}), 2);
    db.command("COMMIT");
    EXPECT_EQ(history.listRuns().size(), 2u);
}

// The check names the first table or column a database lacks, whichever
// table it is in.
TEST(PgSchema, CheckFindsEveryMissingTableAndColumn) {
    KOLT3_REQUIRE_SERVER();
    ScratchDatabase scratch;
    Connection db = scratch.connect();
    createSchema(db);
    for (const TableCase& table : kReferenceTables) {
        SCOPED_TRACE(table.table);
        // The server can roll back a DROP, so each pass starts again from the complete schema, and
        // the ROLLBACK must follow the check.
        db.command("BEGIN; DROP TABLE " + std::string(table.table));
        EXPECT_EQ(checkSchema(db), "falta la tabla " + std::string(table.table));
        db.command("ROLLBACK");
        const std::string columns = table.columns;
        // The text after the last ", " is the last column, and its first word is the name: for CPT
        // "NOMBRE text" gives NOMBRE. This needs at least two columns in each entry, or there is
        // no ", " to find.
        const std::string tail = columns.substr(columns.rfind(", ") + 2);
        const std::string last = tail.substr(0, tail.find(' '));
        // The last column can be part of the key, as CONCEPTO is in AGRUPACION; dropping it takes
        // the primary key along, and the ROLLBACK brings both back.
        db.command("BEGIN; ALTER TABLE " + std::string(table.table) + " DROP COLUMN " + last);
        EXPECT_EQ(checkSchema(db), "falta la columna " + std::string(table.table) + "." + last);
        db.command("ROLLBACK");
    }
    EXPECT_EQ(checkSchema(db), "");
}

}  // namespace
}  // namespace kolt3::postgres
