// The run's payroll history read ahead (host/engine/rows_ahead.h) from an
// SQLite file: each thread walks NOMINA_HIST in employee code order for its
// share of the selection, with the ordered pass's statement and walk.
//
// Each thread reads through a read-only connection of its own to the
// file. They start inside the run's write transaction, so no other
// connection can change the file while they read, and the run never
// writes NOMINA_HIST: they read exactly the rows the run's own connection
// would. In a file with a rollback journal their read locks keep the run's
// connection from writing pages to the file before the commit, so the run
// keeps them in memory meanwhile (the caller watches how much).
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <memory>

#include "host/engine/code_list.h"
#include "host/engine/payroll_amounts.h"
#include "host/engine/rows_ahead.h"

namespace kolt3::sqlite {

// The ordered pass over the history, from employee ?1 on, dated ?2 to ?3:
// the run's own pass and each reading thread step the same statement.
inline constexpr const char* kHistoryPass =
    "SELECT EMPLEADO, FECHA, CONCEPTO, VALOR, rowid FROM NOMINA_HIST "
    "WHERE EMPLEADO COLLATE RTRIM >= ?1 AND FECHA BETWEEN ?2 AND ?3 "
    "ORDER BY EMPLEADO COLLATE RTRIM, FECHA";

// Starts reading the rows of codes[from] on, dated within days, from the
// file of run (whose connection is in a write transaction), with readers
// threads; seeks counts the statements they start. None when a connection
// cannot be opened or run is not writing. codes and seeks must outlive
// the reading.
std::unique_ptr<host::RowsAhead> readHistoryAhead(sqlite3* run, const host::CodeList& codes,
                                                  std::size_t from, host::DayRange days,
                                                  std::size_t readers, std::atomic<long>& seeks);

}  // namespace kolt3::sqlite
