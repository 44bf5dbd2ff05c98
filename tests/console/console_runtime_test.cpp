// The console runtime without a terminal: the answers it takes from its
// settings, file probes and copies, the clipboard, and its text files
// staged until the run is saved.
#include "host/console/console_runtime.h"

#include <fcntl.h>
#include <unistd.h>
#include <sys/file.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/memory/memory_host.h"
#include "tests/console/terminal_capture.h"
#include "tests/support/file_content.h"
#include "tests/support/scratch_folder_test.h"

namespace kolt3::console {
namespace {

namespace fs = std::filesystem;
using host::FileState;

using test_support::fileBytes;

class ConsoleRuntimeTest : public test_support::ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before dir is used.
        if (HasFatalFailure()) return;
        // The base path and the user name together make up the clipboard file's name: dir/ and ANA
        // give dir/KOLT3ANA.portapapeles.txt. The base is joined as plain text, which is why it
        // ends in a slash.
        mem.globals().SYF_PATHBASE = dir.string() + "/";
        mem.globals().GLO_USUARIO = "ANA";
    }
};

TEST_F(ConsoleRuntimeTest, TheDeviceDialogTakesItsAnswerFromTheSettings) {
    struct Case {
        std::optional<std::string> destination;
        bool yes;
        std::uint8_t response;
        const char* destino;
    } cases[] = {
        {"MetaFile", false, 1, "MetaFile "},
        {std::nullopt, true, 1, "Pantalla "},   // every question with its default
        {std::nullopt, false, 0, "         "},  // nobody to ask: cancelled
    };
    for (const Case& k : cases) {
        host::memory::MemoryHost m;
        ConsoleRuntime rt(m, ConsoleSettings{k.destination, false, false, std::nullopt, k.yes});
        rt.O_GETDEV();
        EXPECT_EQ(m.globals().GLOBALRESPONSE, k.response);
        EXPECT_EQ(m.globals().SYF_DESTINO.str(), k.destino);
        EXPECT_EQ(rt.dialogCancelled(), k.response == 0);
    }
}

TEST_F(ConsoleRuntimeTest, QuestionsWithoutATerminalTakeTheirDefaultsAndNeverWait) {
    ConsoleRuntime rt(mem, ConsoleSettings{});
    EXPECT_EQ(rt.messageBox("1001 %    4.08", "Sigue Mostrando?", host::Icon::Information,
                            host::Buttons::OkNo, host::Answer::Ok),
              host::Answer::Ok);
    EXPECT_NO_THROW(rt.stopPrompt("Error de SQL RRU disco lleno"));  // the run goes on
    struct NoPages final : PreviewPages {
        int count() const override { return 0; }
        std::vector<std::string> lines(int) const override { return {}; }
        std::string writePdf(const std::string&) const override { return "sin páginas"; }
    } none;
    for (const std::optional<bool> print :
         {std::optional<bool>{}, std::optional<bool>{true}, std::optional<bool>{false}}) {
        ConsoleRuntime r(mem, ConsoleSettings{"Pantalla", false, false, print, false});
        EXPECT_EQ(r.showPreview(none, ""), print.value_or(false));
        EXPECT_TRUE(r.previewShown());
        EXPECT_FALSE(r.previewSeen()) << "nobody was there to see it";
        EXPECT_EQ(r.printAsked(), print.value_or(false));
    }
}

