/*
 * Runs SQL through libpq and turns its raw results into owned rows, host numbers and typed
 * exceptions. Outside pipeline mode exec(), run() and command() send one request and pass the
 * answer through check(). Inside it, statements are queued on the connection with a matching entry
 * in inFlight_, and readPipeline() pairs results with entries strictly by order. Both paths end in
 * raise(), which picks the exception from the connection's status and the SQLSTATE. commit()
 * leaves pipeline mode first, then sends COMMIT, and turns to learnCommit() on a fresh connection
 * if the reply never came.
 */
#include "host/postgres/connection.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <regex>
#include <utility>

#include "base/dates.h"
#include "base/number_text.h"
#include "host/commit_unknown.h"
#include "host/data_source_error.h"
#include "host/run_abort.h"

namespace kolt3::postgres {

namespace {

// Types whose values are numbers, read as numbers; any other value is text
// and follows the rule of numeric text.
bool numericType(Oid type) {
    switch (type) {
        case 20:
        case 21:
        case 23:
        case 700:
        case 701:
        case 1700: return true;  // ints, floats, numeric
        default: return false;
    }
}

// A finite value passes unchanged; NaN and both infinities become 0, so sums over columns are not
// spoiled by one of them.
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

// to_chars() without a format gives the shortest digits that read back exactly, such as "0.1". The
// longest double takes 24 characters, so 32 are enough. It writes no terminating zero, hence the
// string is built from the end pointer.
std::string realText(double v) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

// The server's message on one line: its primary text and detail, or the
// connection's message.
std::string serverMessage(PGconn* conn, PGresult* r) {
    // The texts are copied, so r stays the caller's to clear. A result that carries no primary
    // message falls back to the connection's own.
    std::string m;
    const char* primary = r != nullptr ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary != nullptr) {
        m = primary;
        if (const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL))
            m += std::string(" (") + detail + ")";
    } else if (conn != nullptr) {
        m = PQerrorMessage(conn);
    }
    // PQerrorMessage() ends in a newline and may span lines: "ERROR:  no such table\n" becomes "no
    // such table", once the blanks at the end and the 8 characters of the prefix are gone.
    for (char& ch : m)
        if (ch == '\n' || ch == '\t') ch = ' ';
    while (!m.empty() && m.back() == ' ') m.pop_back();
    if (m.rfind("ERROR:  ", 0) == 0) m = m.substr(8);
    // Never empty: syncRefused() tells "refused" from "all taken" by whether the text is empty.
    return m.empty() ? std::string("sin mensaje del servidor") : m;
}

namespace {}  // namespace

// ---- Result -----------------------------------------------------------------

Result& Result::operator=(Result&& other) noexcept {
    // Assigned to itself without this test, the object would keep a pointer to a result just
    // freed, and its destructor would free it again.
    if (this != &other) {
        PQclear(r_);
        r_ = std::exchange(other.r_, nullptr);
    }
    return *this;
}

// libpq gives the count as text, empty for commands that have none (SET, BEGIN); those read as 0.
long Result::changed() const {
    const char* n = r_ != nullptr ? PQcmdTuples(r_) : "";
    return n[0] != '\0' ? std::atol(n) : 0;
}

// The view points into the result's memory, so it must not outlive this Result. NULL and an empty
// text look the same here; isNull() tells them apart.
std::string_view Result::view(int row, int column) const {
    if (isNull(row, column)) return {};
    return {PQgetvalue(r_, row, column), static_cast<std::size_t>(PQgetlength(r_, row, column))};
}

// A number must use up its whole text: "12.50" gives 12.5. A numeric beyond the range of a double
// makes from_chars() report an error and reads as 0, as do values that are not finite. Other
// column types go through textToReal(), under the same finite rule.
double realOf(std::string_view v, Oid type) {
    if (!numericType(type)) return finiteOrZero(textToReal(v));
    double value = 0.0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || end != v.data() + v.size()) return 0.0;  // NaN, Infinity
    return finiteOrZero(value);
}

double Result::real(int row, int column) const {
    if (isNull(row, column)) return 0.0;
    return realOf(view(row, column), PQftype(r_, column));
}

// Numeric columns pass through a double and are then truncated. Its 53 bits hold each int4
// exactly, so nothing is lost on the way for those.
std::int32_t Result::whole(int row, int column) const {
    if (isNull(row, column)) return 0;
    const std::string_view v = view(row, column);
    if (!numericType(PQftype(r_, column))) return textToWhole(v);
    return truncateWhole(real(row, column));
}

