#include "host/postgres/history_stream.h"

#include <cmath>
#include <cstring>

#include "base/dates.h"
#include "host/data_source_error.h"
#include "host/run_abort.h"

namespace kolt3::postgres {

namespace {

constexpr Oid kFloat8 = 701;
constexpr char kSignature[] = "PGCOPY\n\377\r\n";  // and a zero byte: 11 bytes

std::uint32_t be32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) | (std::uint32_t{u[2]} << 8) |
           std::uint32_t{u[3]};
}

std::uint64_t be64(const char* p) { return (std::uint64_t{be32(p)} << 32) | be32(p + 4); }

// The codes as an array literal's text.
std::string arrayText(const std::vector<std::string>& codes, std::size_t from) {
    std::string array = "{";
    for (std::size_t i = from; i < codes.size(); ++i) {
        if (i > from) array += ',';
        array += '"';
        for (const char ch : codes[i]) {
            if (ch == '"' || ch == '\\') array += '\\';
            array += ch;
        }
        array += '"';
    }
    array += '}';
    return array;
}

}  // namespace

HistoryStream::HistoryStream(const Connection& run, const std::string& snapshot,
                             const std::vector<std::string>& codes, std::size_t from,
                             host::DayRange days)
    : runName_(run.name()), days_(days), from_(from) {
    db_ = Connection::open(run.url());
    db_.command("SET application_name = 'kolt3 historial'; "
                "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET TRANSACTION SNAPSHOT " +
                db_.literal(snapshot) + "; SET LOCAL enable_seqscan = off; SET LOCAL jit = off");
    amountType_ = db_.exec("SELECT VALOR FROM NOMINA_HIST LIMIT 0").columnType(0);
    // Each employee's rows by the lookup index (code without trailing blanks,
    // byte order; then date), as the run's own queries of one employee read
    // them; the employees in the order of the selection.
    const std::string sql =
        std::string("COPY (SELECT s.n, h.FECHA::text, rtrim(h.CONCEPTO), h.VALOR") +
        (amountType_ == kFloat8 ? "" : "::text") + " FROM unnest(" +
        db_.literal(arrayText(codes, from)) +
        "::text[]) WITH ORDINALITY AS s(code, n) CROSS JOIN LATERAL (SELECT FECHA, CONCEPTO, "
        "VALOR FROM NOMINA_HIST WHERE rtrim(EMPLEADO) COLLATE \"C\" = s.code AND FECHA BETWEEN " +
        db_.literal(dayToIso(days.first)) + " AND " + db_.literal(dayToIso(days.last)) +
        " ORDER BY FECHA) AS h) TO STDOUT (FORMAT binary)";
    PGconn* c = db_.get();
    if (PQsendQuery(c, sql.c_str()) != 1) throw host::DataSourceError(serverMessage(c, nullptr));
    PGresult* r = PQgetResult(c);
    if (r == nullptr || PQresultStatus(r) != PGRES_COPY_OUT) {
        const std::string message = serverMessage(c, r);
        PQclear(r);
        while (PGresult* more = PQgetResult(c)) PQclear(more);
        throw host::DataSourceError(message);
    }
    PQclear(r);
}

HistoryStream::~HistoryStream() { PQfreemem(data_); }

void HistoryStream::fail(PGresult* r) {
    PGconn* c = db_.get();
    const std::string message = serverMessage(c, r);
    // A server that ends the session says so (FATAL) before the connection
    // is seen to close.
    const char* severity =
        r != nullptr ? PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED) : nullptr;
    const bool ended = severity != nullptr && (std::string_view(severity) == "FATAL" ||
                                               std::string_view(severity) == "PANIC");
    PQclear(r);
    done_ = true;
    if (ended || PQstatus(c) == CONNECTION_BAD)
        throw host::RunAbort("se perdió la conexión con la base de datos " + runName_ + ": " +
                             message);
    throw host::RunAbort("no se pudo leer el historial de nómina de la base de datos " + runName_ +
                         ": " + message);
}

bool HistoryStream::message() {
    PQfreemem(data_);
    data_ = nullptr;
    size_ = at_ = 0;
    PGconn* c = db_.get();
    const int n = PQgetCopyData(c, &data_, 0);
    if (n > 0) {
        size_ = static_cast<std::size_t>(n);
        return true;
    }
    data_ = nullptr;
    if (n == -2) fail(nullptr);
    // The end of the copy: its result says whether it ended well.
    PGresult* r = PQgetResult(c);
    if (r == nullptr || PQresultStatus(r) != PGRES_COMMAND_OK) fail(r);
    PQclear(r);
    while (PGresult* more = PQgetResult(c)) PQclear(more);
    done_ = true;
    return false;
}

bool HistoryStream::next(Row& row) {
    if (done_) return false;
    if (at_ >= size_ && !message()) return false;
    const auto need = [&](std::size_t bytes) {
        if (size_ - at_ < bytes) fail(nullptr);
    };
    if (!header_) {
        // Signature, flags, then the length of an extension to skip.
        need(19);
        if (std::memcmp(data_, kSignature, 11) != 0) fail(nullptr);
        at_ = 19 + be32(data_ + 15);
        header_ = true;
        if (at_ >= size_ && !message()) return false;
    }
    need(2);
    const auto fields = static_cast<std::int16_t>((static_cast<unsigned char>(data_[at_]) << 8) |
                                                  static_cast<unsigned char>(data_[at_ + 1]));
    at_ += 2;
    if (fields == -1) {  // the trailer
        while (message()) {}
        return false;
    }
    if (fields != 4) fail(nullptr);
    // Each field: its length (-1: NULL), then its bytes.
    const auto field = [&](std::string_view& out) {
        need(4);
        const auto length = static_cast<std::int32_t>(be32(data_ + at_));
        at_ += 4;
        if (length < 0) return false;
        need(static_cast<std::size_t>(length));
        out = std::string_view(data_ + at_, static_cast<std::size_t>(length));
        at_ += static_cast<std::size_t>(length);
        return true;
    };
    std::string_view value;
    if (!field(value) || value.size() != 8) fail(nullptr);
    row.position = from_ + static_cast<std::size_t>(be64(value.data())) - 1;
    row.day = field(value) ? isoToDay(value) : std::nullopt;
    row.conceptCode = field(value) ? value : std::string_view();
    row.amount = 0.0;
    if (field(value)) {
        if (amountType_ == kFloat8) {
            if (value.size() != 8) fail(nullptr);
            const std::uint64_t bits = be64(value.data());
            double real = 0.0;
            std::memcpy(&real, &bits, sizeof real);
            row.amount = std::isfinite(real) ? real : 0.0;  // NaN, Infinity: 0
        } else {
            row.amount = realOf(value, amountType_);
        }
    }
    return true;
}

}  // namespace kolt3::postgres
