#include "host/console/console_runtime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/memory/memory_host.h"
#include "tests/support/file_content.h"

namespace kolt3::console {
namespace {

namespace fs = std::filesystem;

// The runtime's text files in a folder of their own: written under a
// hidden temporary name beside the final one, closed complete, and renamed
// only when the run is saved (publishFiles); a run not saved
// (withdrawFiles) leaves the earlier files.
class ConsoleTextFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs running at the same time out of each other's
        // folder; the removal below clears what an earlier process with that number left.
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
    // Declared after data because members are built in that order and the runtime is made from it.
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
        runtime.textAppend("nuevo");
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
        ending.textAppend("c");
        ASSERT_EQ(ending.textClose(), "");
        ASSERT_EQ(ending.textMakeNew(path("first.txt")), "");
        ending.textAppend("a");
        ASSERT_EQ(ending.textMakeNew(path("second.txt")), "");
        ending.textAppend("b");
        EXPECT_EQ(files(), (std::set<std::string>{"(temporary closed.txt)", "(temporary second.txt)"}));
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
    runtime.textAppend("x");
    EXPECT_EQ(runtime.textClose(), "");
    const std::vector<std::string> log = runtime.publishFiles();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind(" no se pudo escribir el archivo " + path("taken.txt") + ": ", 0), 0u) << log[0];
    EXPECT_EQ(files(), (std::set<std::string>{"taken.txt"}));
    EXPECT_TRUE(fs::is_directory(path("taken.txt")));

    ASSERT_EQ(runtime.failures().size(), 2u);
    EXPECT_EQ(runtime.failures()[0].rfind("no se pudo escribir " + missing + ": ", 0), 0u) << runtime.failures()[0];
    EXPECT_NE(runtime.failures()[1].find(path("taken.txt") + ": "), std::string::npos) << runtime.failures()[1];
    EXPECT_TRUE(runtime.writtenFiles().empty());
}

}  // namespace
}  // namespace kolt3::console
