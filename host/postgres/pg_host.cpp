#include "host/postgres/pg_host.h"

#include "base/dates.h"
#include "base/encoding.h"
#include "base/text.h"
#include "host/data_source_error.h"
#include "host/engine/emp_columns.h"
#include "host/engine/wait_budget.h"
#include "host/postgres/schema.h"
#include "host/run_abort.h"

#include <algorithm>
#include <chrono>
#include <iostream>

namespace kolt3::postgres {

using host::EmpField;
using host::File;
using host::fromDb;
using host::toDb;

namespace {

// A value to store as the server's text of it; none: NULL.
std::optional<std::string> valueText(const host::DbValue& value) {
    // An empty string stays an empty text and does not become NULL; only a value that is none of
    // these three kinds does.
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* real = std::get_if<double>(&value)) return realText(*real);
    if (const auto* whole = std::get_if<std::int64_t>(&value)) return std::to_string(*whole);
    return std::nullopt;
}

// The run finds an employee by its code without trailing blanks: EMP
// holding two codes that differ only in them would have both rows updated
// as one employee. Such a table stops the run before anything changes.
void refuseCodesAlike(Connection& db) {
    const Result q = db.exec(
        "SELECT string_agg(quote_literal(EMPLEADO), ', ' ORDER BY EMPLEADO COLLATE \"C\") FROM ("
        " SELECT EMPLEADO FROM EMP WHERE rtrim(EMPLEADO) IN ("
        "  SELECT rtrim(EMPLEADO) FROM EMP GROUP BY 1 HAVING count(*) > 1 ORDER BY 1 LIMIT 10)) AS "
        "alike");
    if (q.rows() == 0 || q.isNull(0, 0)) return;
    throw host::DataSourceError(
        "la base de datos " + db.name() +
        ": EMP tiene códigos de empleado que solo difieren en espacios al final (" + q.text(0, 0) +
        "); corríjalos antes de la corrida; no se calculó nada");
}

}  // namespace

// ---- opening and loading ------------------------------------------------------

const char* PgHost::preparedName(const std::string& name) {
    return preparedNames_.insert(name).first->c_str();
}

// The NUL between the parts keeps keys apart that would otherwise join to the same text: "12" with
// "3A" and "123" with "A".
std::string PgHost::emvKey(const std::string& employee, const std::string& variable) {
    return employee + '\0' + variable;
}

std::unique_ptr<PgHost> PgHost::open(const std::string& url, host::WaitBudget* wait) {
    Connection db = Connection::open(url);
    if (wait != nullptr) {
        db.sayLockWait(wait->seconds());
        db.onLockWait([wait, name = db.name()] { wait->sayWaiting(name); });
    }
    const std::string missing = checkSchema(db);
    if (!missing.empty())
        throw host::DataSourceError("la base de datos " + db.name() + ": " + missing);
    refuseCodesAlike(db);
    std::vector<std::string> notes = ensureLookupIndexes(db, wait);
    // The host's lookups go through their indexes whatever the statistics
    // say: EMV grows during the run from rows the statistics never saw (an
    // empty table would be scanned for every employee). With sequential
    // scans priced out, the planner's costs pass the JIT thresholds even for
    // tables of a few rows, and compiling a plan costs more than running it:
    // the run's connection plans without JIT.
    db.command("SET enable_seqscan = off; SET jit = off");
    auto host = std::unique_ptr<PgHost>(new PgHost(std::move(db)));
    host->notes_ = std::move(notes);
    host->wait_ = wait;
    return host;
}

bool PgHost::superuser() const {
    const char* is = PQparameterStatus(db_.get(), "is_superuser");
    return is != nullptr && std::string_view(is) == "on";
}

// history_ keeps a reference to the connection, so it is bound to the member db_; the parameter db
// is empty after the move.
PgHost::PgHost(Connection db) : db_(std::move(db)), history_(db_) {}

// A run that was not committed is undone when the host goes away. rollbackRun() also copes with a
// connection that is missing or broken.
PgHost::~PgHost() { rollbackRun(); }

std::optional<host::CptRecord> PgHost::readConcept(const std::string& code) {
    const Result q =
        db_.exec("SELECT CONCEPTO, NOMBRE FROM CPT WHERE rtrim(CONCEPTO) = $1 LIMIT 1", {code});
    if (q.rows() == 0) return std::nullopt;
    return host::CptRecord{fromDb(q.view(0, 0)), fromDb(q.view(0, 1))};
}

