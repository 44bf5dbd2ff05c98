/*
 * Generates the demo company in memory and writes it table by table through prepared statements,
 * each reused for all the rows of its table. createDemoCompany drives the work: it checks the
 * size, generates the company, opens a transaction, refuses a database with data, runs the writers
 * and commits once at the end. Absences, worker variables and history refer to employees by their
 * index in the company's list, so every writer must be given the same company, with its order
 * unchanged. The summary it returns is what summaryText turns into the user's message.
 */
#include "cli/demo/writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/counted.h"
#include "base/dates.h"
#include "cli/demo/company.h"
#include "host/sqlite/admin.h"
#include "host/sqlite/database.h"
#include "host/sqlite/transaction.h"

namespace kolt3::cli::demo {

namespace {

using sqlite::Statement;

// These overloads let insert() take mixed column types, chosen at compile time. A Money passed
// directly would not compile, since its conversions to double and int are equally good; pesos()
// settles that.
void bindValue(Statement& s, int i, std::string_view v) { s.bind(i, v); }
void bindValue(Statement& s, int i, const std::string& v) { s.bind(i, std::string_view(v)); }
// String literals arrive here. Without this overload they would convert equally well to
// string_view and std::string, and the call would be ambiguous.
void bindValue(Statement& s, int i, const char* v) { s.bind(i, std::string_view(v)); }
void bindValue(Statement& s, int i, double v) { s.bind(i, v); }
void bindValue(Statement& s, int i, int v) { s.bind(i, static_cast<std::int64_t>(v)); }
void bindValue(Statement& s, int i, std::nullptr_t) { s.bindNull(i); }

// Binds the values in order and runs the statement.
template <class... Values> void insert(Statement& s, const Values&... values) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the reset
    // must come before the values of the next row.
    s.reset();
    // SQLite numbers parameters from 1, hence the pre-increment. The comma fold runs left to
    // right, so the arguments must follow the order of the placeholders in the SQL.
    int i = 0;
    (bindValue(s, ++i, values), ...);
    s.run();
}

std::string iso(std::int32_t d) { return dayToIso(d); }
// Exact for whole amounts up to 2^53, far above the published figures written here.
double pesos(Money m) { return static_cast<double>(m); }

void writeSystemRecords(sqlite3* db) {
    Statement tnm(db, "INSERT INTO TNM (TIPO_NOMINA, NOMBRE) VALUES (?, ?)");
    insert(tnm, "QUIN", "QUINCENAL");
    insert(tnm, "MENS", "MENSUAL");
    Statement
        vsy(db,
            "INSERT INTO VSY (SAL_MIN_CONV, SAL_MIN_LEGA, SAL_MIN_EMPR, PORC_SAL_INT, REL_SALIN) "
            "VALUES (?, ?, ?, ?, ?)");
    insert(vsy, pesos(kMinWage2026), pesos(kMinWage2026), pesos(kMinWage2026), 30.0, "2");
    Statement prf(db, "INSERT INTO PRF (CLASE_TIMP, EXN_SEM, PRC_OBL, VRB_SLD, N_VAR_TRAB) VALUES "
                      "(?, ?, ?, ?, ?)");
    insert(prf, "383", 25.0, 30.0, 1, 2);
}

void writeLegalValues(sqlite3* db) {
    Statement uvt(db, "INSERT INTO VALOR_LEGAL (CLAVE, ANO, VALOR) VALUES ('UVT', ?, ?)");
    for (const UvtValue& u : kUvt) insert(uvt, std::to_string(u.year), pesos(u.value));
    Statement
        table(db, "INSERT INTO TABLA_RET (CLASE, DESDE_UVT, HASTA_UVT, TASA, RESTA_UVT, SUMA_UVT) "
                  "VALUES ('383', ?, ?, ?, ?, ?)");
    for (const TaxBracket& b : kTable383) {
        // An upTo of 0 means no upper end and is stored as NULL, so the bracket from 2300 UVT does
        // not appear to end at 0.
        if (b.upTo > 0) {
            insert(table, double(b.from), double(b.upTo), double(b.rate), double(b.minus),
                   double(b.plus));
        } else {
            insert(table, double(b.from), nullptr, double(b.rate), double(b.minus), double(b.plus));
        }
    }
}

void writeConcepts(sqlite3* db) {
    Statement cpt(db, "INSERT INTO CPT (CONCEPTO, NOMBRE) VALUES (?, ?)");
    Statement grouping(db, "INSERT INTO AGRUPACION (AGRUPACION, CONCEPTO) VALUES (?, ?)");
    for (const DemoConcept& c : kConcepts) {
        insert(cpt, c.code, c.name);
        // One row for each grouping that is not blank: salary "0001" gets two, BASE and BSAL,
        // while the run's own concepts get none and appear in CPT alone.
        for (std::string_view g : c.groupings) {
            if (!g.empty()) insert(grouping, g, c.code);
        }
    }
}

void writeRunParameters(sqlite3* db) {
    Statement param(db, "INSERT INTO CPT_PARAM (CONCEPTO, PARAMETRO, VALOR) VALUES (?, ?, ?)");
    for (const RunParameter& p : runParameters()) insert(param, kConcept, p.name, p.value);
    // The second list is a changed copy of the first, so both concepts receive the same parameter
    // names and differ in values alone.
    for (const RunParameter& p : currentLawParameters())
        insert(param, kCurrentLawConcept, p.name, p.value);
}

void writeEmployees(sqlite3* db, const DemoCompany& company) {
    Statement
        emp(db,
            "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, F_ANTIGUEDAD, TIPO_NOMINA, ID_ALTERNO, "
            "REL_LABORAL, PROCEDIMTO, PORC_RET, FACT_PREST, DATO_EMV, ESTADO, IND_P_LIQ) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const DemoEmployee& e : company.employees) {
        // The withholding is an amount in hundredths, so 1250 is stored as 12.5; dividing by 100.0
        // rather than 100 keeps the decimals.
        insert(emp, e.code, e.surnames, e.names, iso(e.hired), e.payrollType, e.secondId,
               e.relation, e.procedure, e.withholding / 100.0, double(e.benefitFactor),
               e.costCentre, e.status, e.payable);
    }
}

void writeAbsences(sqlite3* db, const DemoCompany& company) {
    Statement
        aus(db,
            "INSERT INTO AUSENCIA (EMPLEADO, CONCEPTO, TIPO, FECHA, DIAS) VALUES (?, ?, ?, ?, ?)");
    for (const DemoAbsence& a : company.absences) {
        // One row a fortnight, dated on its first day of absence.
        const std::string& code = company.employees[a.employee].code;
        // An absence lies within one month, with first not after last, and is cut between days 15
        // and 16. From day 10 to day 20, this part gives 15 - 10 + 1 = 6 days dated the 10th.
        if (a.first <= 15) {
            const int days = std::min(a.last, 15) - a.first + 1;
            insert(aus, code, a.conceptCode, a.type, iso(day(a.year, a.month, a.first)),
                   double(days));
        }
        // Not an else, because an absence across the middle of the month needs both rows. The same
        // example gives 20 - 16 + 1 = 5 days dated the 16th, 11 in all; one that starts on day 18
        // keeps its own date.
        if (a.last >= 16) {
            const int from = std::max(a.first, 16);
            insert(aus, code, a.conceptCode, a.type, iso(day(a.year, a.month, from)),
                   double(a.last - from + 1));
        }
    }
}

void writeWorkerVariables(sqlite3* db, const DemoCompany& company) {
    Statement var(db, "INSERT INTO VARIABLE_TRAB (EMPLEADO, NUMERO, VALOR) VALUES (?, ?, ?)");
    for (const WorkerVariable& v : company.variables) {
        insert(var, company.employees[v.employee].code, v.number, pesos(v.value));
    }
}

long writeHistory(sqlite3* db, const DemoCompany& company) {
    Statement row(db,
                  "INSERT INTO NOMINA_HIST (EMPLEADO, CONCEPTO, FECHA, VALOR) VALUES (?, ?, ?, ?)");
    long rows = 0;
    // The generator hands each row to this callback, which inserts it and counts it. The count
    // rises after the insert, so a row whose insert throws is not counted.
    generateHistory(company, [&](const HistoryRow& h) {
        insert(row, company.employees[h.employee].code, h.conceptCode, iso(h.payDay),
               pesos(h.amount));
        ++rows;
    });
    return rows;
}

}  // namespace

