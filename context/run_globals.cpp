/*
 * Converts a run's start values into the forms the host globals hold: packed dates, pieces of ISO
 * text and Windows-1252.
 */
#include "context/run_globals.h"

#include "base/dates.h"
#include "base/encoding.h"
#include "context/web_mode.h"

namespace kolt3 {

void setRunGlobals(host::Globals& g, const RunStart& run) {
    if (run.from) {
        g.GLO_F_I = dayToPacked(*run.from);
        const std::string iso = dayToIso(*run.from);
        g.GLO_ANO = iso.substr(0, 4);
        g.GLO_MES = iso.substr(5, 2);
    }
    if (run.to) g.GLO_F_F = dayToPacked(*run.to);
    // With neither a year nor a last day, SYF_ANO is cleared, not kept.
    g.SYF_ANO = !run.year.empty() ? run.year
                : run.to          ? dayToIso(*run.to).substr(0, 4)
                                  : std::string();
    g.SYF_PROCESO_WEB = run.web ? std::string(kWebProcess) : "kolt3";
    g.SYF_PATHBASE = utf8ToCp1252(run.pathbase);
    g.GLO_USUARIO = run.user;
}

}  // namespace kolt3