std::optional<host::VsyRecord> PgHost::readSystemValues() {
    const Result q = db_.exec("SELECT SAL_MIN_CONV, SAL_MIN_LEGA, SAL_MIN_EMPR, PORC_SAL_INT, "
                              "REL_SALIN FROM VSY LIMIT 1");
    if (q.rows() == 0) return std::nullopt;
    return host::VsyRecord{q.real(0, 0), q.real(0, 1), q.real(0, 2), q.real(0, 3),
                           fromDb(q.view(0, 4))};
}

// ---- transactions -------------------------------------------------------------

// Inside a run the connection is in pipeline mode: savepoints and writes
// travel with the next read.
void PgHost::beginRun() {
    forgetAll();
    takeRunLock();
    const long waitMs =
        wait_ != nullptr ? std::max(wait_->remainingMs(), 1L) : kLockWaitSeconds * 1000L;
    const std::string begin =
        "BEGIN ISOLATION LEVEL REPEATABLE READ; SET LOCAL lock_timeout = " + std::to_string(waitMs);
    db_.command(begin);
    // The run's snapshot, for the connection that streams the history.
    try {
        history_.beginRun(db_.exec("SELECT pg_export_snapshot()").text(0, 0));
    } catch (const host::DataSourceError&) {
        // A server that exports none: the history is read on this connection.
        PQclear(PQexec(db_.get(), "ROLLBACK"));
        db_.command(begin);
    }
    db_.enterPipeline();
}

// Two runs of one database never write at once: the second waits for the
// first to end (out of the wait budget, saying so) before its transaction
// begins, so it reads what the first saved. The lock is the session's, not
// the transaction's: taken inside, it would come after the snapshot.
void PgHost::takeRunLock() {
    if (runLock_) return;
    if (db_.exec(std::string("SELECT pg_try_advisory_lock(") + kRunLockKey + ")").view(0, 0) !=
        "t") {
        const long waitMs = wait_ != nullptr ? wait_->remainingMs() : kLockWaitSeconds * 1000L;
        if (wait_ != nullptr) wait_->sayWaiting(name());
        const auto start = std::chrono::steady_clock::now();
        try {
            db_.command("SET lock_timeout = " + std::to_string(std::max(waitMs, 1L)));
            db_.exec(std::string("SELECT pg_advisory_lock(") + kRunLockKey + ")");
        } catch (const host::DataSourceError&) {
            if (wait_ != nullptr) wait_->add(std::chrono::steady_clock::now() - start);
            throw;
        } catch (const host::RunAbort&) {
            if (wait_ != nullptr) wait_->add(std::chrono::steady_clock::now() - start);
            throw;
        }
        if (wait_ != nullptr) wait_->add(std::chrono::steady_clock::now() - start);
        db_.command("RESET lock_timeout");
    }
    runLock_ = true;
}

void PgHost::releaseRunLock() {
    if (!runLock_) return;
    runLock_ = false;
    if (PQstatus(db_.get()) != CONNECTION_OK) return;  // the server let it go with the session
    PQclear(
        PQexec(db_.get(), (std::string("SELECT pg_advisory_unlock(") + kRunLockKey + ")").c_str()));
}

void PgHost::commitRun() {
    if (inEmployee_) keepEmployee();  // the open unit is kept, as a commit keeps a savepoint
    history_.endRun();
    db_.commit();
    if (db_.commitReplyLost())
        std::cerr << "kolt3: se perdió la respuesta de " << name()
                  << " al confirmar; una nueva conexión comprobó que la corrida se guardó\n";
    releaseRunLock();
}

void PgHost::rollbackRun() {
    inEmployee_ = false;
    unitSaved_.clear();
    unitWrites_.clear();
    history_.endRun();
    emvKnown_.reset();
    if (db_.get() == nullptr || PQstatus(db_.get()) != CONNECTION_OK) return;
    try {
        db_.leavePipeline();
    } catch (...) {
        // What was pending is rolled back with the rest.
    }
    if (db_.inTransaction()) PQclear(PQexec(db_.get(), "ROLLBACK"));
    releaseRunLock();
}

