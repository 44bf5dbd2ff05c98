// The globals a run starts from, set in one place for the command, the
// benchmarks and the tests: web or interactive, the period, the year, the
// user and the folder of the run's files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/records.h"

namespace kolt3 {

struct RunStart {
    bool web = true;                   // the system's web process, else an interactive run
    std::optional<std::int32_t> from;  // the period's first day (day number)
    std::optional<std::int32_t> to;    // and its last
    std::string year;                  // SYF:ANO; empty: the year of the last day
    std::string user;                  // GLO:USUARIO, as given
    std::string pathbase;              // the folder of the run's files, UTF-8
};

// Sets SYF:PROCESO_WEB, the period (GLO:F_I and GLO:F_F, and the year and
// month the period starts in, GLO:ANO and GLO:MES, which the report shows),
// SYF:ANO, GLO:USUARIO and SYF:PATHBASE; a day not given leaves its globals
// as they are.
void setRunGlobals(host::Globals& g, const RunStart& run);

}  // namespace kolt3
