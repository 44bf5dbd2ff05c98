#include "bench/scale/scan.h"

#include <chrono>

#include "base/dates.h"
#include "host/postgres/connection.h"
#include "host/sqlite/database.h"

namespace kolt3::bench {

namespace {

using Clock = std::chrono::steady_clock;

// The days scanned: all of them when the run named none.
host::DayRange scannedDays(std::optional<host::DayRange> days) {
    return days.value_or(host::DayRange{-1'000'000'000, 1'000'000'000});
}

}  // namespace

ScanResult scanSqlite(const std::string& path, std::optional<host::DayRange> days) {
    auto db = sqlite::Database::open(path, sqlite::Database::Mode::Existing);
    const auto t = Clock::now();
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
    db.command("BEGIN");
    db.exec("DECLARE kolt3_scan NO SCROLL CURSOR FOR SELECT rtrim(EMPLEADO) COLLATE \"C\", FECHA, "
            "rtrim(CONCEPTO), "
            "VALOR FROM NOMINA_HIST WHERE rtrim(EMPLEADO) COLLATE \"C\" >= '' AND FECHA BETWEEN $1 "
            "AND $2 "
            "ORDER BY rtrim(EMPLEADO) COLLATE \"C\", FECHA",
            {dayToIso(d.first), dayToIso(d.last)});
    ScanResult r;
    double sum = 0.0;
    std::size_t bytes = 0;
    for (;;) {
        postgres::Result block = db.exec("FETCH 2000 FROM kolt3_scan");
        if (block.rows() == 0) break;
        for (int i = 0; i < block.rows(); ++i) {
            bytes += block.view(i, 0).size() + block.view(i, 2).size();
            if (block.day(i, 1)) sum += block.real(i, 3);
            ++r.rows;
        }
    }
    db.command("COMMIT");
    r.seconds = std::chrono::duration<double>(Clock::now() - t).count();
    if (sum == 0.5 && bytes == 0) r.rows = -1;
    return r;
}

}  // namespace kolt3::bench
