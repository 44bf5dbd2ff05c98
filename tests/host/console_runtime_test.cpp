/*
 * Writes text files through the console runtime and looks at the folder after each step.
 * textMakeNew begins a file, textAppend adds lines to it and textClose puts it in place; each
 * returns an empty text on success and the error otherwise. Completed files are then listed in
 * writtenFiles(), and files that could not be made or put in place in failures().
 */
#include "host/console/console_runtime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "host/memory/memory_host.h"
#include "tests/support/file_content.h"

namespace kolt3::console {
namespace {

namespace fs = std::filesystem;

// The runtime's text files in a folder of their own: written under a
// temporary name beside the final one, renamed when closed complete.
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
    // The runtime runs in this same process, so the number matches: out.txt in process 123 is
    // out.txt.tmp123.
    static std::string temporary(const std::string& name) { return name + ".tmp" + std::to_string(::getpid()); }
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }

    fs::path dir;
    host::memory::MemoryHost data;
    // Declared after data because members are built in that order and the runtime is made from it.
    ConsoleRuntime runtime{data, ConsoleSettings{}};
};

TEST_F(ConsoleTextFiles, ACompleteFileAppearsUnderItsNameOnlyWhenClosed) {
    // Trailing blanks are dropped from the name, and from each line too: uno with three blanks is
    // stored as uno and a line end.
    ASSERT_EQ(runtime.textMakeNew(path("out.txt") + "   "), "");
    EXPECT_EQ(runtime.textAppend("uno   "), "");
    EXPECT_EQ(runtime.textAppend("dos"), "");
    EXPECT_EQ(files(), (std::set<std::string>{temporary("out.txt")}));

    ASSERT_EQ(runtime.textClose(), "");
    EXPECT_EQ(files(), (std::set<std::string>{"out.txt"}));
    EXPECT_EQ(test_support::fileBytes(path("out.txt")), "uno\r\ndos\r\n");
    ASSERT_EQ(runtime.writtenFiles().size(), 1u);
    EXPECT_EQ(runtime.writtenFiles()[0].name, path("out.txt"));
    EXPECT_EQ(runtime.writtenFiles()[0].lines, 2);
    EXPECT_TRUE(runtime.failures().empty());
    EXPECT_EQ(runtime.textAppend("tres"), "el archivo no est\xC3\xA1 abierto");
}

TEST_F(ConsoleTextFiles, AnEarlierFileStandsUntilTheNewOneIsComplete) {
    // The stream is a temporary, closed at the end of this statement, so the old text is on disk
    // before the new file begins.
    std::ofstream(path("out.txt")) << "anterior\r\n";
    ASSERT_EQ(runtime.textMakeNew(path("out.txt")), "");
    runtime.textAppend("nuevo");
    EXPECT_EQ(test_support::fileBytes(path("out.txt")), "anterior\r\n");
    ASSERT_EQ(runtime.textClose(), "");
    EXPECT_EQ(test_support::fileBytes(path("out.txt")), "nuevo\r\n");
}

// A file left open is never completed: neither a second file begun nor
// the end of the runtime renames it, and its temporary file goes.
TEST_F(ConsoleTextFiles, AFileLeftOpenLeavesNothingBehind) {
    {
        // A runtime of its own, so that the end of the block destroys it while second.txt is still
        // open.
        ConsoleRuntime ending(data, ConsoleSettings{});
        ASSERT_EQ(ending.textMakeNew(path("first.txt")), "");
        ending.textAppend("a");
        // Beginning the second file discards the first, whose temporary file is gone at the check
        // below.
        ASSERT_EQ(ending.textMakeNew(path("second.txt")), "");
        ending.textAppend("b");
        EXPECT_EQ(files(), (std::set<std::string>{temporary("second.txt")}));
    }
    EXPECT_TRUE(files().empty());
}

TEST_F(ConsoleTextFiles, FailuresNameTheFileAndLeaveNoTemporaryFile) {
    // A folder that does not exist: the file cannot be made.
    const std::string missing = path("no/such/out.txt");
    EXPECT_NE(runtime.textMakeNew(missing), "");
    EXPECT_NE(runtime.textAppend("x"), "");
    EXPECT_EQ(runtime.textClose(), "el archivo no est\xC3\xA1 abierto");
    // A folder where the file should go: the rename fails.
    fs::create_directories(path("taken.txt") + "/inside");
    ASSERT_EQ(runtime.textMakeNew(path("taken.txt")), "");
    runtime.textAppend("x");
    EXPECT_NE(runtime.textClose(), "");
    EXPECT_EQ(files(), (std::set<std::string>{"taken.txt"}));
    EXPECT_TRUE(fs::is_directory(path("taken.txt")));

    // Only the failed creation and the failed rename count; appending or closing with no file open
    // returns an error but adds no entry.
    ASSERT_EQ(runtime.failures().size(), 2u);
    // rfind from position 0 tests the beginning only, because the system's own reason follows the
    // colon.
    EXPECT_EQ(runtime.failures()[0].rfind("no se pudo escribir " + missing + ": ", 0), 0u) << runtime.failures()[0];
    EXPECT_EQ(runtime.failures()[1].rfind("no se pudo escribir " + path("taken.txt") + ": ", 0), 0u)
        << runtime.failures()[1];
    EXPECT_TRUE(runtime.writtenFiles().empty());
}

}  // namespace
}  // namespace kolt3::console
