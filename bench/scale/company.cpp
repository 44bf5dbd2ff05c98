/*
 * Builds a company by multiplying the demo one. The demo is first written to a side file, which is
 * then attached to the new database; tables that do not depend on the employee are copied whole,
 * and the employee tables are copied once per replica with shifted codes. The copying runs in one
 * transaction, and the side file is deleted at the end.
 */
#include "bench/scale/company.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "cli/demo.h"
#include "host/sqlite/database.h"
#include "host/sqlite/schema.h"

namespace kolt3::bench {

namespace {

using sqlite::Database;
using sqlite::execute;

// Both the number of replicas and the size of the last one are worked out from this, so it must
// match the number of employees the demo writer creates; with fewer there, every full replica
// would come out short.
constexpr int kDemoEmployees = 240;
// Replica k of demo employee c gets the code c + k * kCodeStep.
constexpr long kCodeStep = 100000;

// The tables as the schema gives them, without collations of our own.
constexpr const char* kForeignSchema = R"(
CREATE TABLE EMP (EMPLEADO TEXT PRIMARY KEY, APELLIDOS TEXT, NOMBRES TEXT, F_ANTIGUEDAD TEXT,
  TIPO_NOMINA TEXT, ID_ALTERNO TEXT, REL_LABORAL TEXT, PROCEDIMTO TEXT, PORC_RET REAL,
  FACT_PREST REAL, DATO_EMV TEXT, ESTADO TEXT COLLATE RTRIM, IND_P_LIQ INTEGER);
CREATE TABLE PRF (CLASE_TIMP TEXT, EXN_SEM REAL, PRC_OBL REAL, VRB_SLD INTEGER, N_VAR_TRAB INTEGER);
CREATE TABLE VSY (SAL_MIN_CONV REAL, SAL_MIN_LEGA REAL, SAL_MIN_EMPR REAL, PORC_SAL_INT REAL,
  REL_SALIN TEXT);
CREATE TABLE CPT (CONCEPTO TEXT PRIMARY KEY, NOMBRE TEXT);
CREATE TABLE CPT_PARAM (CONCEPTO TEXT, PARAMETRO TEXT, VALOR TEXT, PRIMARY KEY (CONCEPTO, PARAMETRO));
CREATE TABLE AGRUPACION (AGRUPACION TEXT, CONCEPTO TEXT, PRIMARY KEY (AGRUPACION, CONCEPTO));
CREATE TABLE NOMINA_HIST (EMPLEADO TEXT, CONCEPTO TEXT, FECHA TEXT, VALOR REAL);
CREATE INDEX NOMINA_HIST_EMPLEADO_FECHA ON NOMINA_HIST (EMPLEADO, FECHA);
CREATE TABLE TABLA_RET (CLASE TEXT, DESDE_UVT REAL, HASTA_UVT REAL, TASA REAL, RESTA_UVT REAL,
  SUMA_UVT REAL);
CREATE TABLE VALOR_LEGAL (CLAVE TEXT, ANO TEXT, VALOR REAL, PRIMARY KEY (CLAVE, ANO));
CREATE TABLE VARIABLE_TRAB (EMPLEADO TEXT, NUMERO INTEGER, VALOR REAL, PRIMARY KEY (EMPLEADO, NUMERO));
CREATE TABLE AUSENCIA (EMPLEADO TEXT, CONCEPTO TEXT, TIPO TEXT, FECHA TEXT, DIAS REAL);
CREATE TABLE TNM (TIPO_NOMINA TEXT PRIMARY KEY, NOMBRE TEXT);
CREATE TABLE EMV (EMPLEADO TEXT, VARIABLE TEXT, VALOR TEXT, DATO_EMP TEXT, PRIMARY KEY (EMPLEADO, VARIABLE));
)";

// Copied with SELECT *, which matches columns by position: their order in kForeignSchema must be
// the order the demo's schema uses. Tables keyed by employee are left out because their codes have
// to be rewritten.
constexpr const char* kFixedTables[] = {"PRF", "VSY", "CPT", "CPT_PARAM", "AGRUPACION",
                                        "TABLA_RET", "VALOR_LEGAL", "TNM"};

// Gives an SQL expression, not a value. With k = 2 a demo code 1005 becomes 201005. Codes must be
// numeric and below kCodeStep, or two replicas could produce the same key.
std::string code(long k) {
    return "CAST(CAST(EMPLEADO AS INTEGER) + " + std::to_string(k * kCodeStep) + " AS TEXT)";
}

}  // namespace

