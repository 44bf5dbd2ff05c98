/*
 * Pins down how AtomicFile, writeFileAtomically, copyFileAtomically and PendingFiles behave on a
 * real file system. Content is written under a temporary name, and the final name changes only at
 * commit or publish. Errors come back as text, with the empty string meaning success. Each test
 * works in its own ScratchDir, and many count its entries to show that no temporary stays behind.
 */
#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "tests/report/report_test_support.h"

namespace kolt3 {
namespace {

namespace testing = report::testing;

namespace fs = std::filesystem;

// One entry while the final name is still absent shows that the temporary lies in the same folder.
// One entry after the commit shows that it was renamed, not copied.
TEST(AtomicFile, TheFileAppearsWhenCompleteWithTheUsualPermissions) {
    testing::ScratchDir dir;
    const std::string path = dir.file("out.bin");
    AtomicFile file;
    ASSERT_EQ(file.open(path), "");
    file.write("first ");
    EXPECT_FALSE(fs::exists(path));  // only the temporary name exists so far
    EXPECT_EQ(dir.entries(), 1u);
    file.write("second");
    ASSERT_EQ(file.commit(), "");
    EXPECT_EQ(test_support::fileBytes(path), "first second");
    EXPECT_EQ(dir.entries(), 1u);
    // The mask can only be read by setting it, so the second call puts it back at once. With a
    // mask of 022 the file must have 0666 & ~022 = 0644; a temporary left at the 0600 that mkstemp
    // gives would fail here.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(AtomicFile, ReplacesAnOlderFileOnlyWhenTheNewOneIsComplete) {
    testing::ScratchDir dir;
    const std::string path = dir.file("out.txt");
    ASSERT_EQ(writeFileAtomically(path, "old"), "");
    {
        // The inner block ends the object's life without a commit: its destructor has to remove
        // the temporary and leave the old content alone.
        AtomicFile file;
        ASSERT_EQ(file.open(path), "");
        file.write("new but dropped");
    }  // never committed
    EXPECT_EQ(test_support::fileBytes(path), "old");
    EXPECT_EQ(dir.entries(), 1u);
    ASSERT_EQ(writeFileAtomically(path, "new"), "");
    EXPECT_EQ(test_support::fileBytes(path), "new");
}

TEST(AtomicFile, FailuresNameTheFileAndLeaveNothing) {
    testing::ScratchDir dir;
    std::ofstream(dir.file("plain")) << "x";
    fs::create_directory(dir.file("taken"));
    struct Case {
        std::string path;
        const char* why;
    };
    // The cases fail for reasons that hold for root too; a folder with its write permission taken
    // away would not stop root. The /proc case relies on Linux.
    const Case cases[] = {
        {dir.file("missing/out.txt"), "a folder that does not exist"},
        {dir.file("plain/out.txt"), "a folder that is a file"},
        {dir.file("taken"), "a final name that is a folder"},
        {"/proc/kolt3-out.txt", "a folder nobody may write"},
    };
    for (const Case& c : cases) {
        const std::string error = writeFileAtomically(c.path, "content");
        EXPECT_NE(error.find(c.path), std::string::npos) << c.why << ": " << error;
        // rfind with position 0 tests that the text starts with this prefix.
        EXPECT_EQ(error.rfind("no se pudo escribir el archivo ", 0), 0u) << error;
        AtomicFile file;
        // Some obstacles may show only at the rename, such as a folder under the final name. So
        // open may succeed, but then commit has to fail; either way errorNumber must be set.
        if (file.open(c.path).empty()) {
            EXPECT_NE(file.commit(), "") << c.why;
        }
        EXPECT_NE(file.errorNumber(), 0)
            << c.why;  // the system's reason, for the caller's own text
    }
    EXPECT_EQ(dir.entries(), 2u);  // plain and taken, nothing else
    EXPECT_TRUE(fs::is_directory(dir.file("taken")));
}

// The caller may name the temporary itself. Whatever lies under that name is replaced, not
// appended to, and close and commit are separate steps, so that a finished file can wait under its
// temporary name.
TEST(AtomicFile, ANamedTemporaryIsMadeAnewAndWaitsBetweenCloseAndCommit) {
    testing::ScratchDir dir;
    const std::string path = dir.file("list.syt");
    const std::string temp = path + ".tmp1";
    std::ofstream(temp) << "stale content left by a run that was killed";
    AtomicFile file;
    ASSERT_EQ(file.open(path, temp), "");
    EXPECT_TRUE(file.isOpen());
    file.write("line\r\n");
    ASSERT_EQ(file.close(), "");
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(test_support::fileBytes(temp), "line\r\n");  // complete, not yet under its name
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(file.commit(), "");
    EXPECT_EQ(test_support::fileBytes(path), "line\r\n");
    EXPECT_FALSE(fs::exists(temp));

    // Discarding after close must still remove the temporary, and the file committed earlier under
    // the same final name keeps its content.
    AtomicFile dropped;
    ASSERT_EQ(dropped.open(path, temp), "");
    dropped.write("half");
    ASSERT_EQ(dropped.close(), "");
    dropped.discard();
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(test_support::fileBytes(path), "line\r\n");
}

TEST(AtomicFile, AFullDiskFailsTheCommit) {
    testing::ScratchDir dir;
    const std::string path = dir.file("big.bin");
    {
        // The first 800 bytes fit under the limit of 1000, the second 800 do not. The results of
        // write are not looked at, so the failure has to be remembered until commit. The block
        // lifts the limit and destroys the file before the entries are counted.
        testing::FileSizeLimit full(1000);
        AtomicFile file;
        ASSERT_EQ(file.open(path), "");
        file.write(std::string(800, 'a'));
        file.write(std::string(800, 'b'));
        // The buffered bytes meet the limit by the commit at the latest.
        const std::string error = file.commit();
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    EXPECT_EQ(dir.entries(), 0u);
}

TEST(AtomicFile, CopiesAFileAndNamesAMissingSource) {
    testing::ScratchDir dir;
    std::string content(200000, '\0');
    // Since 7 is odd, i * 7 runs through all 256 byte values, zeros and line ends included. A copy
    // that stops at a zero byte or translates line ends would differ.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    ASSERT_EQ(writeFileAtomically(dir.file("a.wmf"), content), "");
    ASSERT_EQ(copyFileAtomically(dir.file("a.wmf"), dir.file("b.wmf")), "");
    EXPECT_EQ(test_support::fileBytes(dir.file("b.wmf")), content);
    // For a copy, the error names the source that could not be read, not the destination.
    const std::string error = copyFileAtomically(dir.file("none.wmf"), dir.file("c.wmf"));
    EXPECT_NE(error.find(dir.file("none.wmf")), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir.file("c.wmf")));
    EXPECT_EQ(dir.entries(), 2u);
}

}  // namespace
}  // namespace kolt3