// On a terminal the status line counts the employees done, a count of one
// in the singular.
TEST_F(ConsoleRuntimeTest, TheStatusLineCountsInTheNumberTheCountTakes) {
    struct Case {
        int employees;
        const char* last;    // the line drawn for the last employee
        const char* closed;  // the line left when it closes
    };
    const Case cases[] = {
        {1, "Generando Reporte [0 procesados] E1", "Generando Reporte: 1 empleado procesado\n"},
        {2, "Generando Reporte [1 procesado] E2", "Generando Reporte: 2 empleados procesados\n"},
        {3, "Generando Reporte [2 procesados] E3", "Generando Reporte: 3 empleados procesados\n"},
    };
    for (const Case& c : cases) {
        test_support::StandardErrorOnTerminal err;
        {
            ConsoleRuntime rt(mem, ConsoleSettings{"Pantalla", true, false, std::nullopt, false});
            rt.progressOpen("Generando Reporte");
            for (int i = 1; i <= c.employees; ++i) rt.progressText("E" + std::to_string(i));
            rt.progressClose();
        }
        const std::string text = err.bytes();
        EXPECT_NE(text.find(std::string("\r") + c.last + "\033[K"), std::string::npos) << text;
        EXPECT_TRUE(text.ends_with(std::string("\r\033[K") + c.closed)) << text;
    }
}

TEST_F(ConsoleRuntimeTest, WithoutASystemClipboardTheTextGoesToANamedFile) {
    ConsoleRuntime rt(mem, ConsoleSettings{});
    // The program's text has one byte per character, D1 for Ñ; the file receives it as UTF-8, the
    // two bytes C3 91, and a closing newline is added.
    rt.setClipboard("SELECT * FROM EMP WHERE A = '\xD1'");
    const fs::path file = dir / "KOLT3ANA.portapapeles.txt";
    EXPECT_EQ(fileBytes(file), "SELECT * FROM EMP WHERE A = '\xC3\x91'\n");
    ASSERT_EQ(rt.writtenFiles().size(), 1u);
    EXPECT_EQ(rt.writtenFiles()[0].name, file.string());
    EXPECT_EQ(rt.writtenFiles()[0].kind, ConsoleRuntime::Kind::Clipboard);
}

// A display's clipboard through xclip (stand-ins here: one that keeps the
// text, one that cannot reach its display and reads nothing).
TEST_F(ConsoleRuntimeTest, TheSystemClipboardTakesTheTextOrTheFileDoes) {
    struct Case {
        const char* xclip;
        bool copied;
    } cases[] = {{"cat > \"$(dirname \"$0\")/clip.txt\"", true}, {"exit 1", false}};
    fs::create_directory(dir / "bin");
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", ((dir / "bin").string() + ":" + path).c_str(), 1);
    ::setenv("DISPLAY", ":99", 1);
    const std::string text(1 << 20, 'x');  // more than a pipe holds
    for (const Case& k : cases) {
        SCOPED_TRACE(k.xclip);
        {
            std::ofstream script(dir / "bin" / "xclip");
            script << "#!/bin/sh\n" << k.xclip << "\n";
        }
        fs::permissions(dir / "bin" / "xclip", fs::perms::owner_all);
        fs::remove(dir / "KOLT3ANA.portapapeles.txt");
        fs::remove(dir / "bin" / "clip.txt");
        ConsoleRuntime rt(mem, ConsoleSettings{});
        rt.setClipboard(text);
        EXPECT_EQ(fs::exists(dir / "bin" / "clip.txt") &&
                      fileBytes(dir / "bin" / "clip.txt") == text,
                  k.copied);
        EXPECT_EQ(fs::exists(dir / "KOLT3ANA.portapapeles.txt"), !k.copied);
        EXPECT_EQ(rt.writtenFiles().size(), k.copied ? 0u : 1u);
    }
    ::setenv("PATH", path.c_str(), 1);
    ::unsetenv("DISPLAY");
}

