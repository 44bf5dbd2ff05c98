/*
 * Lets the history commands stop early with a message for the user instead of checking results
 * themselves: the require functions and parseRunId return only on success and throw otherwise. Two
 * of the messages say that nothing was changed, so a command must make these checks before it
 * writes to the database.
 */
#include "cli/history_common.h"

#include <regex>

#include "cli/errors.h"

namespace kolt3::cli {

void requireHistory(HistoryStore& db) {
    if (!db.runs().hasHistory()) {
        throw databaseError(db.name(),
                            "la base de datos no tiene historial de corridas (las tablas "
                            "KOLT3_RUN y KOLT3_RUN_EMPLOYEE se crean con la primera corrida "
                            "de esta versión); no se cambió nada");
    }
}

std::int64_t parseRunId(const std::string& option, const std::string& text) {
    // At most 18 digits, so stoll cannot overflow: the largest 64-bit value has 19. Leading zeros
    // pass, so 007 is run 7, while 0 and 000 are refused by the second test.
    static const std::regex whole("[0-9]{1,18}");
    if (!std::regex_match(text, whole) || std::stoll(text) == 0) {
        throw usageError(option,
                         "'" + text + "' no es el número de una corrida (kolt3 history las lista)");
    }
    return std::stoll(text);
}

host::RunSummary requireRun(HistoryStore& db, std::int64_t id) {
    auto run = db.runs().findRun(id);
    if (!run) {
        throw UsageError("la corrida " + std::to_string(id) + " no existe en el historial de " +
                         db.name() + " (kolt3 history las lista); no se cambió nada");
    }
    return *run;
}

const char* outcomeText(host::RowOutcome outcome) {
    switch (outcome) {
        case host::RowOutcome::PassedOver: return "pasado por alto";
        case host::RowOutcome::NotCalculated: return "no calculado";
        case host::RowOutcome::Listed: return "listado sin actualizar";
        case host::RowOutcome::Updated: return "actualizado";
        case host::RowOutcome::Restored: return "restaurado";
        case host::RowOutcome::LeftAlone: return "no restaurado";
    }
    return "";
}

const char* kindText(host::RunKind kind) {
    return kind == host::RunKind::Undo ? "reversión" : "corrida";
}

}  // namespace kolt3::cli
