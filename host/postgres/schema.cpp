#include "host/postgres/schema.h"

#include <algorithm>
#include <chrono>

#include "host/wait_budget.h"

#include <utility>

#include "base/text.h"
#include "host/data_source_error.h"
#include "host/database_core.h"

namespace kolt3::postgres {

namespace {

struct Table {
    const char* name;
    // Columns as "NAME type"; codes are text, compared by the host without
    // trailing blanks through rtrim() and the indexes below. ESTADO is
    // blank-padded, so '' and ' ' both match EMP.ESTADO = ' ' in a
    // selection, as in the SQLite file.
    std::vector<std::pair<const char*, const char*>> columns;
    const char* primaryKey;
};

const std::vector<Table>& tables() {
    static const std::vector<Table> all = {
        {"EMP",
         {{"EMPLEADO", "text"}, {"APELLIDOS", "text"}, {"NOMBRES", "text"}, {"F_ANTIGUEDAD", "text"},
          {"TIPO_NOMINA", "text"}, {"ID_ALTERNO", "text"}, {"REL_LABORAL", "text"},
          {"PROCEDIMTO", "text"}, {"PORC_RET", "double precision"}, {"FACT_PREST", "double precision"},
          {"DATO_EMV", "text"}, {"ESTADO", "bpchar"}, {"IND_P_LIQ", "integer"}},
         "EMPLEADO"},
        {"PRF",
         {{"CLASE_TIMP", "text"}, {"EXN_SEM", "double precision"}, {"PRC_OBL", "double precision"},
          {"VRB_SLD", "integer"}, {"N_VAR_TRAB", "integer"}},
         nullptr},
        {"VSY",
         {{"SAL_MIN_CONV", "double precision"}, {"SAL_MIN_LEGA", "double precision"},
          {"SAL_MIN_EMPR", "double precision"}, {"PORC_SAL_INT", "double precision"},
          {"REL_SALIN", "text"}},
         nullptr},
        {"CPT", {{"CONCEPTO", "text"}, {"NOMBRE", "text"}}, "CONCEPTO"},
        {"CPT_PARAM", {{"CONCEPTO", "text"}, {"PARAMETRO", "text"}, {"VALOR", "text"}},
         "CONCEPTO, PARAMETRO"},
        {"AGRUPACION", {{"AGRUPACION", "text"}, {"CONCEPTO", "text"}}, "AGRUPACION, CONCEPTO"},
        {"NOMINA_HIST",
         {{"EMPLEADO", "text"}, {"CONCEPTO", "text"}, {"FECHA", "text"}, {"VALOR", "double precision"}},
         nullptr},
        {"TABLA_RET",
         {{"CLASE", "text"}, {"DESDE_UVT", "double precision"}, {"HASTA_UVT", "double precision"},
          {"TASA", "double precision"}, {"RESTA_UVT", "double precision"},
          {"SUMA_UVT", "double precision"}},
         nullptr},
        {"VALOR_LEGAL", {{"CLAVE", "text"}, {"ANO", "text"}, {"VALOR", "double precision"}}, "CLAVE, ANO"},
        {"VARIABLE_TRAB", {{"EMPLEADO", "text"}, {"NUMERO", "integer"}, {"VALOR", "double precision"}},
         "EMPLEADO, NUMERO"},
        {"AUSENCIA",
         {{"EMPLEADO", "text"}, {"CONCEPTO", "text"}, {"TIPO", "text"}, {"FECHA", "text"},
          {"DIAS", "double precision"}},
         nullptr},
        {"TNM", {{"TIPO_NOMINA", "text"}, {"NOMBRE", "text"}}, "TIPO_NOMINA"},
        {"EMV", {{"EMPLEADO", "text"}, {"VARIABLE", "text"}, {"VALOR", "text"}, {"DATO_EMP", "text"}},
         "EMPLEADO, VARIABLE"},
    };
    return all;
}

struct LookupIndex {
    const char* name;
    const char* table;
    const char* columns;
    const char* shown;
};

// Codes are found by rtrim(): the indexes are on that expression. The
// history's is in byte order ("C"), the order of the ordered pass.
constexpr LookupIndex kIndexes[] = {
    {"kolt3_nomina_hist_emp_fecha", "NOMINA_HIST", "(rtrim(EMPLEADO)) COLLATE \"C\", FECHA", "EMPLEADO, FECHA"},
    {"kolt3_ausencia_emp", "AUSENCIA", "(rtrim(EMPLEADO))", "EMPLEADO"},
    {"kolt3_variable_trab_emp", "VARIABLE_TRAB", "(rtrim(EMPLEADO)), NUMERO", "EMPLEADO, NUMERO"},
    {"kolt3_emv_emp_variable", "EMV", "(rtrim(EMPLEADO)), (rtrim(VARIABLE))", "EMPLEADO, VARIABLE"},
    {"kolt3_cpt_param_concepto", "CPT_PARAM", "(rtrim(CONCEPTO))", "CONCEPTO"},
    {"kolt3_valor_legal_clave_ano", "VALOR_LEGAL", "(rtrim(CLAVE)), (rtrim(ANO))", "CLAVE, ANO"},
    {"kolt3_tnm_tipo_nomina", "TNM", "(rtrim(TIPO_NOMINA))", "TIPO_NOMINA"},
    {"kolt3_cpt_concepto", "CPT", "(rtrim(CONCEPTO))", "CONCEPTO"},
};

std::string createIndexSql(const LookupIndex& index) {
    return std::string("CREATE INDEX IF NOT EXISTS ") + index.name + " ON " + index.table + " (" +
           index.columns + ")";
}

}  // namespace

void createSchema(Connection& db, bool withIndexes) {
    // In a transaction of its own, unless the caller has one open.
    const bool own = !db.inTransaction();
    std::string sql = own ? "BEGIN;" : "";
    for (const Table& t : tables()) {
        sql += std::string("CREATE TABLE IF NOT EXISTS ") + t.name + " (";
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            if (i > 0) sql += ", ";
            sql += std::string(t.columns[i].first) + " " + t.columns[i].second;
        }
        if (t.primaryKey != nullptr) sql += std::string(", PRIMARY KEY (") + t.primaryKey + ")";
        sql += ");";
    }
    if (withIndexes)
        for (const LookupIndex& index : kIndexes) sql += createIndexSql(index) + ";";
    if (own) sql += "COMMIT";
    try {
        db.command(sql);
    } catch (...) {
        if (own) PQclear(PQexec(db.get(), "ROLLBACK"));
        throw;
    }
}

