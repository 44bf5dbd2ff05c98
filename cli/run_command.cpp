#include "cli/run_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <regex>

#include <fmt/core.h>

#include "base/dates.h"
#include "base/encoding.h"
#include "base/system_error.h"
#include "base/text.h"
#include "cli/database_url.h"
#include "cli/errors.h"
#include "cli/flushing_runtime.h"
#include "cli/host_binding.h"
#include "cli/output_clash.h"
#include "cli/run_history_hook.h"
#include "cli/run_progress.h"
#include "cli/watched_data.h"
#include "context/run_globals.h"
#include "host/backend.h"
#include "host/commit_unknown.h"
#include "host/console/console_report.h"
#include "host/console/console_runtime.h"
#include "host/data_source_error.h"
#include "host/engine/filter_check.h"
#include "host/engine/selection_spool.h"
#include "host/files/trace_file.h"
#include "host/host.h"
#include "host/run_abort.h"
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
    std::string appendLine(std::string_view) override { return reason_; }

private:
    std::string reason_;
};

// Counts the lines that could not be written, so the command can say so.
class CountingTrace final : public host::TraceSink {
public:
    explicit CountingTrace(host::TraceSink& inner) : inner_(inner) {}
    std::string appendLine(std::string_view line) override {
        std::string error = inner_.appendLine(line);
        if (!error.empty()) count(error);
        return error;
    }
    std::string flush() override {
        std::string error = inner_.flush();
        if (!error.empty()) count(error);
        return error;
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
constexpr std::size_t kOutputNameLimit = console::kOutputNameWidth;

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
    checkRunOutputIdentities(o, tracePath);
    if (const auto reason = cannotCreateIn(o.pathbase))
        throw outputFolderNotWritable("--pathbase", o.pathbase, *reason);
    if (!o.web && !o.tmpfile.empty()) {
        const std::string folder = folderOf(o.tmpfile);
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            throw usageError("--tmpfile", "la carpeta '" + folder + "' no existe");
        }
        if (const auto reason = cannotCreateIn(folder))
            throw outputFolderNotWritable("--tmpfile", folder, *reason);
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
    if (!std::filesystem::is_directory(folder, ec))
        throw traceNotAppendable(tracePath, "la carpeta no existe");
    if (const auto reason = cannotCreateIn(folder)) throw traceNotAppendable(tracePath, *reason);
}

// A database that cannot take the run's writes stops the run before it
// starts.
void checkWritable(host::Backend& db) {
    const host::WriteCheck check = db.checkWritable();
    if (check.result == host::WriteCheck::Result::ReadOnly)
        throw databaseReadOnly(db.name(), check.reason);
    if (check.result == host::WriteCheck::Result::Busy) {
        throw databaseError(db.name(), "otra conexión está escribiendo la base de datos (" +
                                           check.reason + "); no se calculó nada");
    }
}

void setGlobals(host::Globals& g, const RunOptions& o, const std::string& pathbase) {
    setRunGlobals(g, {o.web, optionDate("--from", o.from), optionDate("--to", o.to), o.year, o.user,
                      pathbase});
    g.GLO_FILTRADO = utf8ToCp1252(o.filter);
    // Disco prints into the named file: its default name is a PDF's.
    const bool disco = o.destination && *o.destination == "Disco";
    g.SYF_TMPFILE =
        utf8ToCp1252(o.tmpfile.empty() ? pathbase + (disco ? "KOLT3.pdf" : "KOLT3") : o.tmpfile);
    g.SYF_CNFOPCION = std::string("kolt3 ") + KOLT3_VERSION;
    g.GLO_EMPRESA = utf8ToCp1252(o.company);
    g.GLO_TIPO_NOM = utf8ToCp1252(o.payrollType);
    g.GLO_CLASE_NOM = utf8ToCp1252(o.payrollClass);
    g.SYF_NCOPIAS = static_cast<std::int16_t>(o.copies);
    g.SYF_LANDSCAPE = o.landscape ? 1 : 0;
    // A size alone applies to the report's own face.
    g.SYF_SLCFONT = o.font.empty() && o.fontSize <= 0 ? 0 : 1;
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

void report(const console::ConsoleRuntime& runtime, const console::ConsoleReport& reportEngine,
            const host::DatabaseHost& db, const std::string& tracePath, const RunResult& result) {
    reportOutputs(runtime, std::cout);
    long listed = -1;
    for (const auto& file : runtime.writtenFiles()) {
        if (file.kind == console::ConsoleRuntime::Kind::Listing)
            listed = file.lines - 1;  // the header line
    }
    if (runtime.previewShown()) listed = reportEngine.details();
    std::cout << "Traza: " << tracePath << '\n';
    if (!result.walked) return;
    std::cout << "Empleados seleccionados: " << db.empRowsFetched();
    if (listed >= 0) {
        std::cout << ", listados: " << listed << ", no listados (pasados por alto o sin calcular): "
                  << db.empRowsFetched() - listed;
    }
    if (!result.saved) {
        std::cout << ", actualizados: 0 (no se guardó nada de la corrida)\n";
        return;
    }
    std::cout << ", actualizados: " << result.written << " (con cambios: " << db.empRowsUpdated()
              << ")";
    if (result.notUpdated > 0)
        std::cout << ", no actualizados por error de escritura: " << result.notUpdated;
    std::cout << '\n';
}

// A run the database stopped: a log line in the trace that says why.
void logStop(host::TraceSink& trace, const std::string& message) {
    const std::string line =
        "Corrida detenida por la base de datos: " + message + "; no se guardó ningún cambio";
    // A line that cannot be written is counted by the sink.
    static_cast<void>(trace.appendLine(utf8ToCp1252(line)));
    static_cast<void>(trace.flush());
}

// Lines added to the trace (UTF-8), through the run's sink while it is
// open, else by opening the file again.
void appendToTrace(host::TraceSink& open, bool closed, const std::string& tracePath,
                   const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::unique_ptr<files::TraceFile> again;
    host::TraceSink* sink = &open;
    if (closed) {
        if (!files::TraceFile::open(tracePath, again).empty()) return;
        sink = again.get();
    }
    // A line that cannot be written is counted by the run's sink; the file
    // opened again has nobody left to tell.
    for (const std::string& line : lines) static_cast<void>(sink->appendLine(utf8ToCp1252(line)));
    static_cast<void>(sink->flush());
    if (again) static_cast<void>(again->close());
}

// The outputs of a run that saved nothing, removed before they took their
// names: what the trace and standard error say of them.
std::string withdrawnText(const std::vector<std::string>& names) {
    std::string text = "los archivos de la corrida no se publicaron (no se guardó la corrida; "
                       "quedan los anteriores):";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? " " : ", ") + names[i];
    return text;
}

// Standard streams closed when the command starts: a placeholder on
// /dev/null keeps each number, so that no file the run opens takes it and
// receives the summary or the messages. True when standard output was
// closed.
bool keepStandardSlots() {
    bool outputClosed = false;
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        outputClosed = outputClosed || stream == STDOUT_FILENO;
        const int fd = ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (fd >= 0 && fd != stream) {
            ::dup2(fd, stream);
            ::close(fd);
        }
    }
    return outputClosed;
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
    if (from && to && *from > *to)
        throw usageError("--from", "la fecha inicial es posterior a --to");
    if (!o.year.empty() && !std::regex_match(o.year, std::regex("[0-9]{4}"))) {
        throw usageError("--year", "se espera un año de cuatro cifras");
    }
    if (o.conceptCode.empty()) throw usageError("--concept", "falta el concepto de la política");
    static const std::regex plainCode("[A-Za-z0-9._-]{1,20}");
    if (!std::regex_match(o.user, plainCode) || o.user == "." || o.user == "..") {
        throw usageError("--user",
                         "'" + o.user +
                             "' no es un código simple (letras, cifras, - _ ., hasta 20)");
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(o.pathbase, ec)) {
        throw usageError("--pathbase", "'" + o.pathbase + "' no es una carpeta existente");
    }
    for (const auto& [option, value] :
         {std::pair{"--pathbase", o.pathbase}, {"--tmpfile", o.tmpfile}}) {
        if (!fitsCp1252(value))
            throw usageError(option, "la ruta tiene caracteres que el sistema no admite");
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
        throw outputNameTooLong(o.web || o.tmpfile.empty() ? "--pathbase" : "--tmpfile",
                                kOutputNameLimit, name, length);
    }
}

