/*
 * Times one ordered pass over NOMINA_HIST, with one function for SQLite and one for PostgreSQL.
 * Both connect before the clock starts, so connecting is not measured, while sending or preparing
 * the query is. Each row's fields are folded into sum and bytes, and a last test on those two
 * makes the decoding count towards the result. A failure leaves by exception, never as a partial
 * count.
 */
#include "bench/scale/scan.h"

#include <chrono>
#include <cstdint>
#include <cstring>

#include "base/dates.h"
#include "host/data_source_error.h"
#include "host/postgres/binary_copy.h"
#include "host/postgres/connection.h"
#include "host/sqlite/database.h"

namespace kolt3::bench {

namespace {

using Clock = std::chrono::steady_clock;

// The days scanned: all of them when the run named none.
host::DayRange scannedDays(std::optional<host::DayRange> days) {
    // Bounds a billion days either side of day zero stand for no limit, so both queries keep a
    // single BETWEEN form.
    return days.value_or(host::DayRange{-1'000'000'000, 1'000'000'000});
}

}  // namespace

ScanResult scanSqlite(const std::string& path, std::optional<host::DayRange> days) {
    auto db = sqlite::Database::open(path, sqlite::Database::Mode::Existing);
    const auto t = Clock::now();
    // The filter and the ordering name the same RTRIM collation, so an index on EMPLEADO in that
    // collation can serve both; naming another one here could force a sort into the measured time.
    sqlite::Statement scan(db.get(),
                           "SELECT EMPLEADO, FECHA, CONCEPTO, VALOR FROM NOMINA_HIST "
                           "WHERE EMPLEADO COLLATE RTRIM >= '' AND FECHA BETWEEN ?1 AND ?2 "
                           "ORDER BY EMPLEADO COLLATE RTRIM, FECHA");
    const host::DayRange d = scannedDays(days);
    scan.bind(1, dayToIso(d.first)).bind(2, dayToIso(d.last));
    ScanResult r;
    double sum = 0.0;
    std::size_t bytes = 0;
    sqlite3_stmt* s = scan.get();
    while (scan.step()) {
        // Each column decoded once, the texts without a copy.
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, 0)) + sqlite3_column_bytes(s, 2);
        sqlite3_column_text(s, 0);
        sqlite3_column_text(s, 2);
        const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        // A row whose date is NULL or not accepted still counts in rows; only its VALOR stays out
        // of sum.
        if (date != nullptr && isoToDay(std::string_view(date, sqlite3_column_bytes(s, 1))))
            sum += scan.real(3);
        ++r.rows;
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - t).count();
    if (sum == 0.5 && bytes == 0) r.rows = -1;  // keeps the reads from being optimised away
    return r;
}

ScanResult scanPostgres(const std::string& url, std::optional<host::DayRange> days) {
    auto db = postgres::Connection::open(url);
    const auto t = Clock::now();
    const host::DayRange d = scannedDays(days);
    // One statement streamed as the server reads it, in binary: no round
    // trip a block, no value printed as text and read back.
    const std::string sql =
        "COPY (SELECT rtrim(EMPLEADO) COLLATE \"C\", FECHA, rtrim(CONCEPTO), VALOR FROM "
        "NOMINA_HIST WHERE rtrim(EMPLEADO) COLLATE \"C\" >= '' AND FECHA BETWEEN " +
        db.literal(dayToIso(d.first)) + " AND " + db.literal(dayToIso(d.last)) +
        " ORDER BY rtrim(EMPLEADO) COLLATE \"C\", FECHA) TO STDOUT (FORMAT binary)";
    PGconn* c = db.get();
    // For a COPY that starts well the first result has status PGRES_COPY_OUT and the rows follow
    // it. A query that could not be sent leaves a null pointer, which PQclear accepts.
    PGresult* started = PQsendQuery(c, sql.c_str()) == 1 ? PQgetResult(c) : nullptr;
    const bool copying = started != nullptr && PQresultStatus(started) == PGRES_COPY_OUT;
    // The message is taken before PQclear, because the result it is read from is gone afterwards.
    const std::string refused = copying ? "" : postgres::serverMessage(c, started);
    PQclear(started);
    if (!copying) throw host::DataSourceError(refused);
    ScanResult r;
    double sum = 0.0;
    std::size_t bytes = 0;
    postgres::BinaryCopy copy(c);
    postgres::BinaryCopy::Got got;
    while ((got = copy.next()) == postgres::BinaryCopy::Got::Row) {
        // Each column decoded once, the texts without a copy.
        const auto& f = copy.fields();
        // The count is checked before f[0] to f[3] are indexed below.
        if (f.size() != 4) throw host::DataSourceError("la copia no tiene cuatro columnas");
        bytes +=
            f[0].value_or(std::string_view()).size() + f[2].value_or(std::string_view()).size();
        if (f[1] && isoToDay(*f[1]) && f[3] && f[3]->size() == 8) {
            // A binary float8 is eight bytes, highest first: 1.0 arrives as 3F F0 and six zero
            // bytes. be64 puts them in order and memcpy reinterprets the bits without breaking
            // aliasing rules.
            const std::uint64_t bits = postgres::BinaryCopy::be64(f[3]->data());
            double value = 0.0;
            std::memcpy(&value, &bits, sizeof value);
            sum += value;
        }
        ++r.rows;
    }
    // The loop ends on a failure as well as at the end of the data, so the two must be told apart
    // before the figures are returned.
    if (got == postgres::BinaryCopy::Got::Failed) {
        PGresult* failure = copy.failure();
        const std::string message = postgres::serverMessage(c, failure);
        PQclear(failure);
        throw host::DataSourceError(message);
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - t).count();
    if (sum == 0.5 && bytes == 0) r.rows = -1;
    return r;
}

}  // namespace kolt3::bench
