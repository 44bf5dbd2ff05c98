#include "cli/run_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <regex>

#include <fmt/core.h>

#include "base/dates.h"
#include "base/encoding.h"
#include "base/system_error.h"
#include "base/text.h"
#include "cli/console_report.h"
#include "cli/database_url.h"
#include "cli/errors.h"
#include "cli/flushing_runtime.h"
#include "cli/host_binding.h"
#include "cli/progress_line.h"
#include "cli/watched_data.h"
#include "cli/run_history_hook.h"
#include "host/console/console_runtime.h"
#include "host/host.h"
#include "host/run_abort.h"
#include "host/sqlite/database.h"
#include "host/sqlite/database_error.h"
#include "host/sqlite/sqlite_host.h"
#include "host/sqlite/trace_file.h"
#include "host/trace_sink.h"
#include "policy/kolt3.h"

namespace kolt3::cli {

namespace {

constexpr const char* kDestinations[] = {"Archivo", "MetaFile", "Disco", "Pantalla"};

std::optional<std::int32_t> optionDate(const std::string& option, const std::string& value) {
    if (value.empty()) return std::nullopt;  // the run's own check stops it
    const auto day = isoToDay(value);
    if (!day) throw usageError(option, "fecha no válida '" + value + "' (se espera AAAA-MM-DD)");
    return day;
}

std::string withSeparator(std::string path) {
    if (path.empty()) path = ".";
    if (path.back() != '/') path += '/';
    return path;
}

// The trace sink of a trace file that could not be opened: every append
// fails with the reason, so the run's own failure handling applies.
class UnwritableTrace final : public host::TraceSink {
public:
    explicit UnwritableTrace(std::string reason) : reason_(std::move(reason)) {}
    bool appendLine(std::string_view, std::string& error) override {
        error = reason_;
        return false;
    }

private:
    std::string reason_;
};

// Counts the lines that could not be written, so the command can say so.
class CountingTrace final : public host::TraceSink {
public:
    explicit CountingTrace(host::TraceSink& inner) : inner_(inner) {}
    bool appendLine(std::string_view line, std::string& error) override {
        if (inner_.appendLine(line, error)) return true;
        count(error);
        return false;
    }
    bool flush(std::string& error) override {
        if (inner_.flush(error)) return true;
        count(error);
        return false;
    }
    // The lines lost: those the sink counts, a whole block at a time, else
    // one a failed call.
    long failed() const { return std::max(failed_, inner_.linesLost()); }
    const std::string& firstError() const { return firstError_; }

private:
    void count(const std::string& error) {
        if (failed_ == 0) firstError_ = error;
        ++failed_;
    }