namespace {

// Why the run's validation stopped it, in the terms of the options: the
// period dates it was not given, the year it found no UVT value for. The
// policy checks the dates it was set and reads the UVT of SYF:ANO.
std::string whyValidationStopped(const RunOptions& o, host::DatabaseHost& db) {
    std::vector<std::string> reasons;
    if (o.from.empty()) reasons.push_back("falta la fecha inicial del periodo (--from AAAA-MM-DD)");
    if (o.to.empty()) reasons.push_back("falta la fecha final del periodo (--to AAAA-MM-DD)");
    const std::string year(rtrim(db.globals().SYF_ANO.str()));
    if (year.empty()) {
        reasons.push_back("falta el año de la corrida (--year, o el de --to)");
    } else {
        try {
            if (!(db.LEERESSO_P("UVT", year, 1, 0) > 0.0)) {
                reasons.push_back(
                    "el año " + year + " no tiene valor UVT (VALOR_LEGAL, clave UVT" +
                    (o.year.empty() ? "; el año es el de --to" : "; el año es el de --year") + ")");
            }
        } catch (const std::exception&) {
            // Unreadable now: the trace says what the run found.
        }
    }
    std::string text;
    for (const std::string& r : reasons) text += (text.empty() ? "" : "; ") + r;
    return text;
}

// A run that calculated nothing leaves no trace file it made and wrote
// nothing into.
void removeUnusedTrace(const std::string& tracePath, bool existedBefore) {
    if (existedBefore) return;
    std::error_code ec;
    if (std::filesystem::is_regular_file(tracePath, ec) &&
        std::filesystem::file_size(tracePath, ec) == 0 && !ec) {
        std::filesystem::remove(tracePath, ec);
    }
}

// One run of the command, phase by phase: check the outputs, open the
// database, bind the host, run the policy, record the run (in its own
// transaction), commit, publish the files, summarise. The record comes
// before the commit so that a saved run always has its history row.
class RunSession {
public:
    explicit RunSession(const RunOptions& o) : o_(o) {}
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // The exit code; a run that stops throws the command's error.
    int run() {
        checkOutputs();
        openDatabase();
        bindHost();
        // Leaving by an exception, the progress line is cleared as the
        // session goes, before the error is reported.
        try {
            runPolicy();
            record();
            // The last moment a stop request stops the run.
            runtime_->haltIfInterrupted();
            runtime_->commitStarting();
        } catch (const console::ProgramHalt& e) {
            db_->rollbackRun();
            withdraw();
            // Ended at the stop prompt that showed a failed selection.
            if (const auto& failure = db_->empSelectionFailure())
                throw selectionFailed(db_->name(), *failure, tracePath_);
            throw runHalted(e.what());
        } catch (const host::DataSourceError& e) {
            abandon(e.what());
            throw runAbandoned(e);
        } catch (const host::RunAbort& e) {
            abandon(e.what());
            throw runAbandoned(e);
        }
        progress_->clear();
        commit();
        publishFiles();
        return summarise();
    }

private:
    // ---- the phases ------------------------------------------------------

