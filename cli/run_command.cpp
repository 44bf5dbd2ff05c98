#include "cli/run_command.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <regex>

#include <fmt/core.h>

#include "base/dates.h"
#include "base/encoding.h"
#include "base/text.h"
#include "cli/console_report.h"
#include "cli/errors.h"
#include "cli/run_history_hook.h"
#include "host/console/console_runtime.h"
#include "host/host.h"
#include "host/sqlite/database_error.h"
#include "host/sqlite/sqlite_host.h"
#include "host/sqlite/trace_file.h"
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
class UnwritableTrace final : public sqlite::TraceSink {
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
class CountingTrace final : public sqlite::TraceSink {
public:
    explicit CountingTrace(sqlite::TraceSink& inner) : inner_(inner) {}
    bool appendLine(std::string_view line, std::string& error) override {
        if (inner_.appendLine(line, error)) return true;
        if (failed_ == 0) firstError_ = error;
        ++failed_;
        return false;
    }
    long failed() const { return failed_; }
    const std::string& firstError() const { return firstError_; }

private:
    sqlite::TraceSink& inner_;
    long failed_ = 0;
    std::string firstError_;
};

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

void report(const console::ConsoleRuntime& runtime, const sqlite::SqliteHost& db,
            const std::string& tracePath, bool walked) {
    reportOutputs(runtime, std::cout);
    long listed = -1;
    for (const auto& file : runtime.writtenFiles()) {
        if (file.kind == console::ConsoleRuntime::Kind::Listing) listed = file.lines - 1;  // the header line
    }
    if (runtime.previewShown()) listed = runtime.reportDetails();
    std::cout << "Traza: " << tracePath << '\n';
    if (!walked) return;
    std::cout << "Empleados seleccionados: " << db.empRowsFetched();
    if (listed >= 0) {
        std::cout << ", listados: " << listed
                  << ", no listados (pasados por alto o sin calcular): " << db.empRowsFetched() - listed;
    }
    std::cout << ", actualizados: " << db.empPuts() << " (con cambios: " << db.empRowsUpdated()
              << ")\n";
}

// The exit code of a run that went through: 4 when an output could not be
// written, 1 when it stopped in its validation (it selected nobody).
int exitCodeOf(bool walked, const console::ConsoleRuntime& runtime, bool traceFailed) {
    if (!runtime.failures().empty() || traceFailed) return kOutput;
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
}

int runCommand(const RunOptions& o) {
    checkRunOptions(o);
    const std::string pathbase = withSeparator(o.pathbase);
    const std::string tracePath = o.trace.empty() ? pathbase + "KOLT3" + o.user + ".trace" : o.trace;

    std::unique_ptr<sqlite::SqliteHost> db;
    try {
        db = sqlite::SqliteHost::open(o.db);
        db->loadConcept(o.conceptCode);
        db->loadSystemValues();
    } catch (const sqlite::DatabaseError& e) {
        throw CommandError(kDatabase, e.what());
    }

    std::string openError;
    std::unique_ptr<sqlite::TraceFile> traceFile = sqlite::TraceFile::open(tracePath, openError);
    UnwritableTrace unwritable(openError);
    CountingTrace trace(traceFile ? static_cast<sqlite::TraceSink&>(*traceFile) : unwritable);
    db->setTraceSink(&trace);

    console::ConsoleRuntime runtime(*db, consoleSettings(o.destination, o.interactive));
    ConsoleReport reportEngine(runtime);  // the printed report of an interactive run
    runtime.setReportEngine(&reportEngine);
    setGlobals(db->globals(), o, pathbase);

    // [run history] The policy sees the host through the history's recorder.
    RunHistoryHook history(*db, runtime, tracePath);
    host::Host host{history.runtime(), history.data(), *db, runtime};
    std::string closeError;
    bool traceClosed = true;
    try {
        db->beginRun();
        host::bindHost(&host);
        KOLT3();
        host::bindHost(nullptr);
        // [run history] The trace is closed first, so the exit code is known
        // when the run records itself in its own transaction.
        traceClosed = !traceFile || traceFile->close(closeError);
        if (!runtime.dialogCancelled()) {
            history.record(exitCodeOf(db->empSelections() > 0, runtime, trace.failed() > 0 || !traceClosed));
        }
        db->commitRun();
    } catch (const console::ProgramHalt& e) {
        host::bindHost(nullptr);
        db->rollbackRun();
        std::cerr << "kolt3: " << e.what() << "; no se guardó ningún cambio\n";
        return kStoppedByValidation;
    } catch (const sqlite::DatabaseError& e) {
        host::bindHost(nullptr);
        db->rollbackRun();
        throw CommandError(kDatabase, std::string(e.what()) + "; no se guardó ningún cambio");
    }
    if (runtime.dialogCancelled()) {
        std::cout << "Selección de dispositivo cancelada: no se calculó nada.\n";
        return kCompleted;
    }
    const bool walked = db->empSelections() > 0;
    report(runtime, *db, tracePath, walked);
    std::cout << "Historial: corrida " << history.recordedId() << '\n';  // [run history]
    const int code = exitCodeOf(walked, runtime, trace.failed() > 0 || !traceClosed);
    if (!walked) {
        std::cerr << "kolt3: la corrida se detuvo en su validación (fechas o valor UVT); vea la traza "
                  << tracePath << '\n';
    }
    for (const std::string& failure : runtime.failures()) {
        std::cerr << "kolt3: " << failure << '\n';
    }
    if (trace.failed() > 0) {
        std::cerr << "kolt3: no se pudieron escribir " << trace.failed() << " líneas de la traza "
                  << tracePath << ": " << trace.firstError() << '\n';
    }
    if (!traceClosed) {
        std::cerr << "kolt3: la traza " << tracePath << " no se completó: " << closeError << '\n';
    }
    return code;
}

}  // namespace kolt3::cli
