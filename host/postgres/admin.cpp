/*
 * Looks up and changes concept parameters with plain SQL, and tells whether the database already
 * holds data. Each function is independent and works on the caller's connection. Keys match
 * without trailing blanks on either side, because stored columns may be padded.
 */
#include "host/postgres/admin.h"

#include "base/text.h"
#include "host/postgres/schema.h"

namespace kolt3::postgres {

namespace {

// The condition that finds a parameter: $1 the concept, $2 the name, both
// without trailing blanks, the name without regard to the case of its ASCII
// letters (as the run reads it).
constexpr const char* kParam = " WHERE rtrim(CONCEPTO) = rtrim($1) AND upper(rtrim(PARAMETRO) "
                               "COLLATE \"C\") = upper(rtrim($2) COLLATE \"C\")";

// Trims the argument, as queries such as conceptExists apply rtrim to the column alone.
std::string code(std::string_view s) { return std::string(rtrim(s)); }

}  // namespace

bool hasData(Connection& db) {
    for (const auto& table : schemaTables()) {
        Result exists = db.exec("SELECT to_regclass($1) IS NOT NULL", {table});
        // A table not created yet counts as empty; selecting from it would be an error.
        if (exists.view(0, 0) != "t") continue;
        if (db.exec("SELECT 1 FROM " + table + " LIMIT 1").rows() > 0) return true;
    }
    return false;
}

bool conceptExists(Connection& db, std::string_view conceptCode) {
    return db.exec("SELECT 1 FROM CPT WHERE rtrim(CONCEPTO) = $1 LIMIT 1", {code(conceptCode)})
               .rows() > 0;
}

std::vector<std::pair<std::string, std::string>> listParams(Connection& db,
                                                            std::string_view conceptCode) {
    // Sorts without regard to case, then by exact spelling so ties have a fixed order. The "C"
    // collation keeps this independent of the server's locale.
    Result r = db.exec("SELECT PARAMETRO, VALOR FROM CPT_PARAM WHERE rtrim(CONCEPTO) = $1 "
                       "ORDER BY upper(PARAMETRO COLLATE \"C\"), PARAMETRO COLLATE \"C\"",
                       {code(conceptCode)});
    std::vector<std::pair<std::string, std::string>> params;
    for (int i = 0; i < r.rows(); ++i) params.emplace_back(r.text(i, 0), r.text(i, 1));
    return params;
}

std::optional<std::string> getParam(Connection& db, std::string_view conceptCode,
                                    std::string_view name) {
    Result r = db.exec(std::string("SELECT VALOR FROM CPT_PARAM") + kParam + " LIMIT 1",
                       {code(conceptCode), code(name)});
    if (r.rows() == 0) return std::nullopt;
    return r.text(0, 0);
}

void setParam(Connection& db, std::string_view conceptCode, std::string_view name,
              std::string_view value) {
    // The value is $3 because kParam already uses $1 and $2. It loses its trailing blanks too.
    Result updated = db.exec(std::string("UPDATE CPT_PARAM SET VALOR = $3") + kParam,
                             {code(conceptCode), code(name), code(value)});
    // No row changed means the parameter is new, so it is inserted with the caller's spelling.
    if (updated.changed() > 0) return;
    db.exec("INSERT INTO CPT_PARAM (CONCEPTO, PARAMETRO, VALOR) VALUES ($1, $2, $3)",
            {code(conceptCode), code(name), code(value)});
}

}  // namespace kolt3::postgres