    // The options and the files the run writes, before anything opens.
    void checkOutputs() {
        checkRunOptions(o_);
        pathbase_ = withSeparator(o_.pathbase);
        tracePath_ = o_.trace.empty() ? pathbase_ + "KOLT3" + o_.user + ".trace" : o_.trace;
        if (const std::string problem = host::filterProblem(o_.filter); !problem.empty())
            throw usageError("--filter", problem + "; no se calculó nada");
        cli::checkOutputs(o_, tracePath_);
        if (const std::string problem = host::SelectionSpool::probe(); !problem.empty())
            throw spoolUnusable(problem);
    }

    void openDatabase() {
        try {
            db_ = &openRunHost(*backend_, &wait_);
            db_->loadConcept(o_.conceptCode);
            db_->loadSystemValues();
        } catch (const host::DataSourceError& e) {
            throw databaseError(e);
        }
        for (const std::string& note : db_->notes()) std::cout << "Base de datos: " << note << '\n';
        checkWritable(*backend_);
    }

    // The trace, the console runtime with its report engine, and the
    // wrappers the policy sees the host through.
    void bindHost() {
        std::error_code traceCheck;
        traceExisted_ = std::filesystem::exists(tracePath_, traceCheck);
        unwritable_.emplace(files::TraceFile::open(tracePath_, traceFile_));
        trace_.emplace(traceFile_ ? static_cast<host::TraceSink&>(*traceFile_) : *unwritable_);
        db_->setTraceSink(&*trace_);

        settings_ = consoleSettings(o_.destination, o_.interactive);
        runtime_.emplace(*db_, settings_);
        runtime_->setOutputNameCheck(
            [this](const std::string& destination, const std::string& name) {
                return dialogNameRefusal(o_, tracePath_, destination, name);
            });
        reportEngine_.emplace(*runtime_);  // the printed report of an interactive run
        reportEngine_->setPaper(o_.interactive.paper);
        runtime_->setReportEngine(&*reportEngine_);
        setGlobals(db_->globals(), o_, pathbase_);

        flushing_.emplace(*runtime_, *trace_);
        // An interactive run on a terminal shows the console's own status
        // line there instead.
        progress_.emplace(STDERR_FILENO, !o_.quiet && (o_.web || !settings_.terminal));
        // [run history] The policy sees the host through the history's recorder.
        runs_ = backend_->runHistory();
        history_.emplace(*db_, *runs_, *flushing_, tracePath_, [this] {
            return traceFile_ ? host::TracePosition{traceFile_->lines(), traceFile_->bytes()}
                              : host::TracePosition{};
        });
        history_->setWrittenDigest([this](std::int64_t start, std::int64_t end) {
            return traceFile_ ? traceFile_->digestOfSpan(tracePath_, end - start) : std::nullopt;
        });
        data_.emplace(history_->data(), [this](const host::EmpRecord& e) { employeeFetched(e); });
        host_.emplace(host::Host{history_->runtime(), *data_, *db_, *runtime_});
    }