// An employee's writes are held by the host until the employee is kept, so
// a discarded employee costs nothing on the server. Only when the unit must
// read what it wrote does it open a savepoint and send them.
void PgHost::beginEmployee() {
    if (inEmployee_) keepEmployee();
    inEmployee_ = true;
    // Results can arrive after their unit has ended. The new number lets a callback tell the unit
    // it was sent in from the one open now.
    ++unit_;
    unitSavepoint_ = false;
    unitWrites_.clear();
    unitSaved_.clear();
    unitUpdates_ = 0;
}

void PgHost::write(const char* name, const std::string& sql, Params values,
                   std::function<void(Result&)> onResult) {
    if (inEmployee_ && !unitSavepoint_) {
        unitWrites_.push_back({name, sql, std::move(values), std::move(onResult)});
        return;
    }
    db_.defer(name, sql.c_str(), values, std::move(onResult));
}

// Sends the held writes in the order they were made, which matters when an UPDATE follows the
// INSERT of the same row. The callbacks are moved out, so the list is cleared at once.
void PgHost::sendUnitWrites() {
    for (Write& w : unitWrites_) db_.defer(w.name, w.sql.c_str(), w.values, std::move(w.onResult));
    unitWrites_.clear();
}

// Call this before any query that may touch rows the unit has written. A unit without held writes
// needs no savepoint, and once the savepoint is open write() sends directly, so later calls do
// nothing.
void PgHost::beforeRead() {
    if (!inEmployee_ || unitSavepoint_ || unitWrites_.empty()) return;
    // The savepoint has to go ahead of the writes, or rolling back to it would leave them in the
    // transaction.
    db_.defer(nullptr, "SAVEPOINT kolt3_empleado", {});
    unitSavepoint_ = true;
    sendUnitWrites();
}

void PgHost::keepEmployee() {
    if (!inEmployee_) return;
    inEmployee_ = false;
    unitSaved_.clear();
    // Without a savepoint this is the first time the unit's writes are sent. With one, the list is
    // already empty and only the RELEASE remains.
    sendUnitWrites();
    if (unitSavepoint_) db_.defer(nullptr, "RELEASE SAVEPOINT kolt3_empleado", {});
    unitSavepoint_ = false;
}

void PgHost::discardEmployee() {
    if (!inEmployee_) return;
    inEmployee_ = false;
    unitWrites_.clear();  // never sent
    if (unitSavepoint_) {
        db_.sync();  // the unit's updates are counted before they are undone
        db_.command("ROLLBACK TO SAVEPOINT kolt3_empleado; RELEASE SAVEPOINT kolt3_empleado");
        // A cursor opened in the savepoint is gone with it.
        history_.forget();
    }
    unitSavepoint_ = false;
    // Both caches may describe rows that were just undone. If an added variable stayed marked as
    // present, a later putVariable() would send an UPDATE that matches no row and would not report
    // it.
    emvKnown_.reset();
    emvRowsLoaded_ = false;
    undoUnit();
}

// ---- selections -------------------------------------------------------------

// A selection runs as one statement of the extended protocol (so one
// statement only) in a read-only transaction or savepoint, so nothing it
// could do is written.
template <typename OnRow> std::string PgHost::readOnlyQuery(const std::string& sql, OnRow onRow) {
    // Row by row is not for a pipeline: what is pending is read first.
    beforeRead();
    const bool piped = db_.pipelined();
    db_.leavePipeline();
    const bool inRun = db_.inTransaction();
    // The selection is planned as the server likes it.
    // Quotes are read as the filter check read them: a backslash escapes
    // nothing.
    db_.command(inRun ? "SAVEPOINT kolt3_seleccion; SET LOCAL transaction_read_only = on; "
                        "SET LOCAL enable_seqscan = on; SET LOCAL standard_conforming_strings = on"
                      : "BEGIN READ ONLY; SET LOCAL enable_seqscan = on; SET LOCAL "
                        "standard_conforming_strings = on");
    std::string refused;  // never empty once set: the server's words or ours
    PGconn* c = db_.get();
    if (PQsendQueryParams(c, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 0) {
        refused = serverMessage(c, nullptr);
    } else {
        PQsetSingleRowMode(c);
        while (PGresult* r = PQgetResult(c)) {
            Result row(r);
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_SINGLE_TUPLE) {
                if (refused.empty()) onRow(row);
            } else if (status == PGRES_TUPLES_OK) {
                if (refused.empty() && row.columns() == 0) refused = host::kOnlyQueries;
            } else if (status == PGRES_COMMAND_OK) {
                if (refused.empty()) refused = host::kOnlyQueries;
            } else if (refused.empty()) {
                refused = serverMessage(c, r);
            }
        }
    }
    if (PQstatus(c) != CONNECTION_OK)
        throw host::RunAbort("se perdió la conexión con la base de datos " + name() + ": " +
                             refused);
    db_.command(inRun ? "ROLLBACK TO SAVEPOINT kolt3_seleccion; RELEASE SAVEPOINT kolt3_seleccion"
                      : "ROLLBACK");
    if (piped) db_.enterPipeline();
    return refused;
}

