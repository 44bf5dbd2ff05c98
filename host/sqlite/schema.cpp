/*
 * Keeps the host's table layout as data and uses it both to make a database and to check one.
 * createSchema turns each entry into a CREATE TABLE and runs them with the indexes in one
 * transaction; checkSchema compares the same entries with the columns a database really has. A
 * column added to the list is therefore both created in new files and required of existing ones.
 * The remaining functions hand out SQL pieces and the table names.
 */
#include "host/sqlite/schema.h"

#include <string_view>
#include <vector>

#include "base/text.h"
#include "host/sqlite/database.h"
#include "host/sqlite/database_error.h"
#include "host/sqlite/schema_catalog.h"

namespace kolt3::sqlite {

namespace {

struct Column {
    const char* name;
    const char* type;  // with its collation: codes compare without trailing blanks
};

struct Table {
    const char* name;
    std::vector<Column> columns;
    const char* primaryKey;  // nullptr: none
};

// The type of a code column. The collation also rules the primary key's own index, so 'A1' and
// 'A1' followed by blanks are one key.
constexpr const char* code = "TEXT COLLATE RTRIM";

const std::vector<Table>& tables() {
    // The order matters to callers: checkSchema reports the first lack in this order, and
    // schemaTables returns it. Tables without a primary key, such as NOMINA_HIST, accept identical
    // rows.
    static const std::vector<Table> all = {
        {"EMP",
         {{"EMPLEADO", code}, {"APELLIDOS", "TEXT"}, {"NOMBRES", "TEXT"},
          {"F_ANTIGUEDAD", "TEXT"}, {"TIPO_NOMINA", code}, {"ID_ALTERNO", "TEXT"},
          {"REL_LABORAL", "TEXT"}, {"PROCEDIMTO", "TEXT"}, {"PORC_RET", "REAL"},
          {"FACT_PREST", "REAL"}, {"DATO_EMV", "TEXT"}, {"ESTADO", code},
          {"IND_P_LIQ", "INTEGER"}},
         "EMPLEADO"},
        {"PRF",
         {{"CLASE_TIMP", "TEXT"}, {"EXN_SEM", "REAL"}, {"PRC_OBL", "REAL"},
          {"VRB_SLD", "INTEGER"}, {"N_VAR_TRAB", "INTEGER"}},
         nullptr},
        {"VSY",
         {{"SAL_MIN_CONV", "REAL"}, {"SAL_MIN_LEGA", "REAL"}, {"SAL_MIN_EMPR", "REAL"},
          {"PORC_SAL_INT", "REAL"}, {"REL_SALIN", "TEXT"}},
         nullptr},
        {"CPT", {{"CONCEPTO", code}, {"NOMBRE", "TEXT"}}, "CONCEPTO"},
        {"CPT_PARAM",
         {{"CONCEPTO", code}, {"PARAMETRO", "TEXT COLLATE NOCASE"}, {"VALOR", "TEXT"}},
         "CONCEPTO, PARAMETRO"},
        {"AGRUPACION", {{"AGRUPACION", code}, {"CONCEPTO", code}}, "AGRUPACION, CONCEPTO"},
        {"NOMINA_HIST",
         {{"EMPLEADO", code}, {"CONCEPTO", code}, {"FECHA", "TEXT"}, {"VALOR", "REAL"}},
         nullptr},
        {"TABLA_RET",
         {{"CLASE", code}, {"DESDE_UVT", "REAL"}, {"HASTA_UVT", "REAL"}, {"TASA", "REAL"},
          {"RESTA_UVT", "REAL"}, {"SUMA_UVT", "REAL"}},
         nullptr},
        {"VALOR_LEGAL", {{"CLAVE", code}, {"ANO", code}, {"VALOR", "REAL"}}, "CLAVE, ANO"},
        {"VARIABLE_TRAB",
         {{"EMPLEADO", code}, {"NUMERO", "INTEGER"}, {"VALOR", "REAL"}}, "EMPLEADO, NUMERO"},
        {"AUSENCIA",
         {{"EMPLEADO", code}, {"CONCEPTO", code}, {"TIPO", code}, {"FECHA", "TEXT"},
          {"DIAS", "REAL"}},
         nullptr},
        {"TNM", {{"TIPO_NOMINA", code}, {"NOMBRE", "TEXT"}}, "TIPO_NOMINA"},
        {"EMV",
         {{"EMPLEADO", code}, {"VARIABLE", code}, {"VALOR", "TEXT"}, {"DATO_EMP", "TEXT"}},
         "EMPLEADO, VARIABLE"},
    };
    return all;
}

// For TNM this gives CREATE TABLE IF NOT EXISTS TNM (TIPO_NOMINA TEXT COLLATE RTRIM, NOMBRE TEXT,
// PRIMARY KEY (TIPO_NOMINA)).
std::string createTableSql(const Table& table) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(table.name) + " (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += std::string(table.columns[i].name) + " " + table.columns[i].type;
    }
    if (table.primaryKey != nullptr) sql += ", PRIMARY KEY (" + std::string(table.primaryKey) + ")";
    return sql + ")";
}

