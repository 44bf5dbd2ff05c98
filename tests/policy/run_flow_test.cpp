/*
 * Runs the whole procedure through runKolt3 on an in-memory host and checks what it leaves behind:
 * trace lines, text files, message boxes, prompts and the employee selection. The fixture supplies
 * a complete period, a UVT for 2026 and tracing switched off, so a test changes only the setting
 * it is about, before calling run(). Calling web() first selects the unattended path, where
 * problems go to the trace; without it the run opens the device dialog and talks to the user. No
 * employee is ever added, so a run that gets as far as the walk finds nobody to list.
 */
#include "policy/run_flow.h"

#include <gtest/gtest.h>

#include "base/dates.h"
#include "context/web_mode.h"
#include "host/memory/memory_host.h"
#include "tests/support/days.h"
#include "tests/support/golden_lines.h"
#include "tests/support/trace_values.h"

namespace kolt3 {
namespace {

using testing::kJan1;
using testing::kJun30;

// The host h is obtained from mem, so mem has to stay declared before it.
class RunFlowTest : public ::testing::Test {
protected:
    host::memory::MemoryHost mem;
    host::Host& h = mem.host();

    void SetUp() override {
        host::Globals& g = mem.globals();
        mem.cpt().Concepto = "RF01";
        g.GLO_F_I = dayToPacked(kJan1);
        g.GLO_F_F = dayToPacked(kJun30);
        g.SYF_ANO = "2026";
        g.SYF_PATHBASE = "/base/";
        g.GLO_USUARIO = "ANA";
        // The UVT is looked up by the year in SYF_ANO. A test that changes that year, or sets the
        // value to 0, makes it count as missing.
        mem.setLegal("UVT", "2026", 52374);
        mem.setParam("RF01", "RetDebug", "0");
        mem.setParam("RF01", "RetDebugEmp", "");
    }
    void web() { mem.globals().SYF_PROCESO_WEB = "Prax.exe"; }
    void run() { runKolt3(h); }
};

// Letter case and trailing blanks do not matter, but the rest must match whole: a leading blank or
// one more character, as in Prax.exe2, means interactive mode.
TEST_F(RunFlowTest, ModeFollowsTheWebExecutableName) {
    struct Case {
        const char* executable;
        bool web;
    } cases[] = {{"Prax.exe", true},   {"PRAX.EXE", true},   {"prax.exe   ", true}, {"", false},
                 {" Prax.exe", false}, {"Prax.exe2", false}, {"nomina.exe", false}};
    for (const Case& k : cases) {
        host::Globals g;
        g.SYF_PROCESO_WEB = k.executable;
        EXPECT_EQ(isWebMode(g), k.web) << "'" << k.executable << "'";
    }
}

TEST_F(RunFlowTest, WebRunNamesItsTextFileAndLogsTheStart) {
    web();
    mem.globals().SYF_DESTINO = "Pantalla";
    run();
    const host::Globals& g = mem.globals();
    // str() keeps the padding of the field, hence the two blanks at the end. The Pantalla set
    // before the run is overwritten, as a web run lists to a file.
    EXPECT_EQ(g.SYF_DESTINO.str(), "ARCHIVO  ");
    // The name is SYF_PATHBASE, then KOLT3, then the user, then .txt: /base/ and ANA give
    // /base/KOLT3ANA.txt.
    EXPECT_EQ(g.SYF_TMPFILE.trimmed(), "/base/KOLT3ANA.txt");
    EXPECT_EQ(g.SYF_PROCESO.trimmed(), "KOLT3");
    ASSERT_FALSE(mem.traceLines.empty());
    EXPECT_EQ(testing::traceMismatch(mem.traceLines[0], {"iniciando",
                                                         {{"iniciando", "KOLT3"},
                                                          {"syf:tmpfile", "/base/KOLT3ANA.txt"}}}),
              "");
    EXPECT_EQ(mem.devDialogCalls, 0);
    // Checked with count() first, because indexing the map on the next line would itself create an
    // empty entry for a file that was not written.
    ASSERT_EQ(mem.textFiles.count("/base/KOLT3ANA.txt"), 1u);
    EXPECT_EQ(mem.textFiles["/base/KOLT3ANA.txt"].size(), 1u);  // the header line
    EXPECT_EQ(g.GLOBALREQUEST, 0);
    EXPECT_EQ(g.GLOBALRESPONSE, 0);
}

// The path base alone is 71 characters long, so the 60 that fit are all d and nothing of the
// slash, the user or the extension is left.
TEST_F(RunFlowTest, WebFileNameIsCutAt60Characters) {
    web();
    mem.globals().SYF_PATHBASE = std::string(70, 'd') + "/";
    run();
    EXPECT_EQ(mem.globals().SYF_TMPFILE.str(), std::string(60, 'd'));
}

// The stop comes after the text file is opened and before employees are selected: the file holds
// its header line, and the selection is still empty.
TEST_F(RunFlowTest, MissingDatesStopTheRunInWebMode) {
    web();
    mem.globals().GLO_F_I = PackedDate{};
    run();
    testing::expectTraceValues(mem.traceLines,
                               {{"iniciando",
                                 {{"iniciando", "KOLT3"}, {"syf:tmpfile", "/base/KOLT3ANA.txt"}}},
                                {"PRAX", {{"recalculo", "MAL"}, {"ATENCION", "proceso"}}}});
    EXPECT_TRUE(mem.lastEmpSelection.empty());
    EXPECT_EQ(mem.textFiles["/base/KOLT3ANA.txt"].size(), 1u);
}

// Two things are wrong at once, no end date and no UVT for 2031. The UVT gets a line of its own,
// but the stop is reported once, after it.
TEST_F(RunFlowTest, MissingUvtIsLoggedBeforeTheOneStopMessage) {
    web();
    mem.globals().GLO_F_F = PackedDate{};
    mem.globals().SYF_ANO = "2031";
    run();
    testing::expectTraceValues(mem.traceLines,
                               {{"iniciando",
                                 {{"iniciando", "KOLT3"}, {"syf:tmpfile", "/base/KOLT3ANA.txt"}}},
                                {"Tabla", {{"ValorUVT", "No"}, {"SYF:ANO", 2031}}},
                                {"PRAX", {{"recalculo", "MAL"}, {"ATENCION", "proceso"}}}});
    // Besides the values compared above, the lines must equal the golden file character for
    // character.
    EXPECT_EQ(mem.traceLines, testing::goldenLines("tests/policy/golden/MissingUvt.trace"));
}

// The missing UVT is traced in interactive mode too, while the stop itself goes to a message box.
// The same text about the dates is shown although here only the UVT is at fault.
TEST_F(RunFlowTest, InteractiveStopShowsAMessageBox) {
    mem.setLegal("UVT", "2026", 0);  // a value of 0 counts as missing
    mem.devDialogDestination = "Pantalla";
    run();
    testing::expectTraceValues(mem.traceLines,
                               {{"Tabla", {{"ValorUVT", "No"}, {"SYF:ANO", 2026}}}});
    EXPECT_EQ(mem.messages,
              (std::vector<std::string>{
                  "ATENCION proceso no continuado|Fechas para el recalculo MAL DEFINIDAS "}));
    EXPECT_TRUE(mem.textFiles.empty());
}

// A response of 0 is a cancelled dialog. The run ends there, before it traces, opens a file, shows
// a message or selects employees.
TEST_F(RunFlowTest, CancelledDeviceDialogLeavesNothing) {
    mem.devDialogResponse = 0;
    run();
    EXPECT_EQ(mem.devDialogCalls, 1);
    EXPECT_TRUE(mem.traceLines.empty());
    EXPECT_TRUE(mem.textFiles.empty());
    EXPECT_TRUE(mem.messages.empty());
    EXPECT_TRUE(mem.lastEmpSelection.empty());
}

// The destination is recognised in any letter case, and .syt is added to the file name the user
// has set.
TEST_F(RunFlowTest, InteractiveArchivoWritesTheSytFile) {
    mem.devDialogDestination = "aRCHIVO";
    mem.globals().SYF_TMPFILE = "/tmp/lista";
    run();
    ASSERT_EQ(mem.textFiles.count("/tmp/lista.syt"), 1u);
    EXPECT_EQ(mem.textFiles["/tmp/lista.syt"].size(), 1u);
}

// The user's filter loses its trailing blanks and is added in parentheses, so an OR inside it
// cannot undo the fixed conditions on ESTADO and IND_P_LIQ. With nobody listed, the last trace
// line shows the whole selection.
TEST_F(RunFlowTest, ARunWithNobodyListedSaysSo) {
    web();
    mem.globals().GLO_FILTRADO = "EMP.TIPO_NOMINA = 'QUIN'   ";
    run();
    EXPECT_EQ(mem.lastEmpSelection,
              "SELECT * FROM EMP WHERE EMP.ESTADO = ' ' AND EMP.IND_P_LIQ <> '0' AND "
              "(EMP.TIPO_NOMINA = 'QUIN')");
    ASSERT_FALSE(mem.traceLines.empty());
    const testing::LineValues nothing =
        {"Calculos",
         {{"filtrado", "SELECT * FROM EMP WHERE EMP.ESTADO = ' ' AND EMP.IND_P_LIQ <> '0' AND "
                       "(EMP.TIPO_NOMINA = 'QUIN')"}}};
    EXPECT_EQ(testing::traceMismatch(mem.traceLines.back(), nothing), "");
}

// The error line, with the database's message followed by the SQL, comes next to last. The closing
// line about an empty listing still follows, so the refusal did not end the run. Without a filter
// no parentheses are added.
TEST_F(RunFlowTest, ARefusedSelectionIsLoggedAndTheWalkGoesOn) {
    web();
    mem.failEmpSelection = "near \"WHERE\": syntax error";
    run();
    ASSERT_GE(mem.traceLines.size(), 3u);
    const std::string sql = "SELECT * FROM EMP WHERE EMP.ESTADO = ' ' AND EMP.IND_P_LIQ <> '0'";
    const testing::LineValues refused = {"Error", {{"SQL", "near \"WHERE\": syntax error " + sql}}};
    EXPECT_EQ(testing::traceMismatch(mem.traceLines[mem.traceLines.size() - 2], refused), "");
    EXPECT_EQ(testing::traceMismatch(mem.traceLines.back(), {"Calculos", {{"filtrado", sql}}}), "");
}

// Interactively the refused SQL is copied to the clipboard, and the prompt shows the same text
// after the database's message.
TEST_F(RunFlowTest, InteractiveRefusedSelectionGoesToTheClipboardAndAStopPrompt) {
    mem.devDialogDestination = "Pantalla";
    mem.failEmpSelection = "no such column: X";
    mem.globals().GLO_FILTRADO = "X = 1";
    run();
    const std::string sql =
        "SELECT * FROM EMP WHERE EMP.ESTADO = ' ' AND EMP.IND_P_LIQ <> '0' AND (X = 1)";
    EXPECT_EQ(mem.clipboard, sql);
    EXPECT_EQ(mem.stopPrompts, (std::vector<std::string>{"Error de SQL no such column: X " + sql}));
}

TEST_F(RunFlowTest, ATracedEmployeeSwitchesTheRunLevelLinesOn) {
    web();
    mem.setParam("RF01", "RetDebugEmp", "1001");
    // The version text is set so that a header line, if one were written, would shift the indexes
    // checked below. Index 0 is the start line of the web run.
    mem.globals().SYF_CNFOPCION = "kolt3 test";
    run();
    ASSERT_GE(mem.traceLines.size(), 4u);
    // "RetDebug" is 0, so the two run header lines are not written, but the
    // run-level lines after the switch are.
    EXPECT_EQ(testing::traceMismatch(mem.traceLines[1],
                                     {"LOC:F_INI",
                                      {{"LOC:F_INI", "01.01.2026"}, {"LOC:F_FIN", "30.06.2026"}}}),
              "");
    // Compares only the start of the line, as rfind with position 0 matches nowhere else. The
    // leading blank belongs to the line.
    EXPECT_EQ(mem.traceLines[2].rfind(" FILTRADO SELECT * FROM EMP", 0), 0u);
    EXPECT_EQ(testing::traceMismatch(mem.traceLines[3], {"RetDebugEmp",
                                                         {{"RetDebugEmp", "1001"},
                                                          {"LOC:F_FIN", "30.06.2026"},
                                                          {"GLO:F_F", "30.06.2026"}}}),
              "");
}

// With RetDebug itself at 1 the header lines are written as well. The version line, third in the
// trace, takes its text from SYF_CNFOPCION.
TEST_F(RunFlowTest, RetDebugOnWritesTheRunHeader) {
    web();
    mem.setParam("RF01", "RetDebug", "1");
    mem.globals().SYF_CNFOPCION = "kolt3 test";
    run();
    ASSERT_GE(mem.traceLines.size(), 3u);
    EXPECT_EQ(testing::traceMismatch(mem.traceLines[2], {"Version", {{"Version", "kolt3 test"}}}),
              "");
}

// A failed policy query is logged with prf before the database's message, and the employee
// selection is still made afterwards.
TEST_F(RunFlowTest, ARefusedPolicySelectionIsLoggedAndTheRunGoesOn) {
    web();
    mem.failPrfSelection = "no such table: PRF";
    run();
    ASSERT_GE(mem.traceLines.size(), 2u);
    EXPECT_EQ(testing::traceMismatch(mem.traceLines[1],
                                     {"Error", {{"SQL", "prf no such table: PRF"}}}),
              "");
    EXPECT_FALSE(mem.lastEmpSelection.empty());
}

}  // namespace
}  // namespace kolt3