void PgHost::selectEmployees(std::string_view sql) {
    startSelection();
    history_.selection(nullptr);
    selectionCodes_.clear();
    nextCode_ = 0;
    ahead_.clear();
    std::string error;
    if (error = empSpool_.start(); !error.empty()) return fail(host::sqlError(File::EMP, error));
    std::vector<std::optional<EmpField>> fields;
    bool spooled = true;
    const auto refused = readOnlyQuery(cp1252ToUtf8(sql), [&](const Result& r) {
        if (fields.empty())
            for (int i = 0; i < r.columns(); ++i) fields.push_back(host::empField(r.columnName(i)));
        const host::SelectedEmployee row = host::readEmpRow(fields, ResultRow(r, 0));
        if (spooled) spooled = (error = empSpool_.add(row)).empty();
        selectionCodes_.push_back(toDb(row.stored.EMPLEADO));
    });
    if (!refused.empty() || !spooled || !(error = empSpool_.finish()).empty()) {
        empSpool_.clear();
        return fail(host::sqlError(File::EMP, refused.empty() ? error : refused));
    }
    history_.selection(&selectionCodes_);
}

void PgHost::selectPolicy(std::string_view sql) {
    std::optional<host::PrfRecord> first;
    const auto refused = readOnlyQuery(cp1252ToUtf8(sql), [&](const Result& r) {
        if (first) return;
        host::PrfRecord row;
        for (int i = 0; i < r.columns(); ++i)
            host::readPrfColumn(row, r.columnName(i), ResultRow(r, 0), i);
        first = row;
    });
    if (!refused.empty()) return fail(host::sqlError(File::PRF, refused));
    holdPolicyRow(first);
}

// ---- record operations ----------------------------------------------------

bool PgHost::writeEmployee(const host::EmpRecord& now, const host::EmpRecord& was,
                           const std::string& key) {
    const host::EmpUpdate update = host::empUpdate(now, was, '$');
    if (update.values.empty()) return false;
    Params values;
    for (const host::DbValue& value : update.values) values.push_back(valueText(value));
    values.push_back(key);
    // Counted when the result arrives, for the unit it was made in.
    const bool inUnit = inEmployee_;
    write(preparedName("kolt3_emp" + update.fields), update.sql, values,
          [this, inUnit, unit = unit_](Result& r) {
              if (r.changed() == 0) return;
              ++empRowsUpdated_;
              if (inUnit && inEmployee_ && unit == unit_) ++unitUpdates_;
          });
    if (inEmployee_) confirmUnitWrites();
    return true;
}

// A record write the server refuses undoes that employee's writes only, as
// on a file: the unit's writes so far go out behind its savepoint and their
// answer is read now (one round trip), so the refusal is the put's own
// error. The transaction goes on from the savepoint; the command then
// discards the employee.
void PgHost::confirmUnitWrites() {
    if (!unitSavepoint_) {
        db_.defer(nullptr, "SAVEPOINT kolt3_empleado", {});
        unitSavepoint_ = true;
    }
    sendUnitWrites();
    const std::string refused = db_.syncRefused();
    if (refused.empty()) return;
    db_.command("ROLLBACK TO SAVEPOINT kolt3_empleado");
    history_.forget();  // a cursor opened in the savepoint is gone with it
    emvKnown_.reset();
    emvRowsLoaded_ = false;
    throw host::DataSourceError(refused);
}