namespace kolt3 {
namespace {

namespace fs = std::filesystem;

// Files held under hidden names until the work they belong to is saved:
// published, dropped, or gone with the set.
TEST(PendingFiles, HeldFilesArePublishedDroppedOrRemovedWithTheSet) {
    report::testing::ScratchDir dir;
    const std::string kept = dir.file("kept.txt");
    const std::string dropped = dir.file("dropped.txt");
    const std::string abandoned = dir.file("abandoned.txt");
    { std::ofstream(kept) << "anterior"; }
    {
        PendingFiles pending;
        std::string a;
        std::string b;
        std::string c;
        ASSERT_EQ(pending.reserve(kept, a), "");
        ASSERT_EQ(pending.reserve(dropped, b), "");
        ASSERT_EQ(pending.reserve(abandoned, c), "");
        // The temporary has to share the folder of its final file: a rename replaces a file in one
        // step only within one file system.
        for (const std::string& t : {a, b, c}) {
            EXPECT_EQ(fs::path(t).filename().string().front(), '.') << t;  // hidden
            EXPECT_EQ(fs::path(t).parent_path(), fs::path(kept).parent_path()) << t;
        }
        EXPECT_EQ(writeFileAtomically(a, "nuevo"), "");
        EXPECT_EQ(test_support::fileBytes(kept), "anterior");
        pending.drop(b);
        EXPECT_FALSE(fs::exists(b));
        EXPECT_EQ(pending.publish(a), "");
        EXPECT_EQ(test_support::fileBytes(kept), "nuevo");
        // Publishing takes the entry out of the set, so a second publish of the same temporary is
        // an error and not a silent success.
        EXPECT_NE(pending.publish(a), "");  // no longer held
        // Of three reserved files one was dropped and one published, which leaves one for the
        // destructor to remove.
        ASSERT_EQ(pending.held().size(), 1u);
        EXPECT_EQ(pending.held()[0].final, abandoned);
    }
    EXPECT_EQ(dir.entries(), 1u);  // only kept.txt: the abandoned one went with the set
    EXPECT_FALSE(fs::exists(dropped));
    EXPECT_FALSE(fs::exists(abandoned));
}

TEST(PendingFiles, FailuresNameTheFinalFileAndLeaveNothing) {
    report::testing::ScratchDir dir;
    PendingFiles pending;
    const std::string missing = dir.file("no/such/out.txt");
    // Starts out non-empty so that the check below shows reserve clearing it on failure.
    std::string t = "anterior";
    const std::string error = pending.reserve(missing, t);
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_EQ(t, "");
    EXPECT_TRUE(pending.held().empty());
    // A folder under the final name: the rename fails, the temporary goes.
    fs::create_directories(dir.file("taken") + "/inside");
    ASSERT_EQ(pending.reserve(dir.file("taken"), t), "");
    ASSERT_NE(t, "");
    // A failed publish gives up the file for good: the temporary is deleted and the entry leaves
    // the set, so the caller cannot try again with the same name.
    const std::string failed = pending.publish(t);
    EXPECT_NE(failed.find(dir.file("taken")), std::string::npos) << failed;
    EXPECT_FALSE(fs::exists(t));
    EXPECT_TRUE(pending.held().empty());
}

// A closed file handed over stays under its temporary name.
TEST(AtomicFile, AReleasedFileStaysForTheCallerAndAnOpenOneCannotBeReleased) {
    report::testing::ScratchDir dir;
    const std::string temp = dir.file("held.tmp");
    AtomicFile file;
    ASSERT_EQ(file.open(dir.file("final.txt"), temp), "");
    file.write("x");
    // An open file gives the empty string and stays owned; only after close does release hand over
    // the name. From then on discard no longer touches the file, and removing it is up to the
    // caller.
    EXPECT_EQ(file.release(), "");  // still open
    ASSERT_EQ(file.close(), "");
    EXPECT_EQ(file.release(), temp);
    file.discard();
    EXPECT_EQ(test_support::fileBytes(temp), "x");
    EXPECT_FALSE(fs::exists(dir.file("final.txt")));
}

}  // namespace
}  // namespace kolt3
