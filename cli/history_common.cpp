#include "cli/history_common.h"

#include <cstdio>
#include <regex>

#include "cli/errors.h"
#include "host/sqlite/database_error.h"
#include "host/sqlite/schema.h"

namespace kolt3::cli {

sqlite::Database openHistoryDatabase(const std::string& file) {
    try {
        sqlite::Database db = sqlite::Database::open(file, sqlite::Database::Mode::Existing);
        const std::string missing = sqlite::checkSchema(db.get());
        if (!missing.empty()) throw databaseError(file, missing);
        return db;
    } catch (const sqlite::DatabaseError& e) {
        throw databaseError(e);
    }
}

void requireHistory(const sqlite::Database& db) {
    if (!sqlite::hasHistory(db.get())) {
        throw databaseError(db.path(), "la base de datos no tiene historial de corridas (las tablas "
                                       "KOLT3_RUN y KOLT3_RUN_EMPLOYEE se crean con la primera corrida "
                                       "de esta versión); no se cambió nada");
    }
}

std::int64_t parseRunId(const std::string& option, const std::string& text) {
    static const std::regex whole("[0-9]{1,18}");
    if (!std::regex_match(text, whole) || std::stoll(text) == 0) {
        throw usageError(option, "'" + text + "' no es el número de una corrida (kolt3 history las lista)");
    }
    return std::stoll(text);
}

sqlite::RunSummary requireRun(const sqlite::Database& db, std::int64_t id) {
    auto run = sqlite::findRun(db.get(), id);
    if (!run) {
        throw UsageError("la corrida " + std::to_string(id) + " no existe en el historial de " +
                                       db.path() + " (kolt3 history las lista); no se cambió nada");
    }
    return *run;
}

const char* outcomeText(sqlite::RowOutcome outcome) {
    switch (outcome) {
        case sqlite::RowOutcome::PassedOver: return "pasado por alto";
        case sqlite::RowOutcome::NotCalculated: return "no calculado";
        case sqlite::RowOutcome::Listed: return "listado sin actualizar";
        case sqlite::RowOutcome::Updated: return "actualizado";
        case sqlite::RowOutcome::Restored: return "restaurado";
        case sqlite::RowOutcome::LeftAlone: return "no restaurado";
    }
    return "";
}

const char* kindText(sqlite::RunKind kind) { return kind == sqlite::RunKind::Undo ? "reversión" : "corrida"; }

std::string twoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace kolt3::cli
