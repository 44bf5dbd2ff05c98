// Errors of the command, each with its exit code; main reports them in one
// place. Every error is made by a named factory, so the same fault always
// reads the same. A programmer's mistake (any other exception) is not one
// of them: main reports it as an internal error with its own exit code.
#pragma once

#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>

namespace kolt3::cli {

enum ExitCode : int {
    kCompleted = 0,
    kStoppedByValidation = 1,
    kUsage = 2,
    kDatabase = 3,
    kOutput = 4,
    kOutcomeUnknown = 5,  // the database's reply to the commit was lost: saved or not, unknown
    kInternal = 70,       // a fault of the command itself, whatever the input
};

class CommandError : public std::runtime_error {
public:
    int exitCode() const { return exitCode_; }

protected:
    CommandError(int exitCode, const std::string& message)
        : std::runtime_error(message), exitCode_(exitCode) {}

private:
    int exitCode_;
};

// A user's mistake on the command line, found before anything changed.
class UsageError final : public CommandError {
public:
    explicit UsageError(const std::string& message) : CommandError(kUsage, message) {}
};

// A database that cannot be used as it is.
class DatabaseUnusable final : public CommandError {
public:
    explicit DatabaseUnusable(const std::string& message) : CommandError(kDatabase, message) {}
};

// A run stopped by its own checks; nothing of it was saved.
class RunStopped final : public CommandError {
public:
    explicit RunStopped(const std::string& message) : CommandError(kStoppedByValidation, message) {}
};

// Work of a run that was not saved or not written: records, files, the
// trace.
class WorkNotSaved final : public CommandError {
public:
    explicit WorkNotSaved(const std::string& message) : CommandError(kOutput, message) {}
};

// A commit whose reply was lost and whose outcome could not be learnt.
class OutcomeUnknown final : public CommandError {
public:
    explicit OutcomeUnknown(const std::string& message) : CommandError(kOutcomeUnknown, message) {}
};

// How every error of the command reaches the user.
inline void reportError(const CommandError& e) { std::cerr << "kolt3: " << e.what() << '\n'; }

// Runs the command's body and returns its exit code: a CommandError is
// reported with its own, anything else is an internal error.
inline int runReportingErrors(const std::function<int()>& body) noexcept {
    try {
        return body();
    } catch (const CommandError& e) {
        reportError(e);
        return e.exitCode();
    } catch (const std::exception& e) {
        std::cerr << "kolt3: error interno: " << e.what() << " (informe este fallo)\n";
        return kInternal;
    } catch (...) {
        std::cerr << "kolt3: error interno (informe este fallo)\n";
        return kInternal;
    }
}

// ---- usage (2) ------------------------------------------------------------

inline UsageError usageError(const std::string& option, const std::string& problem) {
    return UsageError(option + ": " + problem);
}

inline UsageError outputFolderNotWritable(const std::string& option, const std::string& folder,
                                          const std::string& reason) {
    return usageError(option, "no se pueden crear archivos en la carpeta '" + folder + "' (" +
                                  reason + "); no se calculó nada");
}

inline UsageError traceNotAppendable(const std::string& path, const std::string& reason) {
    return usageError("--trace", "no se puede abrir '" + path + "' para agregar (" + reason +
                                     "); no se calculó nada");
}

// The name is the longest the run would make; its length counts characters
// as the field stores them.
inline UsageError outputNameTooLong(const std::string& option, std::size_t limit,
                                    const std::string& name, std::size_t length) {
    return usageError(option, "el nombre de salida '" + name + "' tiene " + std::to_string(length) +
                                  " caracteres y el campo del nombre admite " +
                                  std::to_string(limit) +
                                  "; use una ruta más corta; no se calculó nada");
}

// ---- database (3) ---------------------------------------------------------

inline DatabaseUnusable databaseError(const std::string& file, const std::string& problem) {
    return DatabaseUnusable(file + ": " + problem);
}

// The database layer's own message, which names the file.
inline DatabaseUnusable databaseError(const std::exception& cause) {
    return DatabaseUnusable(cause.what());
}

inline DatabaseUnusable databaseReadOnly(const std::string& file, const std::string& reason) {
    return databaseError(file, "la base de datos es de solo lectura (" + reason +
                                   "); no se calculó nada");
}

inline DatabaseUnusable runAbandoned(const std::exception& cause) {
    return DatabaseUnusable(std::string(cause.what()) + "; no se guardó ningún cambio");
}

// The employee selection of a run failed (the database refused it, or its
// spool could not be written): the run selected nobody because of it.
inline DatabaseUnusable selectionFailed(const std::string& db, const std::string& reason,
                                        const std::string& tracePath) {
    return databaseError(db, "la selección de empleados falló: " + reason +
                                 "; no se calculó nada (vea la traza " + tracePath + ")");
}

// The folder of the selection's spool takes no file (its message names it).
inline DatabaseUnusable spoolUnusable(const std::string& reason) {
    return DatabaseUnusable(reason + "; no se calculó nada");
}

// ---- a run stopped (1) ----------------------------------------------------

inline RunStopped runHalted(const std::string& reason) {
    return RunStopped(reason + "; no se guardó ningún cambio");
}

// why: what the validation found missing, in the terms of the options;
// empty when the command could not tell.
inline RunStopped stoppedByValidation(const std::string& tracePath, const std::string& why = "") {
    return RunStopped("la corrida se detuvo en su validación" +
                      (why.empty() ? " (fechas o valor UVT)" : ": " + why) + "; vea la traza " +
                      tracePath);
}

// ---- work not saved (4) ---------------------------------------------------

// The console runtime's own message, which names the file.
inline WorkNotSaved fileNotWritten(const std::string& failure) { return WorkNotSaved(failure); }

inline WorkNotSaved traceLinesLost(long count, const std::string& tracePath,
                                   const std::string& firstError) {
    return WorkNotSaved("no se pudieron escribir " + std::to_string(count) +
                        " líneas de la traza " + tracePath + ": " + firstError);
}

inline WorkNotSaved traceIncomplete(const std::string& tracePath, const std::string& reason) {
    return WorkNotSaved("la traza " + tracePath + " no se completó: " + reason);
}

inline WorkNotSaved employeesNotUpdated(long count, const std::string& firstEmployee,
                                        const std::string& reason) {
    return WorkNotSaved(
        std::to_string(count) +
        (count == 1 ? " empleado no se actualizó" : " empleados no se actualizaron") +
        " por un error de escritura; el primero, " + firstEmployee + ": " + reason);
}

inline WorkNotSaved runNotSaved(const std::string& file, const std::string& reason) {
    return WorkNotSaved(file + ": no se guardó nada de la corrida (" + reason +
                        "); los registros quedan como estaban");
}

// ---- outcome unknown (5) -----------------------------------------------------

// what: "la corrida" or "la reversión"; db as given to --db.
inline OutcomeUnknown commitOutcomeUnknown(const std::string& what, const std::string& db,
                                           const std::string& reason) {
    return OutcomeUnknown(
        reason + "; no se sabe si " + what + " se guardó: consulte 'kolt3 history --db " + db +
        "' cuando el servidor responda (si aparece allí, se guardó; si no, no se guardó nada)");
}

}  // namespace kolt3::cli