DemoSummary createDemoCompany(sqlite3* db, int employees) {
    if (employees < 1 || employees > kMaxEmployees)
        throw std::invalid_argument("el número de empleados debe estar entre 1 y " +
                                    std::to_string(kMaxEmployees));
    // Generated before the transaction opens, so a failure here leaves the database untouched.
    const DemoCompany company = generateCompany(employees);
    sqlite::Transaction transaction(db);
    // Checked inside the transaction, together with the writes it protects. An exception here or
    // in a writer leaves before commit() is reached.
    if (sqlite::hasData(db))
        throw std::runtime_error("demo: la base de datos ya tiene una compañía; no se sobrescribe");
    writeSystemRecords(db);
    writeLegalValues(db);
    writeConcepts(db);
    writeRunParameters(db);
    writeEmployees(db, company);
    writeAbsences(db, company);
    writeWorkerVariables(db, company);
    const long historyRows = writeHistory(db, company);
    transaction.commit();

    // Filled after the commit, so a caller receives a summary only for rows that were saved.
    DemoSummary summary;
    summary.employees = static_cast<int>(company.employees.size());
    summary.historyRows = historyRows;
    summary.conceptCode = std::string(kConcept);
    summary.from = iso(day(kPeriodFirst));
    summary.to = iso(day(kPeriodLast));
    return summary;
}

// The summary carries one concept code, so the second comes from the constant. The text ends with
// its own line break, and a summary that was never filled would show empty dates.
std::string summaryText(const std::string& where, const DemoSummary& summary) {
    return "Compañía de demostración creada en " + where + ": " +
           counted(summary.employees, "empleado", "empleados") + ", " +
           counted(summary.historyRows, "movimiento", "movimientos") + " de nómina.\nConcepto " +
           summary.conceptCode + ", periodo " + summary.from + " a " + summary.to + ".\nConcepto " +
           std::string(kCurrentLawConcept) +
           ": el mismo cálculo con los límites de la Ley 2277 de 2022.\n";
}

}  // namespace kolt3::cli::demo