// Digits are parsed directly, without a double in between, so an int8 above 2^53 keeps its last
// digits. Parsing stops at the first character that is no digit ("12.7" gives 12); a text with no
// leading number, or one out of range, leaves 0.
std::int64_t Result::whole64(int row, int column) const {
    if (isNull(row, column)) return 0;
    std::int64_t value = 0;
    const std::string_view v = view(row, column);
    std::from_chars(v.data(), v.data() + v.size(), value);
    return value;
}

std::optional<std::int32_t> Result::day(int row, int column) const {
    if (isNull(row, column)) return std::nullopt;
    return isoToDay(view(row, column));
}

// ---- Connection -------------------------------------------------------------

std::string shownUrl(const std::string& url) {
    static const std::regex password(R"(^(postgres(?:ql)?://[^:/@]*):[^@]*@)");
    std::string shown = std::regex_replace(url, password, "$1:***@");
    static const std::regex query(R"((password=)[^&]*)");
    return std::regex_replace(shown, query, "$1***");
}

// rfind() from position 0 can match only at the start, so this is a prefix test that does not scan
// the rest.
bool isPostgresUrl(std::string_view db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

Connection Connection::open(const std::string& url) {
    // The URL goes in as dbname and is expanded (last argument 1). Later keys win over earlier
    // ones, so a URL may set its own connect_timeout but cannot change the UTF-8 encoding, which
    // the parameters and texts rely on.
    const char* keys[] = {"connect_timeout", "dbname", "client_encoding", nullptr};
    const char* values[] = {"10", url.c_str(), "UTF8", nullptr};
    Connection c;
    c.name_ = shownUrl(url);
    c.url_ = url;
    c.conn_ = PQconnectdbParams(keys, values, 1);
    // A failed attempt may still return a handle, which holds the reason. It is read for the
    // message before c is destroyed and closes it.
    if (c.conn_ == nullptr || PQstatus(c.conn_) != CONNECTION_OK) {
        throw host::DataSourceError("no se puede conectar con la base de datos " + c.name_ + ": " +
                                    serverMessage(c.conn_, nullptr));
    }
    // Messages in a language the command can pass on, numbers in full.
    c.command("SET client_min_messages = warning; SET extra_float_digits = 3");
    return c;
}

// Closing the session makes the server roll back a transaction left open. PQfinish() accepts the
// null left by a move.
Connection::~Connection() { PQfinish(conn_); }

// The prepared names go with the handle because the statements live in that session. pipelined_,
// inFlight_ and witnessRun_ are not carried over, so move a connection before any of them is in
// use.
Connection::Connection(Connection&& other) noexcept
    : conn_(std::exchange(other.conn_, nullptr)), name_(std::move(other.name_)),
      prepared_(std::move(other.prepared_)), statements_(other.statements_),
      lockWaitSeconds_(other.lockWaitSeconds_), url_(std::move(other.url_)),
      lockWaitNotice_(std::move(other.lockWaitNotice_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        PQfinish(conn_);
        conn_ = std::exchange(other.conn_, nullptr);
        name_ = std::move(other.name_);
        prepared_ = std::move(other.prepared_);
        statements_ = other.statements_;
        lockWaitSeconds_ = other.lockWaitSeconds_;
        url_ = std::move(other.url_);
        lockWaitNotice_ = std::move(other.lockWaitNotice_);
    }
    return *this;
}

// Takes ownership of r: it ends up in the returned Result or is cleared before the throw. Message
// and SQLSTATE are copied first, since they point into r. A null r counts as a fatal error.
Result Connection::check(PGresult* r, const std::string& sql) {
    const ExecStatusType status = r != nullptr ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Result(r);
    const std::string message = serverMessage(conn_, r);
    const char* field = r != nullptr ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string state = field != nullptr ? field : "";
    PQclear(r);
    (void)sql;
    raise(state, message, false);
}

void Connection::raise(const std::string& state, const std::string& message, bool deferred) const {
    // Kept before any throw, so a caller that catches the exception can still tell a lock timeout
    // from other causes, as HistoryStream does.
    lastErrorState_ = state;
    // Tested first: once the connection is gone, the SQLSTATE no longer decides what the run can
    // do.
    if (PQstatus(conn_) == CONNECTION_BAD)
        throw host::RunAbort("se perdió la conexión con la base de datos " + name_ + ": " +
                             message);
    if (state == "55P03")
        throw host::RunAbort("la base de datos " + name_ +
                             " está bloqueada por otra corrida o programa que "
                             "escribe en ella (se esperó " +
                             std::to_string(lockWaitSeconds_) + " s): " + message);
    // 40001 is a serialization failure and 40P01 a deadlock. Both come from other sessions, and
    // the same statements may succeed in a new run.
    if (state == "40001" || state == "40P01")
        throw host::RunAbort("otra corrida o programa cambió los mismos datos de " + name_ +
                             " durante esta corrida; vuelva a ejecutarla: " + message);
    if (deferred)
        throw host::RunAbort("no se pudo escribir en la base de datos " + name_ + ": " + message);
    throw host::DataSourceError(message);
}

Result Connection::exec(const std::string& sql, const Params& params) {
    // Waiting for this statement means reading all that was sent before it: earlier callbacks run
    // here, and an earlier deferred failure is thrown from here. The callback may hold a reference
    // to got because readPipeline() is done with it before the return.
    if (pipelined_) {
        Result got;
        sendText(sql, params, {[&got](Result& r) { got = std::move(r); }, false});
        readPipeline();
        return got;
    }
    // These pointers borrow from params, and a null one is SQL NULL. Types are left to the server
    // to infer, and values travel as text in both directions.
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    ++statements_;
    return check(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                              values.data(), nullptr, nullptr, 0),
                 sql);
}

