/*
 * Runs the payroll's reads and writes against one SQLite database. open checks the schema before a
 * host exists; beginRun then takes the write lock, each employee's writes sit in a savepoint
 * inside that transaction, and commitRun or rollbackRun ends it. The record queries written here
 * go through a cache of prepared statements, each held by a Use while it runs, whereas selection
 * texts are prepared afresh and vetted as single read-only queries. Expected failures such as a
 * row not found go to fail; a busy database is reported by a thrown DatabaseError.
 */
#include "host/sqlite/sqlite_host.h"

#include <cmath>

#include <cctype>
#include <variant>

#include "base/dates.h"
#include "base/encoding.h"
#include "base/text.h"
#include "host/engine/emp_columns.h"
#include "host/engine/wait_budget.h"
#include "host/sqlite/database_error.h"
#include "host/sqlite/lookup_indexes.h"
#include "host/sqlite/schema.h"
#include "host/sqlite/schema_catalog.h"

namespace kolt3::sqlite {

using host::File;

namespace {

using host::DbValue;
using host::EmpField;
using host::fromDb;
using host::kOnlyQueries;
using host::toDb;

// How long a run waits for another writer of the database to finish.
constexpr int kBusyWaitSeconds = 5;

// Resets a cached statement when it is taken and when it is left, so no
// statement stays active between calls.
class Use {
public:
    explicit Use(Statement& s) : s_(s) { s_.reset(); }
    // sqlite3_reset repeats the error of the last step; it is dropped here because a destructor
    // must not throw.
    ~Use() { sqlite3_reset(s_.get()); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    Statement& operator*() { return s_; }
    Statement* operator->() { return &s_; }

private:
    Statement& s_;
};

void bindValue(Statement& s, int index, const DbValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) s.bind(index, *text);
    else if (const auto* real = std::get_if<double>(&value)) s.bind(index, *real);
    else if (const auto* whole = std::get_if<std::int64_t>(&value)) s.bind(index, *whole);
    else s.bindNull(index);
}

// ---- the selection's statement --------------------------------------------

// The first keyword of a statement, in capitals, after blanks and comments.
std::string firstKeyword(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size()) {
        if (std::isspace(static_cast<unsigned char>(sql[i]))) {
            ++i;
        } else if (sql.substr(i, 2) == "--") {
            const auto end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (sql.substr(i, 2) == "/*") {
            const auto end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
    return word;
}

bool isQuery(sqlite3_stmt* stmt) {
    const std::string keyword = firstKeyword(sqlite3_sql(stmt));
    const bool queryKeyword = keyword == "SELECT" || keyword == "WITH" || keyword == "VALUES";
    return queryKeyword && sqlite3_stmt_readonly(stmt) != 0 && sqlite3_column_count(stmt) > 0;
}

}  // namespace

// ---- opening and loading ------------------------------------------------------

std::unique_ptr<SqliteHost> SqliteHost::open(const std::string& path, host::WaitBudget* wait) {
    Database db = Database::open(path, Database::Mode::Existing);
    const std::string missing = checkSchema(db.get());
    if (!missing.empty()) throw DatabaseError("la base de datos " + path + ": " + missing);
    // Set before the indexes are made, because creating one needs the write lock and may have to
    // wait.
    if (wait != nullptr) db.waitWithin(*wait);
    else sqlite3_busy_timeout(db.get(), kBusyWaitSeconds * 1000);
    // The indexes are an optimisation: a database that cannot take them
    // (read-only, busy) runs without them, and the notes say so.
    std::vector<std::string> notes = ensureLookupIndexes(db.get());
    auto host = std::unique_ptr<SqliteHost>(new SqliteHost(std::move(db)));
    host->notes_ = std::move(notes);
    host->wait_ = wait;
    return host;
}

// The lambda keeps this, so a host must stay at one address; open hands it out by pointer. It
// reports the position of the current employee, or nothing when there is none. db_ is declared
// before the passes, so it is built before they take its handle.
SqliteHost::SqliteHost(Database db)
    : db_(std::move(db)), history_(db_.get(),
                                   [this]() -> std::optional<std::size_t> {
                                       if (!empCurrent_) return std::nullopt;
                                       return static_cast<std::size_t>(*empCurrent_);
                                   }),
      absencesPass_(db_.get()), variablesPass_(db_.get()) {}

// Statements are finalized before db_ is destroyed, which happens after this body. Autocommit
// reads 0 while a transaction is open, so a host dropped in mid-run undoes its writes, and one
// without a run sends nothing.
SqliteHost::~SqliteHost() {
    history_.close();
    absencesPass_.close();
    variablesPass_.close();
    statements_.clear();
    if (sqlite3_get_autocommit(db_.get()) == 0)
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

std::optional<host::CptRecord> SqliteHost::readConcept(const std::string& code) {
    Use q(cached("SELECT CONCEPTO, NOMBRE FROM CPT WHERE CONCEPTO = ?1 COLLATE RTRIM LIMIT 1"));
    q->bind(1, code);
    if (!q->step()) return std::nullopt;
    return host::CptRecord{fromDb(q->text(0)), fromDb(q->text(1))};
}

std::optional<host::VsyRecord> SqliteHost::readSystemValues() {
    Use q(cached("SELECT SAL_MIN_CONV, SAL_MIN_LEGA, SAL_MIN_EMPR, PORC_SAL_INT, REL_SALIN "
                 "FROM VSY LIMIT 1"));
    if (!q->step()) return std::nullopt;
    return host::VsyRecord{q->real(0), q->real(1), q->real(2), q->real(3), fromDb(q->text(4))};
}

// The map's std::less<> finds a string_view without building a string, and its nodes do not move,
// so a returned reference holds until statements_ is cleared. Equal texts share one statement: two
// Use objects on the same text must not overlap, or the second resets the first.
Statement& SqliteHost::cached(std::string_view sql) {
    ++statementCount_;  // each statement taken is run once
    auto found = statements_.find(sql);
    if (found == statements_.end())
        found = statements_.emplace(std::string(sql), Statement(db_.get(), sql)).first;
    return found->second;
}

void SqliteHost::execute(const char* sql) {
    ++statementCount_;
    sqlite::execute(db_.get(), sql);
}

// ---- transactions -------------------------------------------------------------

void SqliteHost::beginRun() {
    // What an earlier run read is dropped before the lock is taken, since another program may have
    // changed the tables in between.
    forgetAll();
    try {
        execute("BEGIN IMMEDIATE");
    } catch (const DatabaseError& e) {
        // This asks for the connection's latest error, so no other call on db_ may come between
        // the failed BEGIN and the test.
        if (sqlite3_errcode(db_.get()) == SQLITE_BUSY)
            throw DatabaseError(
                "la base de datos " + path() +
                " está ocupada por otra corrida o programa "
                "que escribe en ella (se esperó " +
                std::to_string(wait_ != nullptr ? wait_->seconds() : kBusyWaitSeconds) +
                " s): " + e.what());
        throw;
    }
}

void SqliteHost::commitRun() {
    inEmployee_ = false;
    // A SELECT still being stepped would keep its read transaction open past COMMIT, so the passes
    // are closed first.
    history_.close();
    absencesPass_.close();
    variablesPass_.close();
    execute("COMMIT");
}

void SqliteHost::rollbackRun() {
    inEmployee_ = false;
    unitSaved_.clear();
    history_.close();
    absencesPass_.close();
    variablesPass_.close();
    // SQLite rolls back by itself on some errors, such as a full disk; a ROLLBACK with no
    // transaction open would then fail.
    if (sqlite3_get_autocommit(db_.get()) == 0)
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteHost::beginEmployee() {
    // An employee still open is kept, so savepoints do not nest.
    if (inEmployee_) keepEmployee();
    history_.watchCache();  // employees passed over write too
    Use(cached("SAVEPOINT KOLT3_EMPLEADO"))->run();
    inEmployee_ = true;
    unitSaved_.clear();
    unitUpdates_ = 0;
}

void SqliteHost::keepEmployee() {
    if (!inEmployee_) return;
    // Cleared before the statement runs: if RELEASE throws, a later keep or discard does nothing.
    inEmployee_ = false;
    unitSaved_.clear();
    Use(cached("RELEASE KOLT3_EMPLEADO"))->run();
}

void SqliteHost::discardEmployee() {
    if (!inEmployee_) return;
    inEmployee_ = false;
    Use(cached("ROLLBACK TO KOLT3_EMPLEADO"))->run();
    // ROLLBACK TO undoes the writes but leaves the savepoint on the stack, so it must be released
    // as well.
    Use(cached("RELEASE KOLT3_EMPLEADO"))->run();
    undoUnit();
}

// ---- selections -------------------------------------------------------------

std::string SqliteHost::prepareQuery(std::string_view sql, Statement& query) {
    sqlite3* db = db_.get();
    const char* end = sql.data() + sql.size();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK)
        return std::string(sqlite3_errmsg(db));
    // SQLite reports success with no statement for text that is blank or all comments.
    if (stmt == nullptr) return std::string(kOnlyQueries);
    // query owns the statement from here, so the refusals below need not finalize it.
    query = Statement(stmt);
    // Whatever follows the first statement must be blanks or comments.
    while (tail != nullptr && tail < end) {
        // Compiling the rest does not run it. After "SELECT 1; -- end" the tail gives no statement
        // and is accepted; after "SELECT 1; DELETE FROM EMP" it gives one and the text is refused.
        sqlite3_stmt* more = nullptr;
        const char* after = nullptr;
        if (sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &more, &after) != SQLITE_OK)
            return std::string(sqlite3_errmsg(db));
        if (more != nullptr) {
            sqlite3_finalize(more);
            return std::string(kOnlyQueries);
        }
        if (after == tail) break;
        tail = after;
    }
    if (!isQuery(stmt)) return std::string(kOnlyQueries);
    return {};
}

void SqliteHost::selectEmployees(std::string_view sql) {
    startSelection();
    // history_ is given the address of selectionCodes_, so the list is withdrawn before it is
    // cleared and handed over again once complete. After a refusal or an error it stays withdrawn.
    history_.selection(nullptr);
    selectionCodes_.clear();
    ++statementCount_;
    Statement query;
    if (const std::string refused = prepareQuery(cp1252ToUtf8(sql), query); !refused.empty())
        return fail(host::sqlError(File::EMP, refused));

    sqlite3_stmt* s = query.get();
    std::vector<std::optional<EmpField>> fields;
    for (int i = 0; i < sqlite3_column_count(s); ++i)
        fields.push_back(host::empField(sqlite3_column_name(s, i)));
    // The whole selection is read now, into the spool: rows the walk
    // writes are neither fetched again nor skipped.
    std::string error;
    if (error = empSpool_.start(); !error.empty()) return fail(host::sqlError(File::EMP, error));
    try {
        while (query.step()) {
            const host::SelectedEmployee row = host::readEmpRow(fields, query);
            // The spool returns its errors as text while step throws; either way a half-filled
            // spool is emptied.
            if (error = empSpool_.add(row); !error.empty()) {
                empSpool_.clear();
                return fail(host::sqlError(File::EMP, error));
            }
            // Pushed once per spooled row, so the codes stand in the order of the spool.
            selectionCodes_.push_back(toDb(row.stored.EMPLEADO));
        }
    } catch (...) {
        empSpool_.clear();
        throw;
    }
    if (error = empSpool_.finish(); !error.empty()) {
        empSpool_.clear();
        return fail(host::sqlError(File::EMP, error));
    }
    history_.selection(&selectionCodes_);
}

void SqliteHost::selectPolicy(std::string_view sql) {
    Statement query;
    if (const std::string refused = prepareQuery(cp1252ToUtf8(sql), query); !refused.empty())
        return fail(host::sqlError(File::PRF, refused));
    // The first row alone is used; further rows are not looked at, and a query without rows passes
    // on an empty policy.
    if (!query.step()) return holdPolicyRow(std::nullopt);
    sqlite3_stmt* s = query.get();
    host::PrfRecord row;
    for (int i = 0; i < sqlite3_column_count(s); ++i)
        host::readPrfColumn(row, sqlite3_column_name(s, i), query, i);
    holdPolicyRow(row);
}

// ---- record operations ----------------------------------------------------

bool SqliteHost::writeEmployee(const host::EmpRecord& now, const host::EmpRecord& was,
                               const std::string& key) {
    const host::EmpUpdate update = host::empUpdate(now, was, '?');
    if (update.values.empty()) return false;
    Use statement(cached(update.sql));
    for (std::size_t i = 0; i < update.values.size(); ++i)
        bindValue(*statement, static_cast<int>(i + 1), update.values[i]);
    // The key takes the parameter after the values: with three changed columns it is number 4.
    statement->bind(static_cast<int>(update.values.size() + 1), key);
    statement->run();
    // A key that matches no row leaves both counters alone. The result is still true: it tells
    // that a statement ran, not that a row was found.
    if (sqlite3_changes(db_.get()) > 0) {
        ++empRowsUpdated_;
        if (inEmployee_) ++unitUpdates_;
    }
    return true;
}

bool SqliteHost::emvExists(const std::string& employee, const std::string& variable) {
    Use q(cached("SELECT 1 FROM EMV WHERE EMPLEADO = ?1 COLLATE RTRIM "
                 "AND VARIABLE = ?2 COLLATE RTRIM LIMIT 1"));
    q->bind(1, employee).bind(2, variable);
    return q->step();
}

void SqliteHost::getVariable() {
    Use q(cached("SELECT VALOR, DATO_EMP FROM EMV WHERE EMPLEADO = ?1 COLLATE RTRIM "
                 "AND VARIABLE = ?2 COLLATE RTRIM LIMIT 1"));
    q->bind(1, toDb(emv_.EMPLEADO)).bind(2, toDb(emv_.VARIABLE));
    if (!q->step()) {
        emvStored_.reset();
        return fail(host::notFound(File::EMV));
    }
    emv_.VALOR = fromDb(q->text(0));
    emv_.DATO_EMP = fromDb(q->text(1));
    emvStored_ = emv_;
}

void SqliteHost::addVariable() {
    const std::string employee = toDb(emv_.EMPLEADO);
    const std::string variable = toDb(emv_.VARIABLE);
    // Asking first turns a duplicate into a record error through fail, with emvStored_ left as it
    // was.
    if (emvExists(employee, variable)) return fail(host::duplicateKey(File::EMV));
    Use insert(cached("INSERT INTO EMV (EMPLEADO, VARIABLE, VALOR, DATO_EMP) "
                      "VALUES (?1, ?2, ?3, ?4)"));
    insert->bind(1, employee)
        .bind(2, variable)
        .bind(3, toDb(emv_.VALOR))
        .bind(4, toDb(emv_.DATO_EMP));
    insert->run();
    emvStored_ = emv_;
}

void SqliteHost::putVariable() {
    // Against the row as last read, only the changed fields are written.
    const EmvChange changed = emvChange();
    std::string sql = "UPDATE EMV SET ";
    std::vector<DbValue> values;
    // Numbers the parameters in the order the changed fields are met. If DATO_EMP alone changed,
    // it is ?1 and the key is ?2 and ?3; if both changed, the key is ?3 and ?4. The cache
    // therefore holds at most three texts of this update.
    const auto set = [&](bool write, const char* column, std::string_view now) {
        if (!write) return;
        if (!values.empty()) sql += ", ";
        values.emplace_back(toDb(now));
        sql += std::string(column) + " = ?" + std::to_string(values.size());
    };
    set(changed.valor, "VALOR", emv_.VALOR);
    set(changed.dato, "DATO_EMP", emv_.DATO_EMP);
    // With nothing to write the row is not looked for either, so no not-found error arises.
    if (values.empty()) return;
    const int keyIndex = static_cast<int>(values.size()) + 1;
    sql += " WHERE EMPLEADO = ?" + std::to_string(keyIndex) + " COLLATE RTRIM AND VARIABLE = ?" +
           std::to_string(keyIndex + 1) + " COLLATE RTRIM";

    Use update(cached(sql));
    for (std::size_t i = 0; i < values.size(); ++i)
        bindValue(*update, static_cast<int>(i + 1), values[i]);
    update->bind(keyIndex, toDb(emv_.EMPLEADO)).bind(keyIndex + 1, toDb(emv_.VARIABLE));
    update->run();
    if (sqlite3_changes(db_.get()) == 0) return fail(host::notFound(File::EMV));
    emvStored_ = emv_;
}

std::optional<host::TnmRecord> SqliteHost::readPayrollType(const std::string& code) {
    Use q(cached("SELECT TIPO_NOMINA, NOMBRE FROM TNM WHERE TIPO_NOMINA = ?1 COLLATE RTRIM "
                 "LIMIT 1"));
    q->bind(1, code);
    if (!q->step()) return std::nullopt;
    return host::TnmRecord{fromDb(q->text(0)), fromDb(q->text(1))};
}

// ---- the run's fixed tables -----------------------------------------------

void SqliteHost::forgetAll() {
    forgetRunTables();
    history_.close();
    absencesPass_.close();
    variablesPass_.close();
}

void SqliteHost::readGroupings(host::GroupingTable& codes) {
    // The collation affects comparing, not the text returned, so the blanks are cut in the query
    // itself.
    Use q(cached("SELECT rtrim(AGRUPACION), rtrim(CONCEPTO) FROM AGRUPACION"));
    while (q->step()) codes.add(q->text(0), q->text(1));
}

void SqliteHost::readParams(const std::string& conceptCode,
                            const std::function<void(std::string_view, std::string_view)>& onRow) {
    Use q(cached("SELECT PARAMETRO, VALOR FROM CPT_PARAM WHERE CONCEPTO = ?1 COLLATE RTRIM"));
    q->bind(1, conceptCode);
    while (q->step()) onRow(q->text(0), q->text(1));
}

void SqliteHost::readTaxTable(TaxTable& table) {
    Use q(cached(
        "SELECT rtrim(CLASE), DESDE_UVT, HASTA_UVT, TASA, RESTA_UVT, SUMA_UVT FROM TABLA_RET"));
    while (q->step()) {
        Rate rate;
        rate.from = q->real(1);
        // SQLite reads a NULL as 0.0, so the test keeps an absent HASTA_UVT from becoming a limit
        // of zero.
        if (!q->isNull(2)) rate.to = q->real(2);
        rate.tim = host::TimRecord{q->real(3), q->real(4), q->real(5)};
        table[q->text(0)].push_back(rate);
    }
}

double SqliteHost::readLegalValue(const std::string& key, const std::string& year) {
    Use q(cached("SELECT VALOR FROM VALOR_LEGAL WHERE CLAVE = ?1 COLLATE RTRIM "
                 "AND ANO = ?2 COLLATE RTRIM LIMIT 1"));
    q->bind(1, key).bind(2, year);
    return q->step() ? q->real(0) : 0.0;
}

// ---- one employee's rows ----------------------------------------------------

void SqliteHost::readAbsences(const std::string& employee) {
    startAbsences(employee);
    absencesPass_.load(employee, OrderedAbsences::kEveryDay, codes_, absences_);
}

void SqliteHost::readVariables(const std::string& employee) {
    variablesPass_.load(employee, variables_);
    // Set after load returns: if it throws, variables_ is not marked as belonging to this
    // employee.
    variablesOf_ = employee;
    variablesLoaded_ = true;
}

}  // namespace kolt3::sqlite
