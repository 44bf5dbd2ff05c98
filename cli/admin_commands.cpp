/*
 * Creates an empty or demo database and lists, reads or sets the parameters stored for a concept.
 * Each command opens its own backend, which is released on return, and gives back kCompleted;
 * failures leave as exceptions built by usageError or databaseError. The parameter commands go
 * through requireConcept before they touch a value. The policy catalog decides how a value is
 * shown, whether it is treated as a date, and which stored names count as read by the policy.
 */
#include "cli/admin_commands.h"

#include <iostream>

#include <fmt/core.h>

#include "base/dates.h"
#include "base/number_text.h"
#include "base/text.h"
#include "cli/database_url.h"
#include "cli/demo/company.h"
#include "cli/demo/demo_rows.h"
#include "cli/demo/writer.h"
#include "cli/errors.h"
#include "host/backend.h"
#include "policy/parameter_catalog.h"

namespace kolt3::cli {

namespace {

// A new or empty database, for init and demo.
std::unique_ptr<host::Backend> openEmpty(const std::string& db) {
    std::unique_ptr<host::Backend> backend = openBackend(db);
    try {
        backend->openEmpty();
    } catch (const host::DatabaseNotEmpty& e) {
        // A database that already has content is a wrong argument, so it becomes a usage error;
        // other data source failures become database errors.
        throw usageError(backend->name(), e.what());
    } catch (const host::DataSourceError& e) {
        throw databaseError(e);
    }
    return backend;
}

// The parameters of an existing database with the schema.
host::ParameterStore& openParams(host::Backend& db) {
    try {
        return db.params();
    } catch (const host::DataSourceError& e) {
        throw databaseError(e);
    }
}

// Goes through openParams, so a database whose parameters cannot be opened is reported before the
// concept is looked up.
void requireConcept(host::Backend& db, const std::string& conceptCode) {
    if (!openParams(db).conceptExists(conceptCode)) {
        throw databaseError(db.name(), "el concepto " + conceptCode + " no existe en CPT");
    }
}

// A date parameter shown with its calendar date.
std::string shown(const ParameterInfo* info, const std::string& value) {
    // A null info means the name is not in the catalog. Such a value, a non-date one or text that
    // is not a number is shown exactly as stored.
    if (info == nullptr || info->kind != ParamKind::Date || !isNumberText(value)) return value;
    const std::int32_t day = textToWhole(value);
    // Zero and negative day numbers get no calendar date beside them.
    if (day <= 0) return value;
    return value + " (" + dayToIso(day) + ")";
}

std::string undefinedText(const ParameterInfo& p) {
    return fmt::format("sin definir (llega como '{}')", p.arrivesAs);
}

// What an undefined or unusable parameter does to every run, in the words
// a payroll user needs.
void warnings(const std::vector<std::pair<std::string, std::string>>& stored) {
    // Names match without regard to case and the first match wins. The optional keeps a parameter
    // stored as empty text apart from one never stored, so an empty RetDebugEmp brings no warning.
    auto value = [&](const char* name) -> std::optional<std::string> {
        for (const auto& [n, v] : stored)
            if (sameTextNoCase(n, name)) return v;
        return std::nullopt;
    };
    if (!value("RetDebugEmp")) {
        std::cout
            << "Aviso: RetDebugEmp sin definir llega como 'No', que no es vacío: cada corrida "
               "escribe sus líneas de traza del proceso.\n";
    }
    for (const char* divisor : {"RetVlrUVT", "RetSemDenB"}) {
        const auto v = value(divisor);
        // An unset divisor and one stored as zero have the same effect on a run; only the wording
        // differs, " sin definir vale 0" against " vale 0".
        if (!v || textToReal(*v) == 0.0) {
            std::cout << "Aviso: " << divisor << (v ? " vale 0" : " sin definir vale 0")
                      << ": todo empleado encuentra un divisor en cero y no se calcula.\n";
        }
    }
}

}  // namespace

std::string storedParameterValue(const std::string& name, const std::string& value) {
    const ParameterInfo* info = findParameter(name);
    // Empty text passes unchanged even for a date parameter, so a date can be stored as blank.
    if (info == nullptr || info->kind != ParamKind::Date || value.empty()) return value;
    // The ISO form is tried before the plain number; a value that is already a day number is
    // stored as typed.
    if (const auto day = isoToDay(value)) return std::to_string(*day);
    if (isNumberText(value)) return value;
    throw usageError(name, "se espera una fecha AAAA-MM-DD o un número de día, no '" + value + "'");
}

int initCommand(const std::string& file) {
    const std::unique_ptr<host::Backend> db = openEmpty(file);
    try {
        db->init();
    } catch (const host::DataSourceError& e) {
        throw databaseError(e);
    }
    std::cout << "Base de datos creada: " << db->name() << '\n';
    return kCompleted;
}

int demoCommand(const std::string& file, int employees) {
    // The count is checked before the database is opened, so a bad number creates or fills
    // nothing.
    if (employees < 1 || employees > demo::kMaxEmployees) {
        throw usageError("--employees", fmt::format("se espera un número de 1 a {}, no {}",
                                                    demo::kMaxEmployees, employees));
    }
    const std::unique_ptr<host::Backend> db = openEmpty(file);
    demo::DemoRows rows(employees);
    try {
        db->fill(rows);
    } catch (const host::DataSourceError& e) {
        throw databaseError(e);
    }
    std::cout << demo::summaryText(db->name(), rows.summary());
    return kCompleted;
}

int paramsList(const std::string& file, const std::string& conceptCode) {
    const std::unique_ptr<host::Backend> db = openBackend(file);
    requireConcept(*db, conceptCode);
    const auto stored = db->params().list(conceptCode);
    auto storedValue = [&](const char* name) -> std::optional<std::string> {
        for (const auto& [n, v] : stored)
            if (sameTextNoCase(n, name)) return v;
        return std::nullopt;
    };
    std::cout << "Parámetros que lee la política para el concepto " << conceptCode << ":\n";
    // The catalog sets the order here, so parameters that are not stored are listed too, with the
    // text they arrive as.
    for (const ParameterInfo& p : policyParameters()) {
        const auto v = storedValue(p.name);
        // Three cases stay distinct: stored with text, stored but empty "(vacío)", and not stored
        // at all.
        const std::string text =
            v ? (v->empty() ? std::string("(vacío)") : shown(&p, *v)) : undefinedText(p);
        std::cout << fmt::format("  {:<17} {:<30} {}\n", p.name, text, p.meaning);
    }
    bool header = false;
    for (const auto& [name, value] : stored) {
        // This second pass keeps only names outside the catalog; the others were printed above.
        // The heading waits for the first such name, so it is absent when there are none.
        if (findParameter(name) != nullptr) continue;
        if (!header) std::cout << "Otros parámetros guardados (la política no los lee):\n";
        header = true;
        std::cout << fmt::format("  {:<17} {}\n", name, value);
    }
    warnings(stored);
    return kCompleted;
}

int paramsGet(const std::string& file, const std::string& conceptCode, const std::string& name) {
    const std::unique_ptr<host::Backend> db = openBackend(file);
    requireConcept(*db, conceptCode);
    const ParameterInfo* info = findParameter(name);
    const auto value = db->params().get(conceptCode, name);
    if (value) {
        // Unlike the list, a parameter stored as empty text prints a blank line here.
        std::cout << shown(info, *value) << '\n';
    } else if (info != nullptr) {
        std::cout << undefinedText(*info) << '\n';
    } else {
        std::cout << "sin definir\n";
    }
    return kCompleted;
}

int paramsSet(const std::string& file, const std::string& conceptCode, const std::string& name,
              const std::string& value) {
    // The value is converted before the database is opened, so a malformed date is rejected with
    // nothing written.
    const std::string stored = storedParameterValue(name, value);
    const std::unique_ptr<host::Backend> db = openBackend(file);
    requireConcept(*db, conceptCode);
    try {
        db->params().set(conceptCode, name, stored);
    } catch (const host::DataSourceError& e) {
        throw databaseError(e);
    }
    // A name outside the catalog is still stored. The notice goes to the error stream, leaving
    // standard output with just the result line.
    if (findParameter(name) == nullptr) {
        std::cerr << "Aviso: la política no lee el parámetro " << name << '\n';
    }
    // Prints the converted text rather than what was typed, so an ISO date comes back as its day
    // number followed by the date in parentheses.
    std::cout << name << " = " << shown(findParameter(name), stored) << '\n';
    return kCompleted;
}

}  // namespace kolt3::cli