bool Connection::prepared(const char* name) const {
    return std::find(prepared_.begin(), prepared_.end(), name) != prepared_.end();
}

Result Connection::run(const char* name, const char* sql, const Params& params) {
    if (pipelined_) {
        Result got;
        sendPrepared(name, sql, params, {[&got](Result& r) { got = std::move(r); }, false});
        readPipeline();
        return got;
    }
    // The name alone identifies the statement: a second SQL text under a known name would run the
    // first one. Here the name is recorded only after the server has accepted it.
    if (!prepared(name)) {
        ++statements_;
        check(PQprepare(conn_, name, sql, 0, nullptr), sql);
        prepared_.emplace_back(name);
    }
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    ++statements_;
    return check(PQexecPrepared(conn_, name, static_cast<int>(values.size()), values.data(),
                                nullptr, nullptr, 0),
                 sql);
}

void Connection::command(const std::string& sql) {
    if (pipelined_) {
        // One statement at a time in a pipeline (the commands hold no ';'
        // inside a literal).
        std::size_t start = 0;
        // The extended protocol takes one statement per message, so "SET a = 1; SET b = 2;" is
        // sent as two, and the blank piece after a last ';' is skipped. On the last piece end is
        // sql.size(), so start passes it and the loop stops.
        while (start < sql.size()) {
            std::size_t end = sql.find(';', start);
            if (end == std::string::npos) end = sql.size();
            const std::string one = sql.substr(start, end - start);
            if (one.find_first_not_of(' ') != std::string::npos) sendText(one, {}, {{}, false});
            start = end + 1;
        }
        readPipeline();
        return;
    }
    ++statements_;
    check(PQexec(conn_, sql.c_str()), sql);
}

// ---- pipeline mode ------------------------------------------------------------

void Connection::enterPipeline() {
    if (pipelined_) return;
    if (PQenterPipelineMode(conn_) != 1) throw host::DataSourceError(serverMessage(conn_, nullptr));
    pipelined_ = true;
}

void Connection::leavePipeline() {
    if (!pipelined_) return;
    // Pending results must be read before libpq agrees to leave the mode. If that throws, the mode
    // is left all the same, so the caller's next statement, such as a rollback, runs on its own.
    try {
        sync();
    } catch (...) {
        PQexitPipelineMode(conn_);
        pipelined_ = false;
        throw;
    }
    PQexitPipelineMode(conn_);
    pipelined_ = false;
}

void Connection::sync() {
    if (pipelined_ && !inFlight_.empty()) readPipeline();
}

void Connection::awaitResult() {
    // With no notice to give, PQgetResult() does the waiting by itself.
    if (!lockWaitNotice_) return;
    const int socket = PQsocket(conn_);
    while (socket >= 0 && PQisBusy(conn_)) {
        pollfd p{socket, POLLIN, 0};
        const int ready = ::poll(&p, 1, 1000);
        // A whole second without data. This connection is busy, so a second one asks
        // pg_stat_activity about this session's process; if it waits for something other than a
        // lock, the loop polls again.
        if (ready == 0) {
            try {
                Connection other = Connection::open(url_);
                const Result q = other.exec("SELECT wait_event_type = 'Lock' FROM pg_stat_activity "
                                            "WHERE pid = $1",
                                            {std::to_string(PQbackendPID(conn_))});
                if (q.rows() > 0 && q.view(0, 0) == "t") {
                    // Taken out of the member before the call, so it cannot be called twice.
                    // Afterwards the caller simply blocks in PQgetResult().
                    const auto notice = std::move(lockWaitNotice_);
                    lockWaitNotice_ = {};
                    notice();
                    return;
                }
            } catch (const std::exception&) {
                // Nobody to ask: the wait goes on without a word.
            }
            continue;
        }
        if (ready < 0 && errno != EINTR) return;
        if (PQconsumeInput(conn_) == 0) return;  // the result says what went wrong
    }
}