TEST_F(ConsoleRuntimeTest, ProbeTellsMissingLockedEmptyAndReadablePages) {
    std::ofstream(dir / "empty.wmf").close();
    std::ofstream(dir / "full.wmf") << "page";
    std::ofstream(dir / "held.wmf") << "page";
    // A flock lock belongs to this one opening of the file, so the probe's own opening conflicts
    // with it even inside the same process. The descriptor must stay open until the probes are
    // done, since closing it drops the lock.
    const int held = ::open((dir / "held.wmf").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ConsoleRuntime rt(mem, ConsoleSettings{});
    EXPECT_EQ(rt.probeFile((dir / "missing.wmf").string()), FileState::Unreadable);
    EXPECT_EQ(rt.probeFile((dir / "empty.wmf").string()), FileState::Empty);
    EXPECT_EQ(rt.probeFile((dir / "full.wmf").string()), FileState::Readable);
    // Same content as full.wmf, so the lock alone makes the difference.
    EXPECT_EQ(rt.probeFile((dir / "held.wmf").string()), FileState::Unreadable);
    EXPECT_EQ(rt.probeFile(dir.string()), FileState::Unreadable);  // a folder is no page
    ::close(held);
}

// A copy takes its name when the run is saved; one into a missing folder
// fails at once, naming it, and leaves nothing.
TEST_F(ConsoleRuntimeTest, ACopyIsPublishedWithTheRunAndOneIntoAMissingFolderFailsNamingIt) {
    std::ofstream(dir / "page.wmf") << "page";
    ConsoleRuntime rt(mem, ConsoleSettings{});
    EXPECT_EQ(rt.copyFile((dir / "page.wmf").string(), (dir / "copy001.wmf").string()), "");
    EXPECT_FALSE(fs::exists(dir / "copy001.wmf"));
    const std::string target = (dir / "nowhere" / "copy002.wmf").string();
    const std::string error = rt.copyFile((dir / "page.wmf").string(), target);
    EXPECT_NE(error.find(target), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    ASSERT_EQ(rt.failures().size(), 1u);
    EXPECT_NE(rt.failures()[0].find(target), std::string::npos);
    EXPECT_TRUE(rt.publishFiles().empty());
    EXPECT_EQ(fileBytes(dir / "copy001.wmf"), "page");
    ASSERT_EQ(rt.writtenFiles().size(), 1u);
    EXPECT_EQ(rt.writtenFiles()[0].kind, ConsoleRuntime::Kind::PageImage);
}

// The copies are waited for on the disk together, when the run is saved: a
// copy that does not get there (here its staged file went missing) is not
// published, and the failure names its final name.
TEST_F(ConsoleRuntimeTest, ACopyThatDoesNotReachTheDiskIsNotPublished) {
    std::ofstream(dir / "page.wmf") << "page";
    ConsoleRuntime rt(mem, ConsoleSettings{});
    const std::string page = (dir / "page.wmf").string();
    ASSERT_EQ(rt.copyFile(page, (dir / "copy001.wmf").string()), "");
    ASSERT_EQ(rt.copyFile(page, (dir / "copy002.wmf").string()), "");
    int removed = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().starts_with(".copy002.wmf.")) removed += fs::remove(e);
    }
    ASSERT_EQ(removed, 1);
    const std::vector<std::string> log = rt.publishFiles();
    const std::string lost = (dir / "copy002.wmf").string();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind(" no se pudo escribir el archivo " + lost + ": ", 0), 0u) << log[0];
    ASSERT_EQ(rt.failures().size(), 1u);
    EXPECT_NE(rt.failures()[0].find(lost), std::string::npos);
    EXPECT_EQ(fileBytes(dir / "copy001.wmf"), "page");
    EXPECT_FALSE(fs::exists(lost));
    ASSERT_EQ(rt.writtenFiles().size(), 1u);
    EXPECT_EQ(rt.writtenFiles()[0].name, (dir / "copy001.wmf").string());
}

