#include "cli/undo_command.h"

#include <iostream>

#include "base/number_text.h"
#include "cli/errors.h"
#include "cli/history_common.h"
#include "cli/run_history_hook.h"
#include "host/commit_unknown.h"
#include "host/data_source_error.h"
#include "host/history/run_history.h"
#include "host/run_abort.h"

namespace kolt3::cli {

namespace {

void listLeftAlone(const host::UndoResult& result, std::ostream& out) {
    for (const host::EmployeeRow& r : result.leftAlone) {
        out << "  " << r.code << "  " << r.name << ": " << r.reason << '\n';
    }
}

}  // namespace

int undoCommand(const UndoOptions& o) {
    const std::int64_t id = parseRunId("CORRIDA", o.run);
    HistoryStore db = HistoryStore::open(o.db);
    try {
        requireHistory(db);
        const host::RunSummary run = requireRun(db, id);
        if (run.kind == host::RunKind::Undo) {
            throw UsageError("la corrida " + o.run + " es la reversión de la corrida " +
                             std::to_string(run.undoes.value_or(0)) +
                             "; una reversión no se deshace (ejecute de nuevo la corrida); no "
                             "se cambió nada");
        }
        if (run.changed == 0) {
            throw UsageError("la corrida " + o.run +
                             " no cambió el procedimiento ni el porcentaje de ningún empleado; "
                             "no hay nada que deshacer");
        }
        host::RunSettings settings;
        settings.started = localTimestamp();
        settings.user = o.user;
        settings.mode = "reversion";
        settings.version = std::string("kolt3 ") + KOLT3_VERSION;
        settings.ended = localTimestamp();
        const host::UndoResult result = db.runs().undoRun(id, o.force, settings);
        if (!result.undoId) {
            std::cerr << "kolt3: no se restauró ningún empleado de la corrida " << id
                      << "; no se cambió nada:\n";
            listLeftAlone(result, std::cerr);
            return kUsage;
        }
        std::cout << "Reversión " << *result.undoId << " de la corrida " << id << ": restaurados "
                  << result.restored.size() << ", sin restaurar " << result.leftAlone.size()
                  << '\n';
        for (const host::EmployeeRow& r : result.restored) {
            std::cout << "  " << r.code << "  " << r.name << ": procedimiento " << r.procedureBefore
                      << " -> " << r.procedureAfter << ", porcentaje "
                      << twoDecimals(r.percentageBefore) << " -> " << twoDecimals(r.percentageAfter)
                      << (r.reason.empty() ? "" : " (" + r.reason + ")") << '\n';
        }
        if (!result.leftAlone.empty()) {
            std::cout << "Sin restaurar:\n";
            listLeftAlone(result, std::cout);
        }
    } catch (const host::CommitUnknown& e) {
        throw commitOutcomeUnknown("la reversión", db.name(), e.what());
    } catch (const host::DataSourceError& e) {
        throw DatabaseUnusable(std::string(e.what()) + "; no se cambió nada");
    } catch (const host::RunAbort& e) {
        throw DatabaseUnusable(std::string(e.what()) + "; no se cambió nada");
    }
    return kCompleted;
}

}  // namespace kolt3::cli