std::string checkSchema(Connection& db) {
    Result r = db.exec(
        "SELECT upper(table_name), upper(column_name) FROM information_schema.columns "
        "WHERE table_schema = current_schema()");
    for (const Table& t : tables()) {
        bool table = false;
        for (int i = 0; i < r.rows(); ++i) table = table || r.view(i, 0) == t.name;
        if (!table) return std::string("falta la tabla ") + t.name;
        for (const auto& [column, type] : t.columns) {
            bool found = false;
            for (int i = 0; i < r.rows() && !found; ++i) found = r.view(i, 0) == t.name && r.view(i, 1) == column;
            if (!found) return std::string("falta la columna ") + t.name + "." + column;
        }
    }
    return {};
}

namespace {

// Makes one index, a lock on its table waited for out of wait: first
// briefly, then, saying so, for what is left.
void createWithin(Connection& db, const LookupIndex& index, host::WaitBudget& wait) {
    const auto attempt = [&](long ms) {
        db.command("SET lock_timeout = " + std::to_string(std::max(ms, 1L)));
        const auto start = std::chrono::steady_clock::now();
        try {
            db.command(createIndexSql(index));
        } catch (...) {
            if (db.lastErrorState() == "55P03") wait.add(std::chrono::steady_clock::now() - start);
            throw;
        }
        return std::chrono::steady_clock::now() - start;
    };
    try {
        attempt(std::min(wait.remainingMs(), 200L));
        return;
    } catch (const std::exception&) {
        if (db.lastErrorState() != "55P03" || wait.spent()) throw;
    }
    wait.sayWaiting(db.name());
    wait.add(attempt(wait.remainingMs()));
}

}  // namespace

std::vector<std::string> ensureLookupIndexes(Connection& db, host::WaitBudget* wait) {
    std::vector<std::string> lines;
    for (const LookupIndex& index : kIndexes) {
        Result found = db.exec("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = $1",
                               {std::string(index.name)});
        if (found.rows() > 0) continue;
        if (wait != nullptr && wait->spent()) {
            lines.push_back(host::lookupIndexNote(index.name, index.table, index.shown,
                                                  "la tabla sigue bloqueada por otra corrida o programa y ya se "
                                                  "esperó " + std::to_string(wait->seconds()) + " s"));
            continue;
        }
        try {
            if (wait != nullptr) createWithin(db, index, *wait);
            else db.command(createIndexSql(index));
            lines.push_back(host::lookupIndexNote(index.name, index.table, index.shown));
        } catch (const std::runtime_error& e) {
            lines.push_back(host::lookupIndexNote(index.name, index.table, index.shown, e.what()));
        }
    }
    if (wait != nullptr) db.command("RESET lock_timeout");
    return lines;
}

std::vector<std::string> schemaTables() {
    std::vector<std::string> names;
    for (const Table& t : tables()) names.emplace_back(t.name);
    return names;
}

}  // namespace kolt3::postgres