// Case is ignored, as SQLite ignores it in column names.
bool hasColumn(const std::vector<std::string>& columns, std::string_view name) {
    for (const auto& c : columns)
        if (sameTextNoCase(c, name)) return true;
    return false;
}

}  // namespace

void createSchema(sqlite3* db) {
    // All or nothing: a failure leaves no half-made schema. The text starts its own transaction,
    // so the connection must not have one open. The indexes come after the tables they name.
    std::string sql = "BEGIN;";
    for (const auto& table : tables()) sql += createTableSql(table) + ";";
    sql += indexSql();
    sql += "COMMIT;";
    try {
        execute(db, sql.c_str());
    } catch (...) {
        // A failed statement leaves the transaction open, and the connection could not begin
        // another. The rollback's own result is ignored so that the first error is the one passed
        // on.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

const char* indexSql() {
    // The collation is explicit, so the queries of the host (which compare
    // codes with COLLATE RTRIM) use the indexes on any database.
    return "CREATE INDEX IF NOT EXISTS KOLT3_NOMINA_HIST_EMP_FECHA "
           "ON NOMINA_HIST (EMPLEADO COLLATE RTRIM, FECHA);"
           "CREATE INDEX IF NOT EXISTS KOLT3_AUSENCIA_EMP_FECHA "
           "ON AUSENCIA (EMPLEADO COLLATE RTRIM, FECHA);"
           "CREATE INDEX IF NOT EXISTS KOLT3_TABLA_RET_CLASE ON TABLA_RET (CLASE COLLATE RTRIM);";
}

// Appended to a query on CPT_PARAM, hence the leading blank; the caller binds the concept as ?1
// and the parameter as ?2. Only the stored name is trimmed, so a ?2 with trailing blanks matches
// nothing.
const char* paramCondition() {
    return " WHERE CONCEPTO = ?1 COLLATE RTRIM AND upper(rtrim(PARAMETRO)) = upper(?2)";
}

// Returns an empty text when every table and column is present, otherwise the first lack found.
// Only names are compared: types, collations, keys and extra columns are not looked at. A failed
// query also becomes the returned text instead of an exception.
std::string checkSchema(sqlite3* db) {
    for (const auto& table : tables()) {
        std::vector<std::string> columns;
        try {
            Statement info(db, "SELECT name FROM pragma_table_info(?1)");
            info.bind(1, std::string_view(table.name));
            while (info.step()) columns.push_back(info.text(0));
        } catch (const DatabaseError& e) {
            return e.what();
        }
        if (columns.empty()) return "falta la tabla " + std::string(table.name);
        for (const auto& column : table.columns) {
            if (!hasColumn(columns, column.name))
                return "falta la columna " + std::string(table.name) + "." + column.name;
        }
    }
    return {};
}

std::vector<std::string> schemaTables() {
    std::vector<std::string> names;
    for (const auto& table : tables()) names.emplace_back(table.name);
    return names;
}

}  // namespace kolt3::sqlite