    void runPolicy() {
        db_->beginRun();
        HostBinding bound(*host_);
        KOLT3();
    }

    // [run history] The trace is closed first, so the exit code is known
    // when the run records itself in its own transaction (the record counts
    // on the commit going through).
    void record() {
        db_->endWalk();
        if (traceFile_) closeError_ = traceFile_->close();
        traceClosed_ = closeError_.empty();
        traceDone_ = traceFile_ != nullptr;
        // It selected nobody: nothing to keep.
        if (const auto& failure = db_->empSelectionFailure()) {
            db_->rollbackRun();
            withdraw();
            throw selectionFailed(db_->name(), *failure, tracePath_);
        }
        if (!runtime_->dialogCancelled())
            history_->record(exitCodeOf(db_->empSelections() > 0, workNotSaved(true)));
    }

    void commit() {
        try {
            db_->commitRun();
        } catch (
            const host::CommitUnknown& e) {  // the reply lost, and whether the server saved it too
            // The files of a run that may not be saved never take their names.
            withdraw();
            throw commitOutcomeUnknown("la corrida", db_->name(), e.what());
        } catch (
            const std::runtime_error& e) {  // a refused commit, a connection lost at the commit
            result_.saved = false;
            commitFailed_ = runNotSaved(db_->name(), e.what());
            try {
                db_->rollbackRun();
            } catch (const host::DataSourceError&) {
                // Closing the connection rolls back what is left.
            }
        }
    }

    // The outputs take their names (and the printer its job) only now that
    // the run is saved; a run not saved leaves the earlier files.
    void publishFiles() {
        if (result_.saved) {
            appendToTrace(*trace_, traceDone_, tracePath_, runtime_->publishFiles());
        } else if (const std::vector<std::string> names = runtime_->withdrawFiles();
                   !names.empty()) {
            appendToTrace(*trace_, traceDone_, tracePath_, {" " + withdrawnText(names)});
            withdrawn_ = fileNotWritten(withdrawnText(names));
        }
        if (const int signal = runtime_->lateStop(); signal != 0) {
            std::cerr << "kolt3: la señal "
                      << (signal == SIGINT   ? "SIGINT"
                          : signal == SIGHUP ? "SIGHUP"
                                             : "SIGTERM")
                      << " llegó con la corrida ya guardándose; se terminó de guardar\n";
        }
    }

    int summarise() {
        if (runtime_->dialogCancelled()) {
            removeUnusedTrace(tracePath_, traceExisted_);
            std::cout << "Selección de dispositivo cancelada: no se calculó nada.\n";
            return kCompleted;
        }
        result_.walked = db_->empSelections() > 0;
        result_.written = data_->employeesWritten();
        result_.notUpdated = data_->employeesNotUpdated();
        report(*runtime_, *reportEngine_, *db_, tracePath_, result_);
        if (result_.saved)
            std::cout << "Historial: corrida " << history_->recordedId() << '\n';  // [run history]
        if (!result_.walked)
            reportError(stoppedByValidation(tracePath_, whyValidationStopped(o_, *db_)));
        std::vector<WorkNotSaved> problems = workNotSaved(result_.saved);
        if (withdrawn_) problems.insert(problems.begin(), *withdrawn_);
        if (commitFailed_) problems.insert(problems.begin(), *commitFailed_);
        for (const WorkNotSaved& problem : problems) reportError(problem);
        return exitCodeOf(result_.walked, problems);
    }

    // ---- along the way ---------------------------------------------------

