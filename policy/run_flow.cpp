#include "policy/run_flow.h"

#include <memory>
#include <string>

#include "base/text.h"
#include "context/calc_context.h"
#include "context/web_mode.h"
#include "output/text_export.h"
#include "output/trace_log.h"
#include "policy/employee_loop.h"
#include "policy/run_parameters.h"

namespace kolt3 {

namespace {

bool isDestination(host::Host& h, const char* name) {
    return sameTextNoCase(h.data.globals().SYF_DESTINO, name);
}

void resetRequest(host::Host& h) {
    host::Globals& g = h.data.globals();
    g.GLOBALREQUEST = 0;
    g.GLOBALRESPONSE = 0;
}

// Web mode: the destination is the text file, named after the base path,
// the process and the user.
void prepareWebOutput(host::Host& h) {
    host::Globals& g = h.data.globals();
    g.SYF_DESTINO = upper("Archivo");
    g.SYF_TMPFILE = std::string(g.SYF_PATHBASE.trimmed()) + std::string(g.SYF_PROCESO.trimmed()) +
                    std::string(rtrim(g.GLO_USUARIO)) + ".txt";
    logDirect(h, "  iniciando ", g.SYF_PROCESO, "syf:tmpfile ", Trim{g.SYF_TMPFILE});
    makeExportNew(h, g.SYF_TMPFILE.trimmed());
}

void prepareInteractiveOutput(host::Host& h) {
    host::Globals& g = h.data.globals();
    h.runtime.progressOpen("Generando Reporte");
    if (isDestination(h, "Archivo")) {
        makeExportNew(h, std::string(g.SYF_TMPFILE.trimmed()) + ".syt");
    }
}

void runCalculationDriver(CalcContext& c, host::Host& h) {
    if (!readRunParameters(c, h)) return;
    walkEmployees(c, h);
}

}  // namespace

void runKolt3(host::Host& h) {
    // The context lives for this call only; every way out releases it.
    auto context = std::make_unique<CalcContext>();
    CalcContext& c = *context;
    host::Globals& g = h.data.globals();

    resetRequest(h);
    g.GLO_FECHA = h.runtime.today();
    g.GLO_HORA = h.runtime.clockTime();
    g.SYF_PROCESO = "KOLT3";

    const bool web = isWebMode(g);
    if (web) {
        prepareWebOutput(h);
    } else {
        h.system.O_GETDEV();
        if (g.GLOBALRESPONSE != 1) return;
    }
    resetRequest(h);
    if (!web) prepareInteractiveOutput(h);
    if (isDestination(h, "Archivo")) writeHeaderLine(h);

    runCalculationDriver(c, h);

    if (isDestination(h, "Archivo")) closeExport(h);
    if (!web) h.runtime.progressClose();
}

}  // namespace kolt3
