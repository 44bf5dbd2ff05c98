// A connection to one SQLite file and its prepared statements, with the
// reading rules of the host: NULL, text that is not a number and values
// that are not finite read as 0; dates are ISO texts.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kolt3::host {
class WaitBudget;
}

namespace kolt3::sqlite {

// One prepared statement. Binds and reads UTF-8 texts.
class Statement {
public:
    Statement() = default;
    // Throws DatabaseError with the database's message when sql does not
    // prepare.
    Statement(sqlite3* db, std::string_view sql);
    // Takes over a statement prepared elsewhere.
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }

    // Binds are numbered from 1. A reused statement starts from reset().
    Statement& bind(int index, std::string_view utf8);
    Statement& bind(int index, double value);
    Statement& bind(int index, std::int64_t value);
    Statement& bindNull(int index);
    void reset();

    // True when a row is ready; false at the end. Throws DatabaseError on
    // an error.
    bool step();
    // Steps to the end of a statement that returns no rows.
    void run();

    bool isNull(int column) const;
    std::string text(int column) const;
    double real(int column) const;
    std::int32_t whole(int column) const;
    std::optional<std::int32_t> day(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The reading rules on any statement's column.
bool columnIsNull(sqlite3_stmt* stmt, int column);
std::string columnText(sqlite3_stmt* stmt, int column);                 // NULL: empty
double columnReal(sqlite3_stmt* stmt, int column);                      // 0 when no number
std::int32_t columnWhole(sqlite3_stmt* stmt, int column);               // truncated, wrapping
std::optional<std::int32_t> columnDay(sqlite3_stmt* stmt, int column);  // ISO date
// A text column as stored, without a copy; valid until the next step.
std::string_view columnView(sqlite3_stmt* stmt, int column);

// Runs SQL text of one or more statements that return nothing; throws
// DatabaseError with the database's message.
void execute(sqlite3* db, const char* sql);

// Whether a database can take a run's writes, asked before the run: SQLite's
// own answer (a file opened read-only, on a read-only mount) and a write
// transaction that starts, writes and is rolled back (a folder where the
// journal cannot be made, a file another connection is writing).
struct WriteCheck {
    enum class Result { Writable, ReadOnly, Busy };
    Result result = Result::Writable;
    std::string reason;  // the database's message when not writable
};
WriteCheck checkWritable(sqlite3* db);

// An open SQLite file.
class Database {
public:
    enum class Mode {
        Existing,        // the file must exist and be a database
        CreateIfMissing  // an absent file is made new (init, demo)
    };

    // Throws DatabaseError naming the file: it does not exist (Existing),
    // cannot be opened, or is not an SQLite database.
    static Database open(const std::string& path, Mode mode);

    Database() = default;
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* get() const { return db_; }
    const std::string& path() const { return path_; }

    // A lock another connection holds is waited for out of the budget
    // (outliving the connection), which says once that the command waits;
    // without it, for 5 seconds each time.
    void waitWithin(host::WaitBudget& budget);
    struct BusyWait {
        host::WaitBudget* budget;
        std::string name;
    };

private:
    Database(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

    sqlite3* db_ = nullptr;
    std::string path_;
    std::unique_ptr<BusyWait> busyWait_;
};

}  // namespace kolt3::sqlite
