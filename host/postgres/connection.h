// A connection to a PostgreSQL server through libpq, with the reading rules
// of the host: NULL, text that is not a number and values that are not
// finite read as 0; dates are ISO texts. Every failure throws: a lost
// connection, a lock not granted in time and a concurrent change as
// host::RunAbort, anything else as host::DataSourceError, with the
// server's message.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolt3::postgres {

// How long a write waits for another writer's lock before the run stops.
inline constexpr int kLockWaitSeconds = 5;
// The advisory lock a run or an undo holds while it writes, so two of them
// never write one database at once.
inline constexpr const char* kRunLockKey = "hashtext('kolt3_corrida')";

// Parameters are texts (UTF-8); none: NULL.
using Params = std::vector<std::optional<std::string>>;

// A query's rows.
class Result {
public:
    Result() = default;
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(Result&& other) noexcept : r_(other.r_) { other.r_ = nullptr; }
    Result& operator=(Result&& other) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int rows() const { return r_ != nullptr ? PQntuples(r_) : 0; }
    int columns() const { return r_ != nullptr ? PQnfields(r_) : 0; }
    const char* columnName(int column) const { return PQfname(r_, column); }
    Oid columnType(int column) const { return PQftype(r_, column); }
    long changed() const;  // rows an UPDATE, INSERT or DELETE touched

    bool isNull(int row, int column) const { return PQgetisnull(r_, row, column) != 0; }
    std::string_view view(int row, int column) const;
    std::string text(int row, int column) const { return std::string(view(row, column)); }
    double real(int row, int column) const;
    std::int32_t whole(int row, int column) const;
    std::int64_t whole64(int row, int column) const;
    std::optional<std::int32_t> day(int row, int column) const;

private:
    PGresult* r_ = nullptr;
};

// One row of a result, read by column as an SQLite statement's row is.
class ResultRow {
public:
    ResultRow(const Result& result, int row) : result_(result), row_(row) {}
    std::string_view text(int column) const { return result_.view(row_, column); }
    double real(int column) const { return result_.real(row_, column); }
    std::int32_t whole(int column) const { return result_.whole(row_, column); }
    std::optional<std::int32_t> day(int column) const { return result_.day(row_, column); }

private:
    const Result& result_;
    int row_;
};

class Connection {
public:
    // Throws DataSourceError with the server's message when the server
    // cannot be reached or refuses the login. The URL is shown without its
    // password.
    static Connection open(const std::string& url);

    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    PGconn* get() const { return conn_; }
    const std::string& name() const { return name_; }
    const std::string& url() const { return url_; }

    // One statement with its parameters.
    Result exec(const std::string& sql, const Params& params = {});
    // A statement prepared once under a name and run again by it.
    Result run(const char* name, const char* sql, const Params& params);
    // Commands without parameters and results, one or more.
    void command(const std::string& sql);

    // Pipeline mode (inside a run): statements whose result the run does
    // not wait for are sent with defer() and travel with the next statement
    // that is waited for, so a run's writes and savepoints cost no round
    // trip of their own. A deferred statement that fails ends the run
    // (host::RunAbort): its error can no longer be reported by the
    // operation that sent it.
    void enterPipeline();
    // Reads what is pending and leaves pipeline mode; throws as sync().
    void leavePipeline();
    bool pipelined() const { return pipelined_; }
    // A prepared statement (prepared once under its name; none: a single
    // unprepared statement) whose result goes to onResult when it arrives;
    // outside pipeline mode it runs at once.
    void defer(const char* name, const char* sql, const Params& params,
               std::function<void(Result&)> onResult = {});
    // Reads the results of every statement sent so far.
    void sync();
    // As sync(), but a deferred statement the server refused (not a lost
    // connection, a lock or a conflict) is returned with the server's
    // message instead of thrown: the transaction is then in error, until
    // the caller rolls back to a savepoint taken before it. Empty when
    // every statement was taken.
    [[nodiscard]] std::string syncRefused();
    // Whether a transaction is open on the server.
    bool inTransaction() const;

    // Commits the open transaction. When the connection is lost with the
    // reply (the server may have committed), the outcome is learnt from a
    // new connection: by the run's own history row (see witnessRun) and by
    // the state of the transaction on the server. Committed: returns as a
    // commit does (saved() says the reply was lost); not committed: throws
    // RunAbort; not to be learnt: throws host::CommitUnknown.
    void commit();
    // The KOLT3_RUN row the open transaction writes, which tells after a
    // lost reply that it was committed.
    void witnessRun(std::int64_t runId) { witnessRun_ = runId; }
    // Whether the last commit's reply was lost and its outcome learnt
    // afterwards.
    bool commitReplyLost() const { return commitReplyLost_; }
    // Statements sent, for the benchmarks.
    long statements() const { return statements_; }

    // The same text as a literal for a statement.
    std::string literal(std::string_view text) const;

    // The seconds a lock not granted in time was waited for, as its
    // message says them (kLockWaitSeconds unless told).
    void sayLockWait(int seconds) { lockWaitSeconds_ = seconds; }
    // Called once when a statement of the pipeline has waited a second for
    // a lock another session holds (asked of the server on a connection of
    // its own), so the user hears that the run waits.
    void onLockWait(std::function<void()> notice) { lockWaitNotice_ = std::move(notice); }
    // The SQLSTATE of the last statement that failed ("55P03": a lock not
    // granted in time).
    const std::string& lastErrorState() const { return lastErrorState_; }

private:
    Result check(PGresult* r, const std::string& sql);
    // Throws what a failed statement means for the run: RunAbort for a lost
    // connection, a lock waited out, a conflict with another writer, or a
    // deferred write refused; DataSourceError otherwise. state: the
    // server's SQLSTATE.
    [[noreturn]] void raise(const std::string& state, const std::string& message,
                            bool deferred) const;
    // A statement sent in pipeline mode: what to do with its result.
    struct InFlight {
        std::function<void(Result&)> onResult;
        bool deferred = false;
    };
    void sendPrepared(const char* name, const char* sql, const Params& params, InFlight what);
    void sendText(const std::string& sql, const Params& params, InFlight what);
    // Sends a sync and reads every result up to it; with refusedOut, a
    // deferred statement's refusal goes there instead of being thrown.
    void readPipeline(std::string* refusedOut = nullptr);
    bool prepared(const char* name) const;

    PGconn* conn_ = nullptr;
    std::string name_;
    std::vector<std::string> prepared_;
    long statements_ = 0;
    bool pipelined_ = false;
    std::vector<InFlight> inFlight_;
    int lockWaitSeconds_ = kLockWaitSeconds;
    std::string url_;
    std::function<void()> lockWaitNotice_;
    // Until a result can be read; after a second, whether the server says
    // this session waits for a lock (then the notice, once).
    void awaitResult();
    std::optional<std::int64_t> witnessRun_;
    bool commitReplyLost_ = false;
    // Whether the transaction committed, by a new connection; none when
    // that cannot be learnt.
    std::optional<bool> learnCommit(const std::string& xid) const;
    mutable std::string lastErrorState_;
};

// A value of a column of the given type as a real, by the reading rules
// (NULL is the caller's: 0).
double realOf(std::string_view text, Oid type);

// A real as a parameter: the shortest text that reads back as the same
// value.
std::string realText(double v);

// The server's message of a failed result (or of the connection) on one
// line.
std::string serverMessage(PGconn* conn, PGresult* r);

// The URL without its password, to name the server in messages.
std::string shownUrl(const std::string& url);

// Whether a --db value names a PostgreSQL server rather than a file.
bool isPostgresUrl(std::string_view db);

}  // namespace kolt3::postgres