// The page images a run writes replace those of an earlier run on the same
// base: the earlier run's later pages go, the trace is told, and files that
// only look alike stay.
TEST_F(ConsoleRuntimeTest, PublishedPagesRemoveTheEarlierRunsLaterPagesOfTheSameBase) {
    const std::string base = (dir / "lista").string();
    mem.globals().SYF_TMPFILE = base;
    for (const char* name :
         {"lista001.wmf", "lista002.wmf", "lista003.wmf", "lista1000.wmf", "lista004.wmf.bak",
          "listas001.wmf", "lista00a.wmf", "lista01.wmf", "otra001.wmf"}) {
        std::ofstream(dir / name) << "earlier";
    }
    std::ofstream(dir / "page.wmf") << "page";
    ConsoleRuntime rt(mem, ConsoleSettings{});
    ASSERT_EQ(rt.copyFile((dir / "page.wmf").string(), base + "001.wmf"), "");
    const std::vector<std::string> log = rt.publishFiles();
    EXPECT_EQ(log,
              (std::vector<
                  std::string>{" Archivo " + base +
                                   "002.wmf borrado: imagen de página de una corrida anterior",
                               " Archivo " + base +
                                   "003.wmf borrado: imagen de página de una corrida anterior",
                               " Archivo " + base +
                                   "1000.wmf borrado: imagen de página de una corrida anterior"}));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"lista001.wmf", "lista004.wmf.bak", "listas001.wmf",
                                            "lista00a.wmf", "lista01.wmf", "otra001.wmf",
                                            "page.wmf", "tmp"}));
    EXPECT_EQ(fileBytes(dir / "lista001.wmf"), "page");
}

// Without a page image written, the earlier pages stay with their index.
TEST_F(ConsoleRuntimeTest, ARunWithoutPageImagesLeavesTheEarlierPages) {
    mem.globals().SYF_TMPFILE = (dir / "lista").string();
    std::ofstream(dir / "lista001.wmf") << "earlier";
    ConsoleRuntime rt(mem, ConsoleSettings{});
    ASSERT_EQ(rt.textMakeNew((dir / "lista.syt").string()), "");
    ASSERT_EQ(rt.textClose(), "");
    EXPECT_TRUE(rt.publishFiles().empty());
    EXPECT_EQ(fileBytes(dir / "lista001.wmf"), "earlier");
}

// The runtime's text files in a folder of their own: written under a
// hidden temporary name beside the final one, closed complete, and renamed
// only when the run is saved (publishFiles); a run not saved
// (withdrawFiles) leaves the earlier files.
class ConsoleTextFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kolt3_console_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    // The names in the folder, each hidden temporary one of a final name
    // shown as "(temporary NAME)".
    std::set<std::string> files() const {
        std::set<std::string> names;
        const std::string pid = "." + std::to_string(::getpid()) + "-";
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            const std::size_t at = name.rfind(pid);
            if (name.starts_with(".") && name.ends_with(".tmp") && at != std::string::npos) {
                name = "(temporary " + name.substr(1, at - 1) + ")";
            }
            names.insert(name);
        }
        return names;
    }

    fs::path dir;
    host::memory::MemoryHost data;
    ConsoleRuntime runtime{data, ConsoleSettings{}};
};

TEST_F(ConsoleTextFiles, ACompleteFileAppearsUnderItsNameOnlyWhenPublished) {
    ASSERT_EQ(runtime.textMakeNew(path("out.txt") + "   "), "");
    EXPECT_EQ(runtime.textAppend("uno   "), "");
    EXPECT_EQ(runtime.textAppend("dos"), "");
    EXPECT_EQ(files(), (std::set<std::string>{"(temporary out.txt)"}));

    ASSERT_EQ(runtime.textClose(), "");
    EXPECT_EQ(files(), (std::set<std::string>{"(temporary out.txt)"}));
    EXPECT_TRUE(runtime.writtenFiles().empty());
    EXPECT_TRUE(runtime.publishFiles().empty());
    EXPECT_EQ(files(), (std::set<std::string>{"out.txt"}));
    EXPECT_EQ(test_support::fileBytes(path("out.txt")), "uno\r\ndos\r\n");
    ASSERT_EQ(runtime.writtenFiles().size(), 1u);
    EXPECT_EQ(runtime.writtenFiles()[0].name, path("out.txt"));
    EXPECT_EQ(runtime.writtenFiles()[0].lines, 2);
    EXPECT_TRUE(runtime.failures().empty());
    // The policy's own character set, as the trace expects it.
    EXPECT_EQ(runtime.textAppend("tres"), "el archivo no est\xE1 abierto");
}