bool PgHost::emvExists(const std::string& employee, const std::string& variable) {
    beforeRead();
    return db_.run("kolt3_emv_existe",
                   "SELECT 1 FROM EMV WHERE rtrim(EMPLEADO) = $1 AND rtrim(VARIABLE) = $2 LIMIT 1",
                   {employee, variable})
               .rows() > 0;
}

void PgHost::getVariable() {
    const std::string employee = toDb(emv_.EMPLEADO);
    const std::string variable = toDb(emv_.VARIABLE);
    // The current employee's variables come with the employee's other rows.
    if (employee == toDb(emp_.EMPLEADO) && !(emvRowsLoaded_ && emvRowsOf_ == employee))
        loadEmployeeRows(employee);
    if (emvRowsLoaded_ && emvRowsOf_ == employee) {
        const auto found = emvRows_.find(variable);
        emvKnown_ = std::make_pair(emvKey(employee, variable), found != emvRows_.end());
        if (found == emvRows_.end()) {
            emvStored_.reset();
            return fail(host::notFound(File::EMV));
        }
        emv_.VALOR = fromDb(found->second.first);
        emv_.DATO_EMP = fromDb(found->second.second);
        emvStored_ = emv_;
        return;
    }
    beforeRead();
    const Result q = db_.run("kolt3_emv_lee",
                             "SELECT VALOR, DATO_EMP FROM EMV WHERE rtrim(EMPLEADO) = $1 AND "
                             "rtrim(VARIABLE) = $2 "
                             "LIMIT 1",
                             {employee, variable});
    emvKnown_ = std::make_pair(emvKey(employee, variable), q.rows() > 0);
    if (q.rows() == 0) {
        emvStored_.reset();
        return fail(host::notFound(File::EMV));
    }
    emv_.VALOR = fromDb(q.view(0, 0));
    emv_.DATO_EMP = fromDb(q.view(0, 1));
    emvStored_ = emv_;
}

void PgHost::addVariable() {
    const std::string employee = toDb(emv_.EMPLEADO);
    const std::string variable = toDb(emv_.VARIABLE);
    // A key the run has just looked up needs no second look.
    const auto key = emvKey(employee, variable);
    const bool known = emvKnown_ && emvKnown_->first == key;
    if (known ? emvKnown_->second : emvExists(employee, variable))
        return fail(host::duplicateKey(File::EMV));
    std::string valor = toDb(emv_.VALOR);
    std::string dato = toDb(emv_.DATO_EMP);
    write("kolt3_emv_agrega",
          "INSERT INTO EMV (EMPLEADO, VARIABLE, VALOR, DATO_EMP) VALUES ($1, $2, $3, $4)",
          {employee, variable, valor, dato});
    emvKnown_ = std::make_pair(key, true);
    if (emvRowsLoaded_ && emvRowsOf_ == employee)
        emvRows_[variable] = {std::move(valor), std::move(dato)};
    emvStored_ = emv_;
}

void PgHost::putVariable() {
    const auto [valor, dato] = emvChange();
    if (!valor && !dato) return;
    const std::string employee = toDb(emv_.EMPLEADO);
    const std::string variable = toDb(emv_.VARIABLE);
    const std::string valorText = toDb(emv_.VALOR);
    const std::string datoText = toDb(emv_.DATO_EMP);
    std::string sql = "UPDATE EMV SET ";
    std::string name = "kolt3_emv_cambia";
    Params values;
    if (valor) {
        values.emplace_back(valorText);
        sql += "VALOR = $1";
        name += "_valor";
    }
    if (dato) {
        values.emplace_back(datoText);
        sql += std::string(valor ? ", " : "") + "DATO_EMP = $" + std::to_string(values.size());
        name += "_dato";
    }
    const std::size_t key = values.size() + 1;
    sql += " WHERE rtrim(EMPLEADO) = $" + std::to_string(key) + " AND rtrim(VARIABLE) = $" +
           std::to_string(key + 1);
    values.emplace_back(employee);
    values.emplace_back(variable);
    // A row the run knows is there is rewritten without waiting.
    const auto known = emvKey(employee, variable);
    if (emvKnown_ && emvKnown_->first == known && emvKnown_->second) {
        write(preparedName(name), sql, values);
    } else {
        beforeRead();
        if (db_.run(preparedName(name), sql.c_str(), values).changed() == 0)
            return fail(host::notFound(File::EMV));
        emvKnown_ = std::make_pair(known, true);
    }
    if (emvRowsLoaded_ && emvRowsOf_ == employee) emvRows_[variable] = {valorText, datoText};
    emvStored_ = emv_;
}

