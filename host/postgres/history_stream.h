// The run's payroll history as one stream in the order of the employee
// selection: a second connection to the server, on the snapshot of the
// run's transaction (so it reads exactly the rows the run sees), copies
// the rows of the selected employees (NOMINA_HIST, dated within the run's
// days, by date as the lookup index holds them) in binary, each row tagged
// with its employee's place in the selection. The server reads ahead
// while the run calculates, and no row costs a round trip.
#pragma once

#include <libpq-fe.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/engine/code_list.h"
#include "host/engine/payroll_amounts.h"
#include "host/postgres/binary_copy.h"
#include "host/postgres/connection.h"

namespace kolt3::postgres {

class HistoryStream {
public:
    // Opens the connection and starts the copy of the rows of codes[from]
    // on, of the places in share of shares (host::RowsAhead::inShare).
    // run: the run's connection, whose transaction exported snapshot
    // (pg_export_snapshot()). Throws DataSourceError when the connection
    // cannot be opened, the snapshot not taken up or the copy not started
    // (the caller reads the history another way).
    HistoryStream(const Connection& run, const std::string& snapshot, const host::CodeList& codes,
                  std::size_t from, host::DayRange days, std::size_t share = 0,
                  std::size_t shares = 1);
    ~HistoryStream();
    HistoryStream(const HistoryStream&) = delete;
    HistoryStream& operator=(const HistoryStream&) = delete;

    struct Row {
        std::size_t position = 0;  // the employee's place in the selection
        std::optional<std::int32_t> day;
        std::string_view conceptCode;  // valid until the next call of next()
        double amount = 0.0;
    };
    // The next row; false after the last. A connection lost or a copy the
    // server ends with an error stops the run (host::RunAbort).
    bool next(Row& row);
    host::DayRange days() const { return days_; }
    const std::string& runName() const { return runName_; }

private:
    // Stops the run: r (cleared here; none: the bytes were not a copy's)
    // says why.
    [[noreturn]] void fail(PGresult* r);

    Connection db_;
    std::string runName_;
    host::DayRange days_;
    Oid amountType_ = 0;  // 701 (float8) is copied in binary, any other as text
    std::unique_ptr<BinaryCopy> copy_;
};

}  // namespace kolt3::postgres