TEST_F(ConsoleTextFiles, AnEarlierFileStandsUntilTheRunIsSavedAndWhenItIsNot) {
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "not saved");
        std::ofstream(path("out.txt")) << "anterior\r\n";
        ASSERT_EQ(runtime.textMakeNew(path("out.txt")), "");
        ASSERT_EQ(runtime.textAppend("nuevo"), "");
        EXPECT_EQ(test_support::fileBytes(path("out.txt")), "anterior\r\n");
        ASSERT_EQ(runtime.textClose(), "");
        EXPECT_EQ(test_support::fileBytes(path("out.txt")), "anterior\r\n");
        if (saved) {
            EXPECT_TRUE(runtime.publishFiles().empty());
        } else {
            EXPECT_EQ(runtime.withdrawFiles(), (std::vector<std::string>{path("out.txt")}));
        }
        EXPECT_EQ(test_support::fileBytes(path("out.txt")), saved ? "nuevo\r\n" : "anterior\r\n");
        EXPECT_EQ(files(), (std::set<std::string>{"out.txt"}));
    }
}

// A file left open is never completed: neither a second file begun nor
// the end of the runtime renames it, and its temporary file goes; a file
// closed but never published goes with the runtime too.
TEST_F(ConsoleTextFiles, AFileLeftOpenOrUnpublishedLeavesNothingBehind) {
    {
        ConsoleRuntime ending(data, ConsoleSettings{});
        ASSERT_EQ(ending.textMakeNew(path("closed.txt")), "");
        ASSERT_EQ(ending.textAppend("c"), "");
        ASSERT_EQ(ending.textClose(), "");
        ASSERT_EQ(ending.textMakeNew(path("first.txt")), "");
        ASSERT_EQ(ending.textAppend("a"), "");
        ASSERT_EQ(ending.textMakeNew(path("second.txt")), "");
        ASSERT_EQ(ending.textAppend("b"), "");
        EXPECT_EQ(files(),
                  (std::set<std::string>{"(temporary closed.txt)", "(temporary second.txt)"}));
    }
    EXPECT_TRUE(files().empty());
}

TEST_F(ConsoleTextFiles, FailuresNameTheFileAndLeaveNoTemporaryFile) {
    // A folder that does not exist: the file cannot be made.
    const std::string missing = path("no/such/out.txt");
    EXPECT_NE(runtime.textMakeNew(missing), "");
    EXPECT_NE(runtime.textAppend("x"), "");
    EXPECT_EQ(runtime.textClose(), "el archivo no est\xE1 abierto");
    // A folder where the file should go: the rename fails when the run is
    // saved, and the trace is told.
    fs::create_directories(path("taken.txt") + "/inside");
    ASSERT_EQ(runtime.textMakeNew(path("taken.txt")), "");
    ASSERT_EQ(runtime.textAppend("x"), "");
    EXPECT_EQ(runtime.textClose(), "");
    const std::vector<std::string> log = runtime.publishFiles();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind(" no se pudo escribir el archivo " + path("taken.txt") + ": ", 0), 0u)
        << log[0];
    EXPECT_EQ(files(), (std::set<std::string>{"taken.txt"}));
    EXPECT_TRUE(fs::is_directory(path("taken.txt")));

    // No name at all: the refusal says so, whatever error came before.
    errno = ENOSPC;
    EXPECT_EQ(runtime.textMakeNew("   "), "falta el nombre del archivo a escribir");

    ASSERT_EQ(runtime.failures().size(), 3u);
    EXPECT_EQ(runtime.failures()[0].rfind("no se pudo escribir " + missing + ": ", 0), 0u)
        << runtime.failures()[0];
    EXPECT_NE(runtime.failures()[1].find(path("taken.txt") + ": "), std::string::npos)
        << runtime.failures()[1];
    EXPECT_EQ(runtime.failures()[2],
              "no se pudo escribir : falta el nombre del archivo a escribir");
    EXPECT_TRUE(runtime.writtenFiles().empty());
}

}  // namespace
}  // namespace kolt3::console
