#include "policy/run_flow.h"

#include <memory>
#include <string>

#include "base/text.h"
#include "context/calc_context.h"
#include "context/web_mode.h"
#include "output/report.h"
#include "output/report_export.h"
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

// What an interactive run opened, closed on every way out: also when a stop
// prompt ends the host program and the host unwinds through the run.
class InteractiveOutputs {
public:
    explicit InteractiveOutputs(host::Host& h) : h_(h) {}
    ~InteractiveOutputs() {
        closeReport();
        closeProgress();
    }
    InteractiveOutputs(const InteractiveOutputs&) = delete;
    InteractiveOutputs& operator=(const InteractiveOutputs&) = delete;

    void openProgress() {
        h_.runtime.progressOpen("Generando Reporte");
        progressOpen_ = true;
    }
    void closeProgress() {
        if (progressOpen_) h_.runtime.progressClose();
        progressOpen_ = false;
    }
    // Errors while opening the report leave it closed; the run goes on
    // without it and the log says why.
    void openReport() {
        const std::string error = h_.runtime.report().open(listingReport());
        if (!error.empty()) {
            logDirect(h_, " Reporte no se pudo abrir: ", error);
            return;
        }
        reportOpen_ = true;
    }
    bool reportOpen() const { return reportOpen_; }
    void closeReport() {
        if (reportOpen_) h_.runtime.report().close();
        reportOpen_ = false;
    }

private:
    host::Host& h_;
    bool progressOpen_ = false;
    bool reportOpen_ = false;
};

// Printer and progress window (interactive mode).
void preparePrinterAndProgress(host::Host& h, InteractiveOutputs& out) {
    host::Globals& g = h.data.globals();
    host::Printer& printer = h.runtime.printer();
    // "Disco" is compared exactly: only that spelling prints to a file.
    if (sameText(g.SYF_DESTINO, "Disco")) {
        g.SYF_SAVPRINTER = printer.device;
        printer.device = std::string(g.SYF_GENPRINT.trimmed());
        printer.toFile = true;
        printer.fileName = std::string(g.SYF_TMPFILE.trimmed());
    }
    printer.copies = g.SYF_NCOPIAS;
    out.openProgress();
    if (isDestination(h, "Archivo"))
        makeExportNew(h, std::string(g.SYF_TMPFILE.trimmed()) + ".syt");
}

void prepareReport(host::Host& h, InteractiveOutputs& out) {
    const host::Globals& g = h.data.globals();
    out.openReport();
    if (!out.reportOpen()) return;
    host::ReportEngine& report = h.runtime.report();
    if (g.SYF_SLCFONT != 0) {
        host::ReportFont font;
        font.typeface = std::string(g.SYF_TYPEFACE.trimmed());
        font.size = g.SYF_FONTSIZE;
        font.color = g.SYF_FONTCOLOR;
        font.style = g.SYF_FONTSTYLE;
        report.setFont(font);
    }
    if (g.SYF_LANDSCAPE != 0) report.setLandscape(6490);
    report.directToPreview();
}

// The last page, the page images, the preview and the printing.
void finishReport(CalcContext& c, host::Host& h, InteractiveOutputs& out) {
    if (!out.reportOpen()) return;
    host::ReportEngine& report = h.runtime.report();
    endReport(c, h);
    if (isDestination(h, "MetaFile")) exportPageImages(h);
    out.closeProgress();  // the preview takes the screen
    if (!report.preview()) return;
    const std::string error = report.print();
    if (!error.empty()) logDirect(h, " Impresion no realizada: ", error);
}

void restorePrinter(host::Host& h, InteractiveOutputs& out) {
    host::Printer& printer = h.runtime.printer();
    out.closeReport();  // the page list is emptied with it
    printer.device = std::string(h.data.globals().SYF_SAVPRINTER.trimmed());
    printer.toFile = false;
}

void runCalculationDriver(CalcContext& c, host::Host& h) {
    if (!readRunParameters(c, h)) return;
    walkEmployees(c, h);
}

}  // namespace

void runKolt3(host::Host& h) {
    // The context and the interactive outputs live for this call only;
    // every way out releases them.
    auto context = std::make_unique<CalcContext>();
    CalcContext& c = *context;
    InteractiveOutputs outputs(h);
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
    if (!web) preparePrinterAndProgress(h, outputs);
    if (isDestination(h, "Archivo")) writeHeaderLine(h);
    if (!web) prepareReport(h, outputs);

    runCalculationDriver(c, h);

    if (!web) finishReport(c, h, outputs);
    if (isDestination(h, "Archivo")) closeExport(h);
    if (web) return;
    restorePrinter(h, outputs);
}

}  // namespace kolt3
