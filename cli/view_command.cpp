#include "cli/view_command.h"

#include <iostream>

#include "base/atomic_file.h"
#include "base/system_error.h"
#include "cli/errors.h"
#include "cli/history_common.h"
#include "cli/run_history_hook.h"
#include "cli/run_trace.h"
#include "cli/view_page.h"
#include "host/sqlite/database_error.h"
#include "host/sqlite/run_history.h"

namespace kolt3::cli {

namespace {

// Written under a temporary name in the same folder and renamed when
// complete, so a page is never left half-written under its name.
void writePage(const std::string& path, const std::string& html) {
    AtomicFile page;
    std::string error = page.open(path);
    if (error.empty()) {
        page.write(html);
        error = page.commit();
    }
    if (!error.empty()) throw WorkNotSaved("no se pudo escribir " + path + ": " + systemErrorText(page.errorNumber()));
}

}  // namespace

int viewCommand(const ViewOptions& o) {
    std::optional<std::int64_t> wanted;
    if (!o.run.empty()) wanted = parseRunId("--run", o.run);
    sqlite::Database db = openHistoryDatabase(o.db);
    RunPage page;
    try {
        requireHistory(db);
        if (!wanted) wanted = sqlite::latestRun(db.get());
        if (!wanted) throw UsageError("el historial de " + o.db + " no tiene corridas");
        page.run = requireRun(db, *wanted);
        page.employees = sqlite::runEmployees(db.get(), page.run.id);
        page.series = sqlite::runSeries(db.get(), page.run.id);
    } catch (const sqlite::DatabaseError& e) {
        throw databaseError(e);
    }
    const sqlite::RunSettings& s = page.run.settings;
    if (page.run.kind == sqlite::RunKind::Undo) {
        page.trace.why = "una reversión no escribe traza";
    } else {
        page.trace = readRunTrace(s.traceFile, s.traceStart, s.traceEnd, s.traceDigest);
    }
    page.generated = localTimestamp();
    const std::string out = o.out.empty() ? "kolt3-corrida-" + std::to_string(page.run.id) + ".html" : o.out;
    writePage(out, buildRunPage(page));
    std::cout << "Página de la corrida " << page.run.id << ": " << out << '\n';
    if (!page.trace.available) std::cout << "Traza no disponible: " << page.trace.why << '\n';
    return kCompleted;
}

}  // namespace kolt3::cli