std::optional<host::TnmRecord> PgHost::readPayrollType(const std::string& code) {
    const Result q =
        db_.run("kolt3_tnm",
                "SELECT TIPO_NOMINA, NOMBRE FROM TNM WHERE rtrim(TIPO_NOMINA) = $1 LIMIT 1",
                {code});
    if (q.rows() == 0) return std::nullopt;
    return host::TnmRecord{fromDb(q.view(0, 0)), fromDb(q.view(0, 1))};
}

// ---- the run's fixed tables -----------------------------------------------

void PgHost::forgetAll() {
    forgetRunTables();
    emvRowsLoaded_ = false;
    ahead_.clear();
    history_.forget();
}

void PgHost::readGroupings(host::GroupingTable& codes) {
    const Result q = db_.exec("SELECT rtrim(AGRUPACION), rtrim(CONCEPTO) FROM AGRUPACION");
    for (int i = 0; i < q.rows(); ++i) codes.add(q.view(i, 0), q.view(i, 1));
}

void PgHost::readParams(const std::string& conceptCode,
                        const std::function<void(std::string_view, std::string_view)>& onRow) {
    const Result q =
        db_.run("kolt3_parametros",
                "SELECT PARAMETRO, VALOR FROM CPT_PARAM WHERE rtrim(CONCEPTO) = $1", {conceptCode});
    for (int i = 0; i < q.rows(); ++i) onRow(q.view(i, 0), q.view(i, 1));
}

void PgHost::readTaxTable(TaxTable& table) {
    const Result q = db_.exec(
        "SELECT rtrim(CLASE), DESDE_UVT, HASTA_UVT, TASA, RESTA_UVT, SUMA_UVT FROM TABLA_RET");
    for (int i = 0; i < q.rows(); ++i) {
        Rate rate;
        rate.from = q.real(i, 1);
        if (!q.isNull(i, 2)) rate.to = q.real(i, 2);
        rate.tim = host::TimRecord{q.real(i, 3), q.real(i, 4), q.real(i, 5)};
        table[q.text(i, 0)].push_back(rate);
    }
}

double PgHost::readLegalValue(const std::string& key, const std::string& year) {
    const Result q =
        db_.run("kolt3_valor_legal",
                "SELECT VALOR FROM VALOR_LEGAL WHERE rtrim(CLAVE) = $1 AND rtrim(ANO) = $2 LIMIT 1",
                {key, year});
    return q.rows() > 0 ? q.real(0, 0) : 0.0;
}

// ---- one employee's rows ----------------------------------------------------

namespace {

// Employees whose rows are read in one round trip.
constexpr std::size_t kEmployeesAhead = 256;

}  // namespace