std::string Connection::syncRefused() {
    std::string refused;
    if (pipelined_ && !inFlight_.empty()) readPipeline(&refused);
    return refused;
}

void Connection::defer(const char* name, const char* sql, const Params& params,
                       std::function<void(Result&)> onResult) {
    // Run at once, a failure is thrown as for exec() or run(), without the deferred mark, since
    // the operation that sent it is still there to report it.
    if (!pipelined_) {
        Result r = name != nullptr ? run(name, sql, params) : exec(sql, params);
        if (onResult) onResult(r);
        return;
    }
    if (name == nullptr) return sendText(sql, params, {std::move(onResult), true});
    sendPrepared(name, sql, params, {std::move(onResult), true});
}

void Connection::sendText(const std::string& sql, const Params& params, InFlight what) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    ++statements_;
    if (PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                          values.data(), nullptr, nullptr, 0) != 1)
        throw host::RunAbort("se perdió la conexión con la base de datos " + name_ + ": " +
                             serverMessage(conn_, nullptr));
    // Added only once libpq has taken the statement, so entries and results stay in step.
    inFlight_.push_back(std::move(what));
}

void Connection::sendPrepared(const char* name, const char* sql, const Params& params,
                              InFlight what) {
    if (!prepared(name)) {
        ++statements_;
        if (PQsendPrepare(conn_, name, sql, 0, nullptr) != 1)
            throw host::RunAbort("se perdió la conexión con la base de datos " + name_ + ": " +
                                 serverMessage(conn_, nullptr));
        // The prepare returns a result of its own and needs its own entry, or each later result
        // would go to the wrong callback. It shares the statement's deferred mark, so its failure
        // is classed alike.
        inFlight_.push_back({{}, what.deferred});
        prepared_.emplace_back(name);
    }
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    ++statements_;
    if (PQsendQueryPrepared(conn_, name, static_cast<int>(values.size()), values.data(), nullptr,
                            nullptr, 0) != 1)
        throw host::RunAbort("se perdió la conexión con la base de datos " + name_ + ": " +
                             serverMessage(conn_, nullptr));
    inFlight_.push_back(std::move(what));
}

void Connection::readPipeline(std::string* refusedOut) {
    // Emptied before anything can throw, so a later sync() does not wait again for results already
    // read.
    std::vector<InFlight> sent = std::move(inFlight_);
    inFlight_.clear();
    if (PQpipelineSync(conn_) != 1)
        throw host::RunAbort("se perdió la conexión con la base de datos " + name_ + ": " +
                             serverMessage(conn_, nullptr));
    // The first failure, and whether a deferred statement had it.
    std::optional<std::string> failure;
    std::string state;
    bool failedDeferred = false;
    // Say A succeeds, B fails and C follows: the server skips C and answers it as aborted. A's
    // callback has run, C's never does, and B's error is the one reported, after the whole round
    // is read.
    for (InFlight& s : sent) {
        awaitResult();
        PGresult* first = nullptr;
        // Each statement's results end with a null, which must be read too before the next
        // statement's can come.
        while (PGresult* r = PQgetResult(conn_)) {
            if (first == nullptr) first = r;
            else PQclear(r);
        }
        // No result at all for a statement that was sent; the connection's message stands in, with
        // no SQLSTATE.
        if (first == nullptr) {
            if (!failure) failure = serverMessage(conn_, nullptr);
            continue;
        }
        // Owns the result from here: freed at the end of the turn unless the callback moves it
        // out, as exec() and run() do.
        Result result(first);
        const ExecStatusType status = PQresultStatus(first);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            if (s.onResult) s.onResult(result);
        } else if (status != PGRES_PIPELINE_ABORTED && !failure) {
            failure = serverMessage(conn_, first);
            const char* field = PQresultErrorField(first, PG_DIAG_SQLSTATE);
            state = field != nullptr ? field : "";
            failedDeferred = s.deferred;
        }
    }
    // The sync's own result closes the round.
    while (PGresult* r = PQgetResult(conn_)) {
        const bool done = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (done) break;
    }
    if (!failure) return;
    // Only a refusal of the statement itself can be mended by rolling back to a savepoint. A lost
    // connection, a lock or a conflict is thrown even when the caller asked for the refusal.
    const bool refusal = failedDeferred && PQstatus(conn_) != CONNECTION_BAD && state != "55P03" &&
                         state != "40001" && state != "40P01";
    if (refusedOut != nullptr && refusal) {
        lastErrorState_ = state;
        *refusedOut = *failure;
        return;
    }
    raise(state, *failure, failedDeferred);
}

