#include "host/postgres/history_stream.h"

#include <cmath>
#include <cstring>

#include "base/dates.h"
#include "host/data_source_error.h"
#include "host/engine/rows_ahead.h"
#include "host/run_abort.h"

namespace kolt3::postgres {

namespace {

constexpr Oid kFloat8 = 701;

// The codes of the places of a share, and the places, as array literals.
std::pair<std::string, std::string> arrayTexts(const host::CodeList& codes, std::size_t from,
                                               std::size_t share, std::size_t shares) {
    std::string array = "{";
    std::string places = "{";
    for (std::size_t i = from; i < codes.size(); ++i) {
        if (!host::RowsAhead::inShare(i, from, share, shares)) continue;
        if (places.size() > 1) {
            array += ',';
            places += ',';
        }
        array += '"';
        for (const char ch : codes[i]) {
            if (ch == '"' || ch == '\\') array += '\\';
            array += ch;
        }
        array += '"';
        places += std::to_string(i);
    }
    return {array + '}', places + '}'};
}

}  // namespace

HistoryStream::HistoryStream(const Connection& run, const std::string& snapshot,
                             const host::CodeList& codes, std::size_t from, host::DayRange days,
                             std::size_t share, std::size_t shares)
    : runName_(run.name()), days_(days) {
    db_ = Connection::open(run.url());
    db_.command("SET application_name = 'kolt3 historial'; "
                "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET TRANSACTION SNAPSHOT " +
                db_.literal(snapshot) +
                "; SET LOCAL enable_seqscan = off; SET LOCAL jit = off; SET LOCAL lock_timeout = "
                "1000");
    // The table's lock, taken here for the copy: the run's own transaction
    // holds its share already, so a wait means another program asks for the
    // table whole and waits for the run; the run's connection reads on.
    try {
        amountType_ = db_.exec("SELECT VALOR FROM NOMINA_HIST LIMIT 0").columnType(0);
    } catch (const host::RunAbort& e) {
        if (db_.lastErrorState() == "55P03") throw host::DataSourceError(e.what());
        throw;
    }
    // Each employee's rows by the lookup index (code without trailing blanks,
    // byte order; then date), as the run's own queries of one employee read
    // them; the employees in the order of the selection.
    const auto [array, places] = arrayTexts(codes, from, share, shares);
    const std::string sql =
        std::string("COPY (SELECT s.n, h.FECHA::text, h.CONCEPTO::text, h.VALOR") +
        (amountType_ == kFloat8 ? "" : "::text") + " FROM unnest(" + db_.literal(array) +
        "::text[], " + db_.literal(places) +
        "::bigint[]) AS s(code, n) CROSS JOIN LATERAL (SELECT FECHA, CONCEPTO, "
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
    copy_ = std::make_unique<BinaryCopy>(c);
}

HistoryStream::~HistoryStream() = default;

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
    if (ended || PQstatus(c) == CONNECTION_BAD)
        throw host::RunAbort("se perdió la conexión con la base de datos " + runName_ + ": " +
                             message);
    throw host::RunAbort("no se pudo leer el historial de nómina de la base de datos " + runName_ +
                         ": " + message);
}

bool HistoryStream::next(Row& row) {
    const BinaryCopy::Got got = copy_->next();
    if (got == BinaryCopy::Got::End) return false;
    if (got == BinaryCopy::Got::Failed) fail(copy_->failure());
    const auto& f = copy_->fields();
    if (f.size() != 4 || !f[0] || f[0]->size() != 8) fail(nullptr);
    row.position = static_cast<std::size_t>(BinaryCopy::be64(f[0]->data()));
    row.day = f[1] ? isoToDay(*f[1]) : std::nullopt;
    // The concept's code without its trailing blanks, as rtrim() gives it.
    row.conceptCode = f[2].value_or(std::string_view());
    while (!row.conceptCode.empty() && row.conceptCode.back() == ' ')
        row.conceptCode.remove_suffix(1);
    row.amount = 0.0;
    if (f[3]) {
        if (amountType_ == kFloat8) {
            if (f[3]->size() != 8) fail(nullptr);
            const std::uint64_t bits = BinaryCopy::be64(f[3]->data());
            double real = 0.0;
            std::memcpy(&real, &bits, sizeof real);
            row.amount = std::isfinite(real) ? real : 0.0;  // NaN, Infinity: 0
        } else {
            row.amount = realOf(*f[3], amountType_);
        }
    }
    return true;
}

}  // namespace kolt3::postgres
