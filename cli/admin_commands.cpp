#include "cli/admin_commands.h"

#include <iostream>

#include <fmt/core.h>

#include "base/dates.h"
#include "base/number_text.h"
#include "base/text.h"
#include "cli/database_url.h"
#include "cli/demo/company.h"
#include "cli/demo/writer.h"
#include "cli/errors.h"
#include "host/sqlite/admin.h"
#include "host/sqlite/database.h"
#include "host/sqlite/database_error.h"
#include "host/sqlite/schema.h"
#include "policy/parameter_catalog.h"

namespace kolt3::cli {

namespace {

// A new or empty database with the schema, for init and demo.
sqlite::Database openEmpty(const std::string& file) {
    try {
        sqlite::Database db = sqlite::Database::open(file, sqlite::Database::Mode::CreateIfMissing);
        if (sqlite::hasData(db.get())) {
            throw usageError(file, "el archivo ya tiene datos; no se modificó");
        }
        sqlite::createSchema(db.get());
        return db;
    } catch (const sqlite::DatabaseError& e) {
        throw databaseError(e);
    }
}

void requireConcept(ParamStore& db, const std::string& conceptCode) {
    if (!db.conceptExists(conceptCode)) {
        throw databaseError(db.name(), "el concepto " + conceptCode + " no existe en CPT");
    }
}

// A date parameter shown with its calendar date.
std::string shown(const ParameterInfo* info, const std::string& value) {
    if (info == nullptr || info->kind != ParamKind::Date || !isNumberText(value)) return value;
    const std::int32_t day = textToWhole(value);
    if (day <= 0) return value;
    return value + " (" + dayToIso(day) + ")";
}

std::string undefinedText(const ParameterInfo& p) {
    return fmt::format("sin definir (llega como '{}')", p.arrivesAs);
}

// What an undefined or unusable parameter does to every run, in the words
// a payroll user needs.
void warnings(const std::vector<std::pair<std::string, std::string>>& stored) {
    auto value = [&](const char* name) -> std::optional<std::string> {
        for (const auto& [n, v] : stored)
            if (sameTextNoCase(n, name)) return v;
        return std::nullopt;
    };
    if (!value("RetDebugEmp")) {
        std::cout << "Aviso: RetDebugEmp sin definir llega como 'No', que no es vacío: cada corrida "
                     "escribe sus líneas de traza del proceso.\n";
    }
    for (const char* divisor : {"RetVlrUVT", "RetSemDenB"}) {
        const auto v = value(divisor);
        if (!v || textToReal(*v) == 0.0) {
            std::cout << "Aviso: " << divisor
                      << (v ? " vale 0" : " sin definir vale 0")
                      << ": todo empleado encuentra un divisor en cero y no se calcula.\n";
        }
    }
}

}  // namespace

std::string storedParameterValue(const std::string& name, const std::string& value) {
    const ParameterInfo* info = findParameter(name);
    if (info == nullptr || info->kind != ParamKind::Date || value.empty()) return value;
    if (const auto day = isoToDay(value)) return std::to_string(*day);
    if (isNumberText(value)) return value;
    throw usageError(name, "se espera una fecha AAAA-MM-DD o un número de día, no '" + value + "'");
}

int initCommand(const std::string& file) {
    if (isServerUrl(file)) return initServer(file);
    openEmpty(file);
    std::cout << "Base de datos creada: " << file << '\n';
    return kCompleted;
}

int demoCommand(const std::string& file, int employees) {
    if (employees < 1 || employees > demo::kMaxEmployees) {
        throw usageError("--employees", fmt::format("se espera un número de 1 a {}, no {}",
                                                    demo::kMaxEmployees, employees));
    }
    if (isServerUrl(file)) return demoServer(file, employees);
    sqlite::Database db = openEmpty(file);
    demo::DemoSummary summary;
    try {
        summary = demo::createDemoCompany(db.get(), employees);
    } catch (const std::runtime_error& e) {
        // The demo's writes report a refused statement so; anything else is
        // a fault of the command.
        throw databaseError(file, e.what());
    }
    std::cout << demo::summaryText(file, summary);
    return kCompleted;
}

int paramsList(const std::string& file, const std::string& conceptCode) {
    ParamStore db = ParamStore::open(file);
    requireConcept(db, conceptCode);
    const auto stored = db.list(conceptCode);
    auto storedValue = [&](const char* name) -> std::optional<std::string> {
        for (const auto& [n, v] : stored)
            if (sameTextNoCase(n, name)) return v;
        return std::nullopt;
    };
    std::cout << "Parámetros que lee la política para el concepto " << conceptCode << ":\n";
    for (const ParameterInfo& p : policyParameters()) {
        const auto v = storedValue(p.name);
        const std::string text = v ? (v->empty() ? std::string("(vacío)") : shown(&p, *v)) : undefinedText(p);
        std::cout << fmt::format("  {:<17} {:<30} {}\n", p.name, text, p.meaning);
    }
    bool header = false;
    for (const auto& [name, value] : stored) {
        if (findParameter(name) != nullptr) continue;
        if (!header) std::cout << "Otros parámetros guardados (la política no los lee):\n";
        header = true;
        std::cout << fmt::format("  {:<17} {}\n", name, value);
    }
    warnings(stored);
    return kCompleted;
}

int paramsGet(const std::string& file, const std::string& conceptCode, const std::string& name) {
    ParamStore db = ParamStore::open(file);
    requireConcept(db, conceptCode);
    const ParameterInfo* info = findParameter(name);
    const auto value = db.get(conceptCode, name);
    if (value) {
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
    const std::string stored = storedParameterValue(name, value);
    ParamStore db = ParamStore::open(file);
    requireConcept(db, conceptCode);
    try {
        db.set(conceptCode, name, stored);
    } catch (const sqlite::DatabaseError& e) {
        throw databaseError(e);
    }
    if (findParameter(name) == nullptr) {
        std::cerr << "Aviso: la política no lee el parámetro " << name << '\n';
    }
    std::cout << name << " = " << shown(findParameter(name), stored) << '\n';
    return kCompleted;
}

}  // namespace kolt3::cli