bool PgHost::readAhead(const std::string& employee) {
    std::size_t at = nextCode_;
    while (at < selectionCodes_.size() && selectionCodes_[at] != employee) ++at;
    if (at == selectionCodes_.size()) return false;
    nextCode_ = at;
    std::vector<std::string> codes;
    ahead_.clear();
    for (std::size_t i = at; i < selectionCodes_.size() && codes.size() < kEmployeesAhead; ++i) {
        std::string code(selectionCodes_[i]);
        if (ahead_.try_emplace(code).second) codes.push_back(std::move(code));
    }
    std::string array = "{";
    for (const std::string& code : codes) {
        if (array.size() > 1) array += ',';
        array += '"';
        for (const char ch : code) {
            if (ch == '"' || ch == '\\') array += '\\';
            array += ch;
        }
        array += '"';
    }
    array += '}';
    const Params params{array};
    db_.defer("kolt3_variables_lote",
              "SELECT rtrim(EMPLEADO), NUMERO, VALOR FROM VARIABLE_TRAB WHERE rtrim(EMPLEADO) = "
              "ANY($1::text[])",
              params, [this](Result& q) {
                  for (int i = 0; i < q.rows(); ++i) {
                      const auto found = ahead_.find(q.text(i, 0));
                      if (found != ahead_.end() && !q.isNull(i, 1))
                          found->second.variables.emplace_back(q.whole64(i, 1), q.real(i, 2));
                  }
              });
    db_.defer("kolt3_emv_lote",
              "SELECT rtrim(EMPLEADO), rtrim(VARIABLE), VALOR, DATO_EMP FROM EMV WHERE "
              "rtrim(EMPLEADO) = ANY($1::text[])",
              params, [this](Result& q) {
                  for (int i = 0; i < q.rows(); ++i) {
                      const auto found = ahead_.find(q.text(i, 0));
                      if (found != ahead_.end())
                          found->second.emv.emplace(q.text(i, 1),
                                                    std::make_pair(q.text(i, 2), q.text(i, 3)));
                  }
              });
    const Result q =
        db_.run("kolt3_ausencias_lote",
                "SELECT rtrim(EMPLEADO), FECHA, rtrim(CONCEPTO), rtrim(TIPO), DIAS FROM AUSENCIA "
                "WHERE rtrim(EMPLEADO) = ANY($1::text[]) ORDER BY rtrim(EMPLEADO), FECHA",
                params);
    for (int i = 0; i < q.rows(); ++i) {
        const auto found = ahead_.find(q.text(i, 0));
        if (found != ahead_.end())
            found->second.absences.push_back(
                {q.day(i, 1), q.text(i, 2), q.text(i, 3), q.real(i, 4)});
    }
    return true;
}

// The employee's worker variables, EMV rows and absences: read ahead with
// the employees that follow it in the selection, a round trip for many.
void PgHost::loadEmployeeRows(const std::string& employee) {
    beforeRead();
    auto found = ahead_.find(employee);
    if (found == ahead_.end() && readAhead(employee)) found = ahead_.find(employee);
    if (found == ahead_.end()) return loadEmployeeAlone(employee);
    RowsAhead rows = std::move(found->second);
    ahead_.erase(found);
    variables_ = std::move(rows.variables);
    variablesOf_ = employee;
    variablesLoaded_ = true;
    emvRows_ = std::move(rows.emv);
    emvRowsOf_ = employee;
    emvRowsLoaded_ = true;
    startAbsences(employee);
    std::int64_t order = 0;
    for (const RowsAhead::Absence& a : rows.absences)
        host::keepAmount({a.day, a.conceptCode, std::string_view(a.type), a.days, order++}, codes_,
                         absences_);
}

// The employee's worker variables and absences, read in one round trip.
void PgHost::loadEmployeeAlone(const std::string& employee) {
    beforeRead();
    variables_.clear();
    db_.defer("kolt3_variables",
              "SELECT NUMERO, VALOR FROM VARIABLE_TRAB WHERE rtrim(EMPLEADO) = $1", {employee},
              [this](Result& q) {
                  for (int i = 0; i < q.rows(); ++i)
                      if (!q.isNull(i, 0)) variables_.emplace_back(q.whole64(i, 0), q.real(i, 1));
              });
    variablesOf_ = employee;
    variablesLoaded_ = true;
    emvRows_.clear();
    db_.defer("kolt3_emv_empleado",
              "SELECT rtrim(VARIABLE), VALOR, DATO_EMP FROM EMV WHERE rtrim(EMPLEADO) = $1",
              {employee}, [this](Result& q) {
                  for (int i = 0; i < q.rows(); ++i)
                      emvRows_.emplace(q.text(i, 0), std::make_pair(q.text(i, 1), q.text(i, 2)));
              });
    emvRowsOf_ = employee;
    emvRowsLoaded_ = true;
    startAbsences(employee);
    const Result q = db_.run("kolt3_ausencias",
                             "SELECT FECHA, rtrim(CONCEPTO), rtrim(TIPO), DIAS FROM AUSENCIA WHERE "
                             "rtrim(EMPLEADO) = $1 "
                             "ORDER BY FECHA",
                             {employee});
    for (int i = 0; i < q.rows(); ++i)
        host::keepAmount({q.day(i, 0), q.view(i, 1), q.view(i, 2), q.real(i, 3), i}, codes_,
                         absences_);
}

}  // namespace kolt3::postgres
