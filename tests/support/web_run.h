// The set-up of a whole run on the memory host that several policy tests
// share: a web run of concept RF01 over the first half of 2026, and the
// withholding table its companies are taxed by.
#pragma once

#include <string>

#include "context/run_globals.h"
#include "host/memory/memory_host.h"
#include "tests/support/days.h"

namespace kolt3::testing {

// The globals of a web run for `user` (listing KOLT3<user>.txt), the UVT
// of 2026 at 100 and tracing off.
inline void setUpWebRun(host::memory::MemoryHost& mem, const std::string& user) {
    setRunGlobals(mem.globals(), {true, kJan1, kJun30, "2026", user, ""});
    mem.cpt().Concepto = "RF01";
    mem.setLegal("UVT", "2026", 100);
    mem.setParam("RF01", "RetDebug", "0");
    mem.setParam("RF01", "RetDebugEmp", "");
}

// A withholding table of class T in two rows (nothing up to 95 UVT; above
// that 19 % of what exceeds 95 UVT) and the PRF record that names it,
// returned for the test to complete.
inline host::PrfRecord& setUpTwoRowTable(host::memory::MemoryHost& mem) {
    mem.addTableRow({"T", 0, 95, 0, 0, 0});
    mem.addTableRow({"T", 95, {}, 19, 95, 0});
    mem.prfRow = host::PrfRecord{};
    mem.prfRow->Clase_TImp = "T";
    return *mem.prfRow;
}

}  // namespace kolt3::testing