bool Connection::inTransaction() const {
    const PGTransactionStatusType s = PQtransactionStatus(conn_);
    // A transaction in error still counts as open, since it needs a rollback. On a lost connection
    // the status is unknown and this gives false.
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

void Connection::commit() {
    commitReplyLost_ = false;
    // The transaction's id, to ask the server about it if the reply is lost
    // (in a pipeline it travels with what is pending).
    std::string xid;
    // This query also fails in a transaction already in error, where the server would answer
    // COMMIT with a rollback and no error.
    const char* sql = "SELECT txid_current()::text";
    if (pipelined_) {
        defer(nullptr, sql, {}, [&xid](Result& r) { xid = r.text(0, 0); });
        // Reads what is pending, so a deferred write that failed throws here and COMMIT is not
        // sent.
        leavePipeline();
    } else {
        xid = exec(sql).text(0, 0);
    }
    ++statements_;
    PGresult* r = PQexec(conn_, "COMMIT");
    const ExecStatusType status = r != nullptr ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK) {
        PQclear(r);
        witnessRun_.reset();
        return;
    }
    if (PQstatus(conn_) != CONNECTION_BAD) {
        witnessRun_.reset();
        check(r, "COMMIT");  // the server refused it: nothing was saved
    }
    const std::string lost = serverMessage(conn_, r);
    PQclear(r);
    // witnessRun_ is cleared only after this, because learnCommit() reads it.
    const std::optional<bool> committed = learnCommit(xid);
    witnessRun_.reset();
    if (!committed) {
        throw host::CommitUnknown("se perdió la conexión con la base de datos " + name_ +
                                  " al confirmar los cambios y no se pudo saber si se guardaron (" +
                                  lost + ")");
    }
    if (!*committed)
        throw host::RunAbort("se perdió la conexión con la base de datos " + name_ +
                             " al confirmar los cambios, y el servidor no los guardó: " + lost);
    // The commit held, but conn_ is still the lost connection: further statements need a new one.
    commitReplyLost_ = true;
}

std::optional<bool> Connection::learnCommit(const std::string& xid) const {
    // A server that is restarting is given a few seconds; a transaction
    // still finishing on it, too.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // 20 tries with 19 pauses of 250 ms: about 4.75 s, plus the time the connections take.
        if (attempt > 0) ::usleep(250'000);
        try {
            Connection again = Connection::open(url_);
            // Seeing the row proves the commit. Not seeing it proves nothing yet, as the
            // transaction may still be finishing, so its state is asked next. to_regclass() gives
            // NULL for a missing table, where a plain query would throw and be taken for an
            // unreachable server.
            if (witnessRun_) {
                const Result table = again.exec("SELECT to_regclass('kolt3_run') IS NOT NULL");
                if (table.view(0, 0) == "t" &&
                    again.exec("SELECT 1 FROM KOLT3_RUN WHERE RUN_ID = $1",
                               {std::to_string(*witnessRun_)})
                            .rows() > 0)
                    return true;
            }
            if (xid.empty()) return witnessRun_ ? std::optional(false) : std::nullopt;
            const Result state = again.exec("SELECT txid_status($1::bigint)", {xid});
            const std::string_view status = state.view(0, 0);
            if (status == "committed") return true;
            if (status == "aborted") return false;
            if (status == "in progress") continue;
            // Too old for the server to tell: only the run's row can.
            if (witnessRun_) return false;
            return std::nullopt;
        } catch (const std::exception&) {
            // Not reachable yet: tried again.
        }
    }
    return std::nullopt;
}

// The result includes its own quotes: it's becomes 'it''s'. Escaping follows the connection's
// encoding, so it needs an open connection, and libpq's buffer goes back through PQfreemem().
std::string Connection::literal(std::string_view text) const {
    char* quoted = PQescapeLiteral(conn_, text.data(), text.size());
    if (quoted == nullptr) throw host::DataSourceError(serverMessage(conn_, nullptr));
    std::string result(quoted);
    PQfreemem(quoted);
    return result;
}

}  // namespace kolt3::postgres
