/*
 * Checks the temporary file that holds selected employees between reading them and handing them
 * out. A spool is used in a fixed order: start, add for each row, finish, then next until found is
 * false, and clear to let go of the file. Every step but clear reports failure as text, empty when
 * all went well. The tests work on the real system: they change TMPDIR, look into /proc for
 * unlinked files and lower the file size limit, and helpers or explicit steps put each setting
 * back.
 */
#include "host/engine/selection_spool.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace kolt3::host {
namespace {

namespace fs = std::filesystem;

// Sets a variable of the environment for one scope, or removes it when value is null, and puts
// back what was there. The name is kept as a pointer, so it must outlive the object; the tests
// pass literals.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string, because the pointer from getenv may no longer be valid after
        // setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that did not exist before is removed again, not left empty.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The folders of the files this process holds open but unlinked.
std::vector<std::string> deletedFilesOpen() {
    std::vector<std::string> found;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        // With an error code a link that cannot be read is skipped, where the other overload would
        // throw and end the test.
        std::error_code ec;
        const std::string target = fs::read_symlink(fd.path(), ec).string();
        if (!ec && target.find("kolt3-seleccion-") != std::string::npos) found.push_back(target);
    }
    return found;
}

// A row fixed by its number, so that the reader can build the expected one again: 3 gives "E3" and
// 0.75 without a key, 4 gives "E4" and 1.0 with the key "E4". Quarters are exact in a double, so
// the tests can compare with ==.
SelectedEmployee employee(int n) {
    SelectedEmployee e;
    e.stored.EMPLEADO = "E" + std::to_string(n);
    e.stored.APELLIDOS = "MU\xD1OZ";  // Windows-1252, as the records hold it
    e.stored.PORC_RET = n / 4.0;
    e.stored.IND_P_LIQ = n;
    if (n % 2 == 0) e.key = "E" + std::to_string(n);
    return e;
}

class SpoolFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kolt3_spool_XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so the final name is known only
        // after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(SpoolFolder, TheSpoolIsAnUnnamedFileInTmpdirOrTmp) {
    struct Case {
        std::optional<std::string> tmpdir;  // none: unset
        std::string folder;
    };
    const Case cases[] = {
        {dir.string(), dir.string()},
        {dir.string() + "/", dir.string() + "/"},
        {std::string(), "/tmp"},
        {std::nullopt, "/tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir.value_or("(unset)"));
        ScopedEnv env("TMPDIR", c.tmpdir ? c.tmpdir->c_str() : nullptr);
        EXPECT_EQ(SelectionSpool::folder(), c.folder);
        SelectionSpool spool;
        ASSERT_EQ(spool.start(), "");
        const std::vector<std::string> open = deletedFilesOpen();
        ASSERT_EQ(open.size(), 1u);
        // folder() gives the text of TMPDIR as it is, trailing slash included, while the link in
        // /proc shows a clean path. Normalizing before the file name is joined makes the two
        // comparable.
        const std::string expectedFolder = fs::path(c.folder).lexically_normal().string();
        EXPECT_EQ(open[0].rfind((fs::path(expectedFolder) / "kolt3-seleccion-").string(), 0), 0u)
            << open[0];
        EXPECT_NE(open[0].find("(deleted)"), std::string::npos) << open[0];
        // The file is open at this point, yet the folder shows nothing: its name is already gone,
        // so the system frees the space even if the process dies.
        EXPECT_TRUE(fs::is_empty(dir));
        // The rows come back as written, in order.
        for (int n = 0; n < 500; ++n) ASSERT_EQ(spool.add(employee(n)), "");
        ASSERT_EQ(spool.finish(), "");
        SelectedEmployee row;
        bool found = false;
        for (int n = 0; n < 500; ++n) {
            ASSERT_EQ(spool.next(row, found), "") << n;
            ASSERT_TRUE(found) << n;
            EXPECT_EQ(row.stored.EMPLEADO.str(), employee(n).stored.EMPLEADO.str());
            EXPECT_EQ(row.stored.APELLIDOS.trimmed(), "MU\xD1OZ");
            EXPECT_EQ(row.stored.PORC_RET, n / 4.0);
            EXPECT_EQ(row.key, employee(n).key);
        }
        // The end of the rows is not a failure: the error is empty and only found tells.
        EXPECT_EQ(spool.next(row, found), "");
        EXPECT_FALSE(found);
        spool.clear();
        EXPECT_TRUE(deletedFilesOpen().empty());
    }
}

TEST_F(SpoolFolder, AFolderThatTakesNoFileIsNamedWithTheSystemsError) {
    // Placed beside the test folder, not in it, so that the folder can be checked for being empty
    // at the end. As TMPDIR it makes the path run through something that is no folder.
    const fs::path file = dir.parent_path() / (dir.filename().string() + ".file");
    std::ofstream(file) << "x";
    struct Case {
        std::string tmpdir;
        std::string error;
    };
    const Case cases[] = {
        {(dir / "missing").string(), "no existe el archivo o la carpeta"},
        {file.string(), "una parte de la ruta no es una carpeta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir);
        ScopedEnv env("TMPDIR", c.tmpdir.c_str());
        const std::string expected =
            "no se puede crear el archivo temporal de la selección en la carpeta '" + c.tmpdir +
            "' (TMPDIR): " + c.error;
        SelectionSpool spool;
        EXPECT_EQ(spool.start(), expected);
        // A spool that did not start refuses rows with an error; it does not drop them silently.
        EXPECT_NE(spool.add(employee(1)), "");
        EXPECT_EQ(SelectionSpool::probe(), expected);
    }
    fs::remove(file);
    ScopedEnv env("TMPDIR", dir.c_str());
    EXPECT_EQ(SelectionSpool::probe(), "");
    EXPECT_TRUE(deletedFilesOpen().empty()) << "the probe keeps nothing open";
    // A default directory_iterator is the end, so equality means the folder has no entry.
    EXPECT_EQ(fs::directory_iterator(dir), fs::directory_iterator()) << "nor leaves a file";
}

// A write the system refuses part way (here the process's file size limit,
// which fails a write as a full disk does, with another error number).
TEST_F(SpoolFolder, AWriteTheSystemRefusesIsAFailureNamingTheFolder) {
    ScopedEnv env("TMPDIR", dir.c_str());
    SelectionSpool spool;
    ASSERT_EQ(spool.start(), "");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. It has to be ignored before the limit is lowered, so
    // that the write returns an error instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit goes down; with the hard limit untouched, the old value can be restored
    // without privileges.
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    for (int n = 0; n < 10000 && error.empty(); ++n) error = spool.add(employee(n));
    // Rows may wait in a buffer, so the refusal may show only when finish writes the rest.
    if (error.empty()) error = spool.finish();
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal are back before the expectations, so that reporting a failure does not run
    // into the limit.
    std::signal(SIGXFSZ, previous);
    EXPECT_NE(error, "");
    // Only the beginning is compared, because the system's reason that follows differs from that
    // of a full disk.
    EXPECT_EQ(error.rfind("no se puede escribir el archivo temporal de la selección en la carpeta "
                          "'" +
                              dir.string() + "' (TMPDIR): ",
                          0),
              0u)
        << error;
}

}  // namespace
}  // namespace kolt3::host