    host::TraceSink& inner_;
    long failed_ = 0;
    std::string firstError_;
};

// The width of SYF:TMPFILE, which holds the name of the run's output file.
constexpr std::size_t kOutputNameLimit = 60;

// The name the run keeps in SYF:TMPFILE: the listing itself in web mode,
// the base of the output names of an interactive run.
std::string storedOutputName(const RunOptions& o, const std::string& pathbase) {
    if (o.web) return pathbase + "KOLT3" + o.user + ".txt";
    return o.tmpfile.empty() ? pathbase + "KOLT3" : o.tmpfile;
}

// Why no file can be made in the folder, or nothing when one can: a file is
// made there and removed again.
std::optional<std::string> cannotCreateIn(const std::string& folder) {
    std::string probe = withSeparator(folder) + ".kolt3-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return systemErrorText(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

std::string folderOf(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

// The files the run writes, checked before the database is opened: the
// folder of the listing, the trace (which is only appended to), and in an
// interactive run the folder of --tmpfile.
void checkOutputs(const RunOptions& o, const std::string& tracePath) {
    if (const auto reason = cannotCreateIn(o.pathbase)) throw outputFolderNotWritable("--pathbase", o.pathbase, *reason);
    if (!o.web && !o.tmpfile.empty()) {
        const std::string folder = folderOf(o.tmpfile);
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            throw usageError("--tmpfile", "la carpeta '" + folder + "' no existe");
        }
        if (const auto reason = cannotCreateIn(folder)) throw outputFolderNotWritable("--tmpfile", folder, *reason);
    }
    // An existing trace must open for appending (without blocking, so a pipe
    // with no reader is refused too); a new one needs a folder that takes
    // files. Nothing is created here.
    const int fd = ::open(tracePath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno != ENOENT) throw traceNotAppendable(tracePath, systemErrorText(errno));
    const std::string folder = folderOf(tracePath);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) throw traceNotAppendable(tracePath, "la carpeta no existe");
    if (const auto reason = cannotCreateIn(folder)) throw traceNotAppendable(tracePath, *reason);
}

// A database that cannot take the run's writes stops the run before it
// starts.
void checkWritable(const sqlite::SqliteHost& db) {
    const sqlite::WriteCheck check = sqlite::checkWritable(db.handle());
    if (check.result == sqlite::WriteCheck::Result::ReadOnly) throw databaseReadOnly(db.path(), check.reason);
    if (check.result == sqlite::WriteCheck::Result::Busy) {
        throw databaseError(db.path(), "otra conexión está escribiendo la base de datos (" + check.reason +
                                           "); no se calculó nada");
    }
}

void setGlobals(host::Globals& g, const RunOptions& o, const std::string& pathbase) {
    if (auto day = optionDate("--from", o.from)) {
        g.GLO_F_I = dayToPacked(*day);
        // The report's "Del :" shows the payroll year and month the period starts in.
        g.GLO_ANO = o.from.substr(0, 4);
        g.GLO_MES = o.from.substr(5, 2);
    }
    if (auto day = optionDate("--to", o.to)) g.GLO_F_F = dayToPacked(*day);
    g.SYF_ANO = !o.year.empty() ? o.year : (o.to.size() >= 4 ? o.to.substr(0, 4) : std::string());
    g.GLO_FILTRADO = utf8ToCp1252(o.filter);
    g.SYF_PROCESO_WEB = o.web ? "Prax.exe" : "kolt3";
    g.SYF_PATHBASE = utf8ToCp1252(pathbase);
    g.GLO_USUARIO = o.user;
    g.SYF_TMPFILE = utf8ToCp1252(o.tmpfile.empty() ? pathbase + "KOLT3" : o.tmpfile);
    g.SYF_CNFOPCION = std::string("kolt3 ") + KOLT3_VERSION;
    g.GLO_EMPRESA = utf8ToCp1252(o.company);
    g.GLO_TIPO_NOM = utf8ToCp1252(o.payrollType);
    g.GLO_CLASE_NOM = utf8ToCp1252(o.payrollClass);
    g.SYF_NCOPIAS = static_cast<std::int16_t>(o.copies);
    g.SYF_LANDSCAPE = o.landscape ? 1 : 0;
    g.SYF_SLCFONT = o.font.empty() ? 0 : 1;
    g.SYF_TYPEFACE = utf8ToCp1252(o.font);
    g.SYF_FONTSIZE = o.fontSize;
}

// What a run left, as the summary tells it.
struct RunResult {
    bool walked = false;  // the employee walk ran
    bool saved = true;    // the run's transaction was committed
    long written = 0;     // employee records written back
    long notUpdated = 0;  // employees with a write that failed
};

void report(const console::ConsoleRuntime& runtime, const ConsoleReport& reportEngine, const host::DatabaseHost& db,
            const std::string& tracePath, const RunResult& result) {
    reportOutputs(runtime, std::cout);
    long listed = -1;
    for (const auto& file : runtime.writtenFiles()) {
        if (file.kind == console::ConsoleRuntime::Kind::Listing) listed = file.lines - 1;  // the header line
    }
    if (runtime.previewShown()) listed = reportEngine.details();
    std::cout << "Traza: " << tracePath << '\n';
    if (!result.walked) return;
    std::cout << "Empleados seleccionados: " << db.empRowsFetched();
    if (listed >= 0) {
        std::cout << ", listados: " << listed
                  << ", no listados (pasados por alto o sin calcular): " << db.empRowsFetched() - listed;
    }
    if (!result.saved) {
        std::cout << ", actualizados: 0 (no se guardó nada de la corrida)\n";
        return;
    }
    std::cout << ", actualizados: " << result.written << " (con cambios: " << db.empRowsUpdated() << ")";
    if (result.notUpdated > 0) std::cout << ", no actualizados por error de escritura: " << result.notUpdated;
    std::cout << '\n';
}

// A run the database stopped: a log line in the trace that says why.
void logStop(host::TraceSink& trace, const std::string& message) {
    const std::string line = "Corrida detenida por la base de datos: " + message + "; no se guardó ningún cambio";
    std::string error;
    trace.appendLine(utf8ToCp1252(line), error);
    trace.flush(error);
}

// The exit code of a run that went through: that of its work not saved
// (4) when there is some, 1 when it stopped in its validation (it selected
// nobody).
int exitCodeOf(bool walked, const std::vector<WorkNotSaved>& problems) {
    if (!problems.empty()) return problems.back().exitCode();
    return walked ? int(kCompleted) : int(kStoppedByValidation);
}

}  // namespace

void checkRunOptions(const RunOptions& o) {
    const auto from = optionDate("--from", o.from);
    const auto to = optionDate("--to", o.to);
    if (from && to && *from > *to) throw usageError("--from", "la fecha inicial es posterior a --to");
    if (!o.year.empty() && !std::regex_match(o.year, std::regex("[0-9]{4}"))) {
        throw usageError("--year", "se espera un año de cuatro cifras");
    }
    if (o.conceptCode.empty()) throw usageError("--concept", "falta el concepto de la política");
    static const std::regex plainCode("[A-Za-z0-9._-]{1,20}");
    if (!std::regex_match(o.user, plainCode) || o.user == "." || o.user == "..") {
        throw usageError("--user", "'" + o.user +
                                       "' no es un código simple (letras, cifras, - _ ., hasta 20)");
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(o.pathbase, ec)) {
        throw usageError("--pathbase", "'" + o.pathbase + "' no es una carpeta existente");
    }
    for (const auto& [option, value] : {std::pair{"--pathbase", o.pathbase}, {"--tmpfile", o.tmpfile}}) {
        if (!fitsCp1252(value)) throw usageError(option, "la ruta tiene caracteres que el sistema no admite");
    }
    if (o.destination) {
        bool known = false;
        for (const char* d : kDestinations) known = known || sameTextNoCase(*o.destination, d);
        if (!known) {
            throw usageError("--destination", "destino desconocido '" + *o.destination +
                                                  "' (Archivo, MetaFile, Disco o Pantalla)");
        }
    }
    if (o.copies < 1 || o.copies > 999) throw usageError("--copies", "entre 1 y 999");
    // Cut to its field, a longer name would lose its end, the extension too.
    const std::string name = storedOutputName(o, withSeparator(o.pathbase));
    if (const std::size_t length = utf8ToCp1252(name).size(); length > kOutputNameLimit) {
        throw outputNameTooLong(o.web || o.tmpfile.empty() ? "--pathbase" : "--tmpfile", kOutputNameLimit, name,
                                length);
    }
}

int runCommand(const RunOptions& o) {
    checkRunOptions(o);
    const std::string pathbase = withSeparator(o.pathbase);
    const std::string tracePath = o.trace.empty() ? pathbase + "KOLT3" + o.user + ".trace" : o.trace;
    checkOutputs(o, tracePath);

    std::unique_ptr<host::DatabaseHost> db;
    try {
        db = openRunHost(o.db);
        db->loadConcept(o.conceptCode);
        db->loadSystemValues();
    } catch (const sqlite::DatabaseError& e) {
        throw databaseError(e);
    }
    for (const std::string& note : db->notes()) std::cout << "Base de datos: " << note << '\n';
    // The write check is the SQLite file's; a server refuses a write when
    // it is made.
    if (auto* file = dynamic_cast<sqlite::SqliteHost*>(db.get())) checkWritable(*file);

    std::string openError;
    std::unique_ptr<sqlite::TraceFile> traceFile = sqlite::TraceFile::open(tracePath, openError);
    UnwritableTrace unwritable(openError);
    CountingTrace trace(traceFile ? static_cast<host::TraceSink&>(*traceFile) : unwritable);
    db->setTraceSink(&trace);

    const console::ConsoleSettings settings = consoleSettings(o.destination, o.interactive);
    console::ConsoleRuntime runtime(*db, settings);
    ConsoleReport reportEngine(runtime);  // the printed report of an interactive run
    runtime.setReportEngine(&reportEngine);
    setGlobals(db->globals(), o, pathbase);

    FlushingRuntime flushing(runtime, trace);
    // An interactive run on a terminal shows the console's own status line
    // there instead.
    ProgressLine progress(STDERR_FILENO, !o.quiet && (o.web || !settings.terminal));
    long fetched = 0;
    // [run history] The policy sees the host through the history's recorder.
    const std::unique_ptr<host::RunHistoryStore> runs = runHistoryOf(*db);
    RunHistoryHook history(*db, *runs, flushing, tracePath, [&] {
        return traceFile ? host::TracePosition{traceFile->lines(), traceFile->bytes()} : host::TracePosition{};
    });
    WatchedData data(history.data(), [&](const host::EmpRecord& e) {
        if (!progress.shown()) return;  // no name to build for a line nobody sees
        const std::string shown = cp1252ToUtf8(std::string(rtrim(e.EMPLEADO.str())) + " " +
                                               std::string(rtrim(e.APELLIDOS.str())) + " " +
                                               std::string(rtrim(e.NOMBRES.str())));
        progress.employee(fetched++, static_cast<long>(db->empRowsSelected()), shown);
    });
    host::Host host{history.runtime(), data, *db, runtime};
    std::string closeError;
    bool traceClosed = true;
    // The work of the run that was not saved or written, as the command
    // reports it; saved: the run's transaction was committed.
    const auto workNotSaved = [&](bool saved) {
        std::vector<WorkNotSaved> problems;
        if (data.employeesNotUpdated() > 0 && saved) {
            problems.push_back(employeesNotUpdated(data.employeesNotUpdated(), cp1252ToUtf8(data.firstNotUpdated()),
                                                   cp1252ToUtf8(data.firstWriteError())));
        }
        for (const std::string& failure : runtime.failures()) problems.push_back(fileNotWritten(failure));
        if (trace.failed() > 0) problems.push_back(traceLinesLost(trace.failed(), tracePath, trace.firstError()));
        if (!traceClosed) problems.push_back(traceIncomplete(tracePath, closeError));
        return problems;
    };
    // Why the database stopped the run, as the trace's last line. The trace
    // is closed before the run records itself: a stop after that (its record
    // refused, a lost connection, a lock) opens the file again for the line.
    bool traceDone = false;
    const auto logStopped = [&](const std::string& message) {
        if (!traceDone) return logStop(trace, message);
        std::string error;
        if (auto again = sqlite::TraceFile::open(tracePath, error)) logStop(*again, message);
    };
    // Leaving by an exception, the progress line is cleared as it goes out
    // of scope, before the error is reported.
    try {
        db->beginRun();
        {
            HostBinding bound(host);
            KOLT3();
        }
        // [run history] The trace is closed first, so the exit code is known
        // when the run records itself in its own transaction (the record
        // counts on the commit going through).
        traceClosed = !traceFile || traceFile->close(closeError);
        traceDone = traceFile != nullptr;
        if (!runtime.dialogCancelled())
            history.record(exitCodeOf(db->empSelections() > 0, workNotSaved(true)));
    } catch (const console::ProgramHalt& e) {
        db->rollbackRun();
        throw runHalted(e.what());
    } catch (const sqlite::DatabaseError& e) {
        logStopped(e.what());
        db->rollbackRun();
        throw runAbandoned(e);
    } catch (const host::RunAbort& e) {
        logStopped(e.what());
        db->rollbackRun();
        throw runAbandoned(e);
    }
    progress.clear();
    RunResult result;
    std::optional<WorkNotSaved> commitFailed;
    try {
        db->commitRun();
    } catch (const std::runtime_error& e) {  // a refused commit, a connection lost at the commit
        result.saved = false;
        commitFailed = runNotSaved(db->name(), e.what());
        try {
            db->rollbackRun();
        } catch (const sqlite::DatabaseError&) {
            // Closing the connection rolls back what is left.
        }
    }
    if (runtime.dialogCancelled()) {
        std::cout << "Selección de dispositivo cancelada: no se calculó nada.\n";
        return kCompleted;
    }
    result.walked = db->empSelections() > 0;
    result.written = data.employeesWritten();
    result.notUpdated = data.employeesNotUpdated();
    report(runtime, reportEngine, *db, tracePath, result);
    if (result.saved)
        std::cout << "Historial: corrida " << history.recordedId() << '\n';  // [run history]
    if (!result.walked) reportError(stoppedByValidation(tracePath));
    std::vector<WorkNotSaved> problems = workNotSaved(result.saved);
    if (commitFailed) problems.insert(problems.begin(), *commitFailed);
    for (const WorkNotSaved& problem : problems) reportError(problem);
    return exitCodeOf(result.walked, problems);
}

}  // namespace kolt3::cli
