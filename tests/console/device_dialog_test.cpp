// The device dialog without a terminal, and the name of the PDF the Disco
// destination prints into.
#include "host/console/device_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "host/memory/memory_host.h"

namespace kolt3::console {
namespace {

TEST(DeviceDialog, ThePdfsNameEndsInPdfOnce) {
    struct Case {
        const char* name;
        const char* pdf;
    } const cases[] = {
        {"lista", "lista.pdf"},         {"lista.pdf", "lista.pdf"}, {"LISTA.PDF", "LISTA.PDF"},
        {"lista.syt", "lista.syt.pdf"}, {"pdf", "pdf.pdf"},         {"", ".pdf"},
        {"dir/a.Pdf", "dir/a.Pdf"},
    };
    for (const Case& c : cases) EXPECT_EQ(pdfFileName(c.name), c.pdf) << c.name;
}

// Given as an option, the destination answers the dialog and keeps the
// output name; with nobody to ask and no option the dialog is cancelled.
TEST(DeviceDialog, WithoutATerminalTheOptionsAnswerIt) {
    struct Case {
        std::optional<std::string> destination;
        bool yes;
        bool cancelled;
        const char* destino;
    } const cases[] = {
        {"Disco", false, false, "Disco    "},
        {"Archivo", true, false, "Archivo  "},
        {std::nullopt, true, false, "Pantalla "},
        {std::nullopt, false, true, "         "},
    };
    for (const Case& c : cases) {
        host::memory::MemoryHost m;
        m.globals().SYF_TMPFILE = "salida";
        const ConsoleSettings settings{c.destination, false, false, std::nullopt, c.yes};
        StopSignals stops(false);
        TerminalPrompt prompt(settings, stops);
        bool checked = false;
        const OutputNameCheck check = [&](const std::string&, const std::string&) {
            checked = true;
            return std::string("refused");
        };
        EXPECT_EQ(askDevice(m.globals(), settings, prompt, check), c.cancelled);
        EXPECT_EQ(m.globals().GLOBALRESPONSE, c.cancelled ? 0 : 1);
        EXPECT_EQ(m.globals().SYF_DESTINO.str(), c.destino);
        EXPECT_EQ(std::string(m.globals().SYF_TMPFILE.str()).substr(0, 6), "salida")
            << "no name was asked for";
        EXPECT_FALSE(checked) << "a name nobody typed is not checked";
    }
}

}  // namespace
}  // namespace kolt3::console
