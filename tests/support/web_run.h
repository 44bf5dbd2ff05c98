// The set-up of a whole run on the memory host that several policy tests
// share: a web run of concept RF01 over the first half of 2026.
#pragma once

#include <string>

#include "base/dates.h"
#include "host/memory/memory_host.h"
#include "tests/support/days.h"

namespace kolt3::testing {

// The globals of a web run for `user` (listing KOLT3<user>.txt), the UVT
// of 2026 at 100 and tracing off.
inline void setUpWebRun(host::memory::MemoryHost& mem, const std::string& user) {
    host::Globals& g = mem.globals();
    g.SYF_PROCESO_WEB = "Prax.exe";
    g.GLO_F_I = dayToPacked(kJan1);
    g.GLO_F_F = dayToPacked(kJun30);
    g.SYF_ANO = "2026";
    g.GLO_USUARIO = user;
    mem.cpt().Concepto = "RF01";
    mem.setLegal("UVT", "2026", 100);
    mem.setParam("RF01", "RetDebug", "0");
    mem.setParam("RF01", "RetDebugEmp", "");
}

}  // namespace kolt3::testing
