/*
 * Finds the wanted run, or the latest one, and writes its page to a file. The run's summary is
 * read up front, while its rows and their series are left to two callbacks that query the store as
 * the page is being written, so the store has to stay open until writePage returns. For the same
 * reason database errors are caught twice: around the first queries and around the writing.
 */
#include "cli/view_command.h"

#include <iostream>

#include "base/atomic_file.h"
#include "base/system_error.h"
#include "cli/errors.h"
#include "cli/history_common.h"
#include "cli/output_clash.h"
#include "cli/run_history_hook.h"
#include "cli/view_page.h"
#include "cli/view_page_trace.h"
#include "host/data_source_error.h"
#include "host/history/run_history.h"
#include "host/run_abort.h"

namespace kolt3::cli {

namespace {

constexpr std::size_t kRowsAtOnce = 1024;

// Written under a temporary name in the same folder, piece by piece as
// it is made, and renamed when complete, so a page is never left
// half-written under its name.
void writePage(const std::string& path, const RunPage& page, const PageTrace& trace) {
    AtomicFile file;
    std::string error = file.open(path);
    // After a failed open nothing is generated, and the one check below reports failures of both
    // open and commit.
    if (error.empty()) {
        writeRunPage(page, trace, [&file](std::string_view bytes) { file.write(bytes); });
        error = file.commit();
    }
    if (!error.empty())
        throw WorkNotSaved("no se pudo escribir " + path + ": " +
                           systemErrorText(file.errorNumber()));
}

}  // namespace

int viewCommand(const ViewOptions& o) {
    std::optional<std::int64_t> wanted;
    if (!o.run.empty()) wanted = parseRunId("--run", o.run);
    HistoryStore db = HistoryStore::open(o.db);
    RunPage page;
    try {
        requireHistory(db);
        if (!wanted) wanted = db.runs().latestRun();
        if (!wanted) throw UsageError("el historial de " + db.name() + " no tiene corridas");
        page.run = requireRun(db, *wanted);
    } catch (const host::DataSourceError& e) {
        throw databaseError(e);
    } catch (const host::RunAbort& e) {
        throw databaseError(e);
    }
    const host::RunSettings& s = page.run.settings;
    // A trace that cannot be had does not stop the command: the page is written without it and the
    // reason is told at the end.
    const PageTrace trace =
        page.run.kind == host::RunKind::Undo
            ? PageTrace::missing("una reversión no escribe traza")
            : PageTrace::open(s.traceFile, s.traceStart, s.traceEnd, s.traceDigest);
    page.generated = localTimestamp();
    // The page reads the run's rows as it writes them, a block at a time.
    host::RunHistoryStore& runs = db.runs();
    // Copied into the callbacks by value; the store is captured by reference and so must outlive
    // the page.
    const std::int64_t runId = page.run.id;
    page.rowsAfter = [&runs, runId](long after) {
        return runs.runEmployeesAfter(runId, after, kRowsAtOnce);
    };
    // The block must not be empty, as its first and last rows give the range: rows 5 to 9 ask for
    // the series with 4 and 9.
    page.seriesOf = [&runs, runId](const std::vector<host::EmployeeRow>& block) {
        return runs.runSeries(runId, block.front().seq - 1, block.back().seq);
    };
    const std::string out =
        o.out.empty() ? "kolt3-corrida-" + std::to_string(page.run.id) + ".html" : o.out;
    // Comes before writePage, which is the first step to open the output path.
    checkViewOutputIdentity(out, o.db, s.traceFile, s.listingFile);
    try {
        writePage(out, page, trace);
    } catch (const host::DataSourceError& e) {
        throw databaseError(e);
    } catch (const host::RunAbort& e) {
        throw databaseError(e);
    }
    std::cout << "Página de la corrida " << page.run.id << ": " << out << '\n';
    if (!trace.available()) std::cout << "Traza no disponible: " << trace.why() << '\n';
    return kCompleted;
}

}  // namespace kolt3::cli
