/*
 * Turns SQLite's C calls into connections and prepared statements whose failures are thrown as
 * DatabaseError. Database::open gives out a connection that has already answered a query;
 * Statement and execute work on its raw handle and pass a failed call's code through failure(),
 * which remembers per connection why a transaction was lost. That memory is one map shared by the
 * process under a mutex, and a Database drops its entry before closing its handle. Statement's
 * readers forward to the free column functions, so raw statements are read by the same rules.
 */
#include "host/sqlite/database.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "base/dates.h"
#include "base/number_text.h"
#include "host/engine/wait_budget.h"
#include "host/sqlite/database_error.h"
#include "host/sqlite/statement_watch.h"

namespace kolt3::sqlite {

namespace {

std::string message(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "sin memoria"; }

// Why SQLite rolled back a connection's transaction on its own (a full
// disk), until the connection closes: a later statement of the same
// transaction (a savepoint's release) fails with "no such savepoint",
// which says nothing to the user.
std::mutex lostLock;
// Callers hold lostLock for as long as they use the returned map.
std::map<sqlite3*, std::string>& lostTransactions() {
    static std::map<sqlite3*, std::string> lost;
    return lost;
}

// The message of a failed statement, for the user: a full disk said so,
// and a statement failing because the transaction is gone says why it
// went.
std::string failure(sqlite3* db, int rc, bool wasInTransaction) {
    std::string text = message(db);
    if ((rc & 0xff) == SQLITE_FULL) text = "el disco está lleno (" + text + ")";
    // Autocommit off means the transaction is still open, so nothing was lost and the plain
    // message is enough.
    if (db == nullptr || sqlite3_get_autocommit(db) == 0) return text;
    const std::lock_guard<std::mutex> hold(lostLock);
    auto& lost = lostTransactions();
    // Open before the statement and gone after it: this failure ended the transaction, so its text
    // is kept for the statements that will fail later for lack of one.
    if (wasInTransaction) {
        lost[db] = text;
        return text;
    }
    const auto found = lost.find(db);
    if (found == lost.end()) return text;
    return found->second + "; SQLite deshizo la transacción y no pudo seguir (" + text + ")";
}

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

}  // namespace

// ---- Statement --------------------------------------------------------------

Statement::Statement(sqlite3* db, std::string_view sql) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        throw DatabaseError(message(db));
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement& Statement::bind(int index, std::string_view utf8) {
    sqlite3_bind_text(stmt_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps the bound values; clearing them makes a parameter that is not bound
    // again NULL instead of the previous use's value.
    sqlite3_clear_bindings(stmt_);
}

bool Statement::step() {
    sqlite3* db = sqlite3_db_handle(stmt_);
    // Read before the step, because a failing step may already have rolled the transaction back.
    const bool inTransaction = sqlite3_get_autocommit(db) == 0;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const std::string text = failure(db, rc, inTransaction);
    sqlite3_reset(stmt_);
    throw DatabaseError(text);
}

void Statement::run() {
    while (step()) {}
}

bool Statement::isNull(int column) const { return columnIsNull(stmt_, column); }
std::string Statement::text(int column) const { return columnText(stmt_, column); }
double Statement::real(int column) const { return columnReal(stmt_, column); }
std::int32_t Statement::whole(int column) const { return columnWhole(stmt_, column); }
std::optional<std::int32_t> Statement::day(int column) const { return columnDay(stmt_, column); }

// ---- reading rules ----------------------------------------------------------

bool columnIsNull(sqlite3_stmt* stmt, int column) {
    return sqlite3_column_type(stmt, column) == SQLITE_NULL;
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

double columnReal(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER: return static_cast<double>(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT: return finiteOrZero(sqlite3_column_double(stmt, column));
        case SQLITE_TEXT: return finiteOrZero(textToReal(columnText(stmt, column)));
        default: return 0.0;
    }
}

std::int32_t columnWhole(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        // Keeps the low 32 bits: 4294967301, which is 2^32 + 5, reads as 5.
        case SQLITE_INTEGER: return static_cast<std::int32_t>(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT: return truncateWhole(sqlite3_column_double(stmt, column));
        case SQLITE_TEXT: return textToWhole(columnText(stmt, column));
        default: return 0;
    }
}

std::string_view columnView(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (text == nullptr) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

std::optional<std::int32_t> columnDay(sqlite3_stmt* stmt, int column) {
    // A number is not taken for a date: an integer 20240131 gives no day.
    if (sqlite3_column_type(stmt, column) != SQLITE_TEXT) return std::nullopt;
    return isoToDay(columnText(stmt, column));
}

void execute(sqlite3* db, const char* sql) {
    char* error = nullptr;
    const bool inTransaction = sqlite3_get_autocommit(db) == 0;
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error); rc != SQLITE_OK) {
        sqlite3_free(error);
        const std::string text = failure(db, rc, inTransaction);
        throw DatabaseError(text);
    }
}

// Goes from the cheapest question to a real write, stopping at the first refusal. Call it outside
// a transaction: BEGIN within one fails, and refusal() would report that as ReadOnly.
WriteCheck checkWritable(sqlite3* db) {
    using Result = WriteCheck::Result;
    if (sqlite3_db_readonly(db, "main") == 1)
        return {Result::ReadOnly, "abierta solo para lectura"};
    const auto refusal = [db](int rc) {
        // The low byte of an extended code is its primary one: SQLITE_BUSY_SNAPSHOT, 517, gives
        // 517 & 0xff = 5, SQLITE_BUSY.
        const int primary = rc & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            return WriteCheck{Result::Busy, message(db)};
        // The file opened for writing but its journal cannot be made beside it.
        if (primary == SQLITE_CANTOPEN) {
            return WriteCheck{Result::ReadOnly,
                              "no se puede crear el diario de SQLite en su carpeta: " +
                                  message(db)};
        }
        return WriteCheck{Result::ReadOnly, message(db)};
    };
    // IMMEDIATE takes the write lock now, where a plain BEGIN would leave it to the first write.
    // If it fails no transaction is open, so there is nothing to roll back.
    if (const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        rc != SQLITE_OK)
        return refusal(rc);
    // A write makes SQLite create its journal; the rollback leaves the file
    // as it was.
    const int rc =
        sqlite3_exec(db, "CREATE TABLE main.kolt3_write_check (x)", nullptr, nullptr, nullptr);
    // refusal() copies the message here, before the ROLLBACK below can replace it.
    WriteCheck check = rc == SQLITE_OK ? WriteCheck{} : refusal(rc);
    // Some errors, such as a full disk, can make SQLite roll back by itself; then there is no
    // transaction left to end.
    if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return check;
}

// ---- Database ---------------------------------------------------------------

namespace {

// SQLite's busy handler: sleeps a little while the budget lasts; the line
// is said once the wait is long enough for a person to notice.
int waitTurn(void* context, int) {
    auto* wait = static_cast<Database::BusyWait*>(context);
    const long left = wait->budget->remainingMs();
    // Returning 0 stops the retries, and the waiting call fails with SQLITE_BUSY; 1 makes SQLite
    // try the lock again.
    if (left == 0) return 0;
    const auto start = std::chrono::steady_clock::now();
    // With 7 ms left it sleeps 7, not 20. The time measured is what gets charged, as a sleep can
    // run over.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 20L)));
    wait->budget->add(std::chrono::steady_clock::now() - start);
    if (wait->budget->waitedMs() >= 200) wait->budget->sayWaiting(wait->name);
    return 1;
}

}  // namespace

void Database::waitWithin(host::WaitBudget& budget) {
    // SQLite keeps this pointer, so the context lives on the heap, where its address survives a
    // move of the Database.
    busyWait_ = std::make_unique<BusyWait>(BusyWait{&budget, path_});
    // Replaces the 5-second timeout set in open(): a connection has a single busy handler.
    sqlite3_busy_handler(db_, waitTurn, busyWait_.get());
}

Database Database::open(const std::string& path, Mode mode) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (mode == Mode::Existing && !exists)
        throw DatabaseError("no existe el archivo de base de datos " + path);
    if (exists && std::filesystem::is_directory(path, ec))
        throw DatabaseError(path + " es una carpeta, no una base de datos");

    // One connection serves one thread: SQLite's own locking of each call
    // is not needed.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::CreateIfMissing) flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string text = message(db);
        sqlite3_close(db);
        throw DatabaseError("no se puede abrir la base de datos " + path + ": " + text);
    }
    // From here database owns the handle, so a throw below closes it.
    Database database(db, path);
    watchStatements(db);
    sqlite3_busy_timeout(db, 5000);
    // Opening is lazy: the first read tells whether the file is a database.
    try {
        // An empty file passes: SQLite takes it as a database with no tables, and the count is 0.
        Statement probe(db, "SELECT count(*) FROM sqlite_master");
        probe.step();
    } catch (const DatabaseError& e) {
        throw DatabaseError("el archivo " + path + " no es una base de datos SQLite (" + e.what() +
                            ")");
    }
    return database;
}

Database::~Database() {
    if (db_ != nullptr) {
        const std::lock_guard<std::mutex> hold(lostLock);
        // SQLite may give a later connection the same address, which would otherwise inherit this
        // one's lost transaction.
        lostTransactions().erase(db_);
    }
    // Unlike sqlite3_close, the v2 call accepts statements not yet finalized and frees the
    // connection with the last of them.
    sqlite3_close_v2(db_);
}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)),
      busyWait_(std::move(other.busyWait_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        if (db_ != nullptr) {
            const std::lock_guard<std::mutex> hold(lostLock);
            lostTransactions().erase(db_);
        }
        // Closed before busyWait_ is replaced below, because the old connection's handler still
        // points at that context.
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
        busyWait_ = std::move(other.busyWait_);
    }
    return *this;
}

}  // namespace kolt3::sqlite