    void employeeFetched(const host::EmpRecord& e) {
        runtime_->haltIfInterrupted();    // a stop request ends the run at the next employee
        if (!progress_->shown()) return;  // no name to build for a line nobody sees
        const std::string shown = cp1252ToUtf8(std::string(rtrim(e.EMPLEADO.str())) + " " +
                                               std::string(rtrim(e.APELLIDOS.str())) + " " +
                                               std::string(rtrim(e.NOMBRES.str())));
        progress_->employee(fetched_++, static_cast<long>(db_->empRowsSelected()), shown);
    }

    // The work of the run that was not saved or written, as the command
    // reports it; saved: the run's transaction was committed.
    std::vector<WorkNotSaved> workNotSaved(bool saved) const {
        std::vector<WorkNotSaved> problems;
        if (data_->employeesNotUpdated() > 0 && saved) {
            problems.push_back(employeesNotUpdated(data_->employeesNotUpdated(),
                                                   cp1252ToUtf8(data_->firstNotUpdated()),
                                                   cp1252ToUtf8(data_->firstWriteError())));
        }
        for (const std::string& failure : runtime_->failures())
            problems.push_back(fileNotWritten(failure));
        if (trace_->failed() > 0)
            problems.push_back(traceLinesLost(trace_->failed(), tracePath_, trace_->firstError()));
        if (!traceClosed_) problems.push_back(traceIncomplete(tracePath_, closeError_));
        return problems;
    }

    // A run abandoned takes its outputs with it: they never had their names.
    void withdraw() {
        progress_->clear();
        const std::vector<std::string> names = runtime_->withdrawFiles();
        if (names.empty()) return;
        appendToTrace(*trace_, traceDone_, tracePath_, {" " + withdrawnText(names)});
        std::cerr << "kolt3: " << withdrawnText(names) << '\n';
    }

    // A run the database stopped: its outputs withdrawn, why as the trace's
    // last line, and its writes rolled back. The trace is closed before the
    // run records itself: a stop after that (its record refused, a lost
    // connection, a lock) opens the file again for the line.
    void abandon(const std::string& message) {
        withdraw();
        if (!traceDone_) {
            logStop(*trace_, message);
        } else {
            std::unique_ptr<files::TraceFile> again;
            if (files::TraceFile::open(tracePath_, again).empty()) logStop(*again, message);
        }
        db_->rollbackRun();
    }

    const RunOptions& o_;
    std::string pathbase_;
    std::string tracePath_;
    host::WaitBudget wait_{o_.wait};  // for every lock the run waits for
    const std::unique_ptr<host::Backend> backend_ = openBackend(o_.db);
    host::DatabaseHost* db_ = nullptr;  // the backend's
    // Declared in the order they are made, so they go in the reverse order.
    std::unique_ptr<files::TraceFile> traceFile_;
    std::optional<UnwritableTrace> unwritable_;
    std::optional<CountingTrace> trace_;
    console::ConsoleSettings settings_;
    std::optional<console::ConsoleRuntime> runtime_;
    std::optional<console::ConsoleReport> reportEngine_;
    std::optional<FlushingRuntime> flushing_;
    std::optional<RunProgress> progress_;
    std::unique_ptr<host::RunHistoryStore> runs_;
    std::optional<RunHistoryHook> history_;
    std::optional<WatchedData> data_;
    std::optional<host::Host> host_;
    long fetched_ = 0;

    bool traceExisted_ = false;  // before the run opened it
    bool traceClosed_ = true;
    bool traceDone_ = false;  // the trace file was closed
    std::string closeError_;
    RunResult result_;
    std::optional<WorkNotSaved> commitFailed_;
    std::optional<WorkNotSaved> withdrawn_;
};

}  // namespace

// A reader that goes away (a closed pipe) must not end a saved run with a
// signal: SIGPIPE is ignored, and a summary that cannot be written is said
// on standard error; the exit code stays the run's.
int runCommand(const RunOptions& o) {
    ::signal(SIGPIPE, SIG_IGN);
    const bool closedOutput = keepStandardSlots();
    const int code = RunSession(o).run();
    errno = 0;
    std::cout.flush();
    if (closedOutput || !std::cout) {
        const int error = closedOutput ? EBADF : errno;
        std::cerr << "kolt3: no se pudo escribir el resumen de la corrida en la salida estándar"
                  << (error != 0 ? ": " + systemErrorText(error) : std::string()) << '\n';
    }
    return code;
}

}  // namespace kolt3::cli