void writeCompany(const std::string& path, int employees) {
    namespace fs = std::filesystem;
    const std::string demoPath = path + ".demo";
    fs::remove(path);
    // A side file left by an interrupted call would be opened as it is, and the demo tables would
    // then be created a second time in it.
    fs::remove(demoPath);
    {
        // The block closes this connection before the file is attached below.
        Database demo = Database::open(demoPath, Database::Mode::CreateIfMissing);
        sqlite::createSchema(demo.get());
        cli::createDemoCompany(demo.get());
    }
    Database db = Database::open(path, Database::Mode::CreateIfMissing);
    // Gives up rollback and crash protection for speed; the file is built from nothing, so a
    // failed build is simply repeated. The journal mode has to be set before BEGIN, as SQLite does
    // not change it inside a transaction.
    execute(db.get(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
    execute(db.get(), kForeignSchema);
    execute(db.get(), ("ATTACH DATABASE '" + demoPath + "' AS demo").c_str());
    execute(db.get(), "BEGIN");
    for (const char* table : kFixedTables)
        execute(db.get(), (std::string("INSERT INTO ") + table + " SELECT * FROM demo." + table).c_str());
    // Replica by replica, each employee's rows together, as the demo has them.
    for (long k = 0; k * kDemoEmployees < employees; ++k) {
        // For 500 employees the replicas hold 240, 240 and 20. For 0 the loop does not run and
        // only the fixed tables are filled.
        const long count = std::min<long>(kDemoEmployees, employees - k * kDemoEmployees);
        // The same subquery filters all five tables, so a partial last replica gets history,
        // absences and variables only for the employees it has in EMP.
        const std::string chosen =
            "EMPLEADO IN (SELECT EMPLEADO FROM demo.EMP ORDER BY rowid LIMIT " + std::to_string(count) + ")";
        const std::string c = code(k);
        const std::string sql =
            "INSERT INTO EMP SELECT " + c + ", APELLIDOS, NOMBRES, F_ANTIGUEDAD, TIPO_NOMINA, ID_ALTERNO, "
            "REL_LABORAL, PROCEDIMTO, PORC_RET, FACT_PREST, DATO_EMV, ESTADO, IND_P_LIQ FROM demo.EMP WHERE " +
            chosen + " ORDER BY rowid;"
            "INSERT INTO NOMINA_HIST SELECT " + c + ", CONCEPTO, FECHA, VALOR FROM demo.NOMINA_HIST WHERE " +
            chosen + " ORDER BY rowid;"
            "INSERT INTO AUSENCIA SELECT " + c + ", CONCEPTO, TIPO, FECHA, DIAS FROM demo.AUSENCIA WHERE " +
            chosen + " ORDER BY rowid;"
            "INSERT INTO VARIABLE_TRAB SELECT " + c + ", NUMERO, VALOR FROM demo.VARIABLE_TRAB WHERE " +
            chosen + " ORDER BY rowid;"
            "INSERT INTO EMV SELECT " + c + ", VARIABLE, VALOR, DATO_EMP FROM demo.EMV WHERE " + chosen +
            " ORDER BY rowid;";
        execute(db.get(), sql.c_str());
    }
    // SQLite refuses to detach inside a transaction, so the commit comes first.
    execute(db.get(), "COMMIT; DETACH DATABASE demo");
    fs::remove(demoPath);
}

}  // namespace kolt3::bench
