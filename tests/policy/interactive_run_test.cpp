// The interactive steps of a run: printer and progress window, the report
// opened, filled, finished, previewed, printed and closed, on every way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "base/dates.h"
#include "host/memory/memory_host.h"
#include "policy/run_flow.h"
#include "tests/support/days.h"
#include "tests/support/golden_lines.h"
#include "tests/support/recording_report.h"
#include "tests/support/trace_values.h"
#include "tests/support/web_run.h"

namespace kolt3 {
namespace {

using testing::kJan1;
using testing::kJun30;

using Calls = std::vector<std::string>;

// Two employees who are calculated and listed, on the in-memory host with a
// recording report engine.
class InteractiveRunTest : public ::testing::Test {
protected:
    // Declared before engine, which is built with it, so the host also outlives the engine. The
    // host gets only a plain pointer to the engine, and the fixture owns both.
    host::memory::MemoryHost mem;
    test_support::RecordingReport engine{mem};

    // Sets the globals an interactive run reads. SYF_TMPFILE is the stem of the output files, such
    // as /out/lista.syt. SYF_GENPRINT and OFICINA are two different printers, so a test can tell
    // which one was used. The UVT for 2026, the year in SYF_ANO, must not be zero, or the run
    // stops before it lists anyone.
    void SetUp() override {
        mem.reportEngine = &engine;
        host::Globals& g = mem.globals();
        g.GLO_F_I = dayToPacked(kJan1);
        g.GLO_F_F = dayToPacked(kJun30);
        g.SYF_ANO = "2026";
        g.GLO_USUARIO = "ANA";
        g.SYF_TMPFILE = "/out/lista";
        g.SYF_GENPRINT = "GENERICA";
        g.SYF_NCOPIAS = 3;
        mem.printerState.device = "OFICINA";
        mem.cpt().Concepto = "RF01";
        mem.setLegal("UVT", "2026", 100);
        mem.setLegal("UVT", "2025", 100);
        const char* params[][2] = {
            {"RetDebug", "0"},     {"RetDebugEmp", ""},     {"RetSemBas", "BASE"},
            {"RetSemPen", ""},     {"RetSemDenB", "6"},     {"RetSemDenP", "6"},
            {"RetSemDenS", "6"},   {"RetSemDenD", "6"},     {"RetVlrUVT", "100"},
            {"RetSinActEMP", "N"}, {"RetSemPm1Ps4", "A"},   {"RetAgTik", ""},
            {"RetAgrupa_2", ""},   {"RetAgrupa_Int", ""},   {"RetAgrupa_Otr", ""},
            {"RteTopDias", "0"},   {"RetFechaCorte", "0"},  {"PrfFechaCorteE", "0"},
            {"PRF:Vrb_Dep", "0"},  {"RteAgrup_Cpt_Au", ""},
        };
        for (const auto& p : params) mem.setParam("RF01", p[0], p[1]);
        mem.addGrouping("BASE", "SAL");
        testing::setUpTwoRowTable(mem);
        // Both are hired well before the period and have income in each of its months, so both are
        // listed, A before B.
        for (const char* code : {"A", "B"}) {
            host::EmpRecord e;
            e.EMPLEADO = code;
            e.APELLIDOS = std::string("APELLIDO ") + code;
            e.NOMBRES = "NOMBRE";
            e.F_ANTIGUEDAD = dayToPacked(kJan1 - 500);
            e.Procedimto = "2";
            mem.addEmployee(e);
            for (int m = 0; m < 6; ++m) mem.addHistory(code, "SAL", kJan1 + 30 * m + 10, 30000);
        }
    }
    // The destination stands for the user's choice in the device dialog and has to be set before
    // the run starts.
    void run(const char* destination) {
        mem.devDialogDestination = destination;
        runKolt3(mem.host());
    }
};

// There is one detail call per listed employee, between sending the report to the preview and
// ending the page. The progress window shows its title first and then each name.
TEST_F(InteractiveRunTest, TheReportIsFilledFinishedPreviewedAndClosedInOrder) {
    run("Pantalla");
    EXPECT_EQ(engine.calls,
              (Calls{"open", "toPreview", "detail", "detail", "endPage", "preview", "close"}));
    EXPECT_EQ(engine.definition.pageHeader.height, 1406);
    ASSERT_EQ(engine.details.size(), 2u);
    EXPECT_EQ(engine.details[0][0], "A");
    EXPECT_EQ(engine.details[1][1], "APELLIDO B NOMBRE");
    // The page header shows the UVT value the context holds at each band.
    EXPECT_EQ(engine.headers.back().back(), "100.00");
    EXPECT_EQ(mem.progressTexts, (std::vector<std::string>{"Generando Reporte", "APELLIDO A NOMBRE",
                                                           "APELLIDO B NOMBRE"}));
    EXPECT_TRUE(mem.textFiles.empty());  // "Pantalla" writes no text file
}

// The spelling matters differently per destination: Archivo is accepted in any of the tried cases,
// while only the exact Disco prints to a file. The preview comes up for all of them.
TEST_F(InteractiveRunTest, EveryDestinationGetsThePreviewAndOnlyItsOwnFiles) {
    struct Case {
        const char* destination;
        bool textFile;
        bool toFile;
    } cases[] = {{"Archivo", true, false},  {"ARCHIVO", true, false}, {"Disco", false, true},
                 {"disco", false, false},   {"DISCO", false, false},  {"MetaFile", false, false},
                 {"Pantalla", false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.destination);
        mem.textFiles.clear();
        engine.calls.clear();
        // Makes the preview ask for printing, which adds a print call before close: the seven
        // calls of a plain run with two employees become eight, with preview at index 5 and print
        // at index 6.
        engine.askToPrint = true;
        // Puts the printer back to a known state, so that a case cannot pass or fail because of
        // what the previous one left.
        mem.printerState = host::Printer{"OFICINA", 1, false, ""};
        run(k.destination);
        EXPECT_EQ(mem.textFiles.count("/out/lista.syt"), k.textFile ? 1u : 0u);
        if (k.textFile) {
            // The header line plus one line each for A and B.
            EXPECT_EQ(mem.textFiles["/out/lista.syt"].size(), 3u);
        }
        ASSERT_EQ(engine.calls.size(), 8u);
        EXPECT_EQ(engine.calls[5], "preview");
        EXPECT_EQ(engine.calls[6], "print");
        EXPECT_EQ(engine.printedWith.toFile, k.toFile);
        EXPECT_EQ(engine.printedWith.copies, 3);
        if (k.toFile) {
            EXPECT_EQ(engine.printedWith.device, "GENERICA");
            EXPECT_EQ(engine.printedWith.fileName, "/out/lista");
        } else {
            EXPECT_EQ(engine.printedWith.device, "OFICINA");
        }
        // After the run the printer prints to the printer again.
        EXPECT_FALSE(mem.printerState.toFile);
    }
}

// Disco switches to the generic printer for the print, so the user's own printer is kept in
// SYF_SAVPRINTER and must be the current one again when the run ends.
TEST_F(InteractiveRunTest, ThePrinterSavedForDiscoComesBackAtTheEnd) {
    run("Disco");
    EXPECT_EQ(mem.globals().SYF_SAVPRINTER.trimmed(), "OFICINA");
    EXPECT_EQ(mem.printerState.device, "OFICINA");
    EXPECT_FALSE(mem.printerState.toFile);
}

// Font and landscape have to reach the report after it is opened and before toPreview. Without
// these globals neither call is made, and toPreview directly follows open.
TEST_F(InteractiveRunTest, TheHostsFontAndLandscapeApplyBeforeThePagesGoToThePreview) {
    host::Globals& g = mem.globals();
    g.SYF_SLCFONT = 1;
    g.SYF_TYPEFACE = "DejaVu Sans";
    g.SYF_FONTSIZE = 8;
    g.SYF_FONTCOLOR = 255;
    g.SYF_FONTSTYLE = 700;
    g.SYF_LANDSCAPE = 1;
    run("Pantalla");
    EXPECT_EQ(Calls(engine.calls.begin(), engine.calls.begin() + 4),
              (Calls{"open", "font DejaVu Sans 8 255 700", "landscape 6490", "toPreview"}));
}

// Each page file is copied to the output stem plus a three-digit number, so the second page
// becomes lista002.wmf. The destination is given in lower case here and still works. The listing
// goes to a .wsy file with a header and two employees.
TEST_F(InteractiveRunTest, MetaFileExportsThePagesBeforeThePreview) {
    engine.pages = {"/tmp/p1.wmf", "/tmp/p2.wmf"};
    mem.files = {{"/tmp/p1.wmf", "uno"}, {"/tmp/p2.wmf", "dos"}};
    run("metafile");
    EXPECT_EQ(mem.files["/out/lista001.wmf"], "uno");
    EXPECT_EQ(mem.files["/out/lista002.wmf"], "dos");
    EXPECT_EQ(mem.textFiles["/out/lista.wsy"].size(), 3u);
    EXPECT_TRUE(engine.pages.empty());  // the page list is emptied with the report
}

// The engine's error text must end up in the last trace line. The check for an empty trace comes
// first because back() on an empty vector is undefined.
TEST_F(InteractiveRunTest, AFailedPrintIsLogged) {
    engine.askToPrint = true;
    engine.printError = "no hay impresora";
    run("Pantalla");
    ASSERT_FALSE(mem.traceLines.empty());
    EXPECT_EQ(testing::traceMismatch(mem.traceLines.back(),
                                     {"Impresion", {{"realizada:", "no hay impresora"}}}),
              "");
    EXPECT_EQ(mem.traceLines, testing::goldenLines("tests/policy/golden/FailedPrint.trace"));
}

// A zero UVT for the year stops the run before any employee, so there are no detail calls. The
// report still goes through its full open-to-close sequence.
TEST_F(InteractiveRunTest, AStoppedRunStillShowsAnEmptyReport) {
    mem.setLegal("UVT", "2026", 0);
    run("Archivo");
    EXPECT_EQ(engine.calls, (Calls{"open", "toPreview", "endPage", "preview", "close"}));
    EXPECT_EQ(mem.textFiles["/out/lista.syt"].size(), 1u);  // the header line
}

// Moving the hire dates to the last day makes the loop pass both employees over. Unlike the
// stopped run to Archivo, no text file appears, not even a header, and the single entry left in
// files is the page put there above.
TEST_F(InteractiveRunTest, NobodyListedGivesThePageHeaderOnlyAndNoImages) {
    for (host::EmpRecord& e : mem.employees) e.F_ANTIGUEDAD = dayToPacked(kJun30);  // passed over
    engine.pages = {"/tmp/p1.wmf"};
    mem.files = {{"/tmp/p1.wmf", ""}};  // a page the engine could not fill
    run("MetaFile");
    EXPECT_EQ(engine.calls, (Calls{"open", "toPreview", "endPage", "preview", "close"}));
    EXPECT_TRUE(mem.textFiles.empty());
    EXPECT_EQ(mem.files.size(), 1u);
}

// A failed open costs only the report: no preview follows, but both employees are still calculated
// and written to the text file. The error is the first trace line, ahead of anything from the
// calculation.
TEST_F(InteractiveRunTest, AReportThatCannotOpenIsLoggedAndTheRunGoesOn) {
    engine.openError = "banda de detalle demasiado alta";
    run("Archivo");
    EXPECT_EQ(engine.calls[0], "open");
    EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "preview"), 0);
    EXPECT_EQ(testing::traceMismatch(mem.traceLines.front(),
                                     {"Reporte", {{"abrir:", "banda de detalle demasiado alta"}}}),
              "");
    EXPECT_EQ(mem.textFiles["/out/lista.syt"].size(), 3u);
}

// The exception leaves runKolt3 and reaches the caller, yet close is still the last call, so the
// report is closed while the exception passes through.
TEST_F(InteractiveRunTest, TheReportIsClosedWhenTheHostEndsTheProgramDuringTheRun) {
    engine.previewThrows = true;
    EXPECT_THROW(run("Pantalla"), std::runtime_error);
    EXPECT_EQ(engine.calls.back(), "close");
}

TEST_F(InteractiveRunTest, ACancelledDialogOrAWebRunNeverTouchTheReport) {
    mem.devDialogResponse = 0;
    run("Pantalla");
    EXPECT_TRUE(engine.calls.empty());
    // The dialog is accepted again, so in the second run the web setting alone keeps the report
    // closed.
    mem.devDialogResponse = 1;
    mem.globals().SYF_PROCESO_WEB = "Prax.exe";
    run("Pantalla");
    EXPECT_TRUE(engine.calls.empty());
    // Covers both runs, as the texts are not cleared in between.
    EXPECT_EQ(mem.progressTexts.size(), 0u);
}

}  // namespace
}  // namespace kolt3
