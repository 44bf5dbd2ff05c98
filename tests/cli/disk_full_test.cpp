// A disk that fills in the middle of a run: SQLite gives up the run's
// transaction, and the command says the disk is full (not the savepoint
// the transaction took with it), saves nothing and changes nothing.
#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/mount.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// A folder on a small disk of its own (a tmpfs), as root only.
class SmallDisk {
public:
    SmallDisk(const fs::path& path, std::uintmax_t bytes) : path_(path) {
        fs::create_directories(path_);
        const std::string size = "size=" + std::to_string(bytes / 1024) + "k";
        mounted_ =
            ::geteuid() == 0 && ::mount("tmpfs", path_.c_str(), "tmpfs", 0, size.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path path_;
    bool mounted_ = false;
};

TEST(DiskFull, ARunOnADiskThatFillsSaysTheDiskIsFullAndSavesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "a small disk of its own needs root to mount";
    Workspace w("kolt3_disk_full");
    ASSERT_EQ(w.run({"demo", "demo.db", "--employees", "2000"}).exitCode, 0);
    const std::uintmax_t size = fs::file_size(w.path("demo.db"));
    // Room left for a few pages of the journal (the transaction is lost in
    // the middle of an employee), or for most of them (the commit fails).
    for (const std::uintmax_t room : {64u * 1024, 256u * 1024}) {
        SCOPED_TRACE(room);
        const fs::path folder = w.path("small" + std::to_string(room));
        SmallDisk disk(folder, size + room);
        ASSERT_TRUE(disk.mounted());
        fs::copy_file(w.path("demo.db"), folder / "demo.db");
        const std::vector<std::string> before = Db(folder / "demo.db").dump();
        const Outcome o = w.run({"run", "--db", (folder / "demo.db").string(), "--concept", "RF01",
                                 "--from", "2025-07-01", "--to", "2026-06-30", "--web", "--user",
                                 "ANA", "--pathbase", ".", "--quiet"});
        EXPECT_TRUE(o.exitCode == 3 || o.exitCode == 4) << o.exitCode << o.err;
        EXPECT_NE(o.err.find("el disco está lleno"), std::string::npos) << o.err;
        EXPECT_TRUE(o.err.find("no se guardó") != std::string::npos) << o.err;
        EXPECT_EQ(o.out.find("Historial:"), std::string::npos) << o.out;
        EXPECT_EQ(Db(folder / "demo.db").dump(), before);
        EXPECT_FALSE(Db(folder / "demo.db")
                         .count("SELECT count(*) FROM sqlite_master WHERE name = 'KOLT3_RUN'"));
    }
}

}  // namespace
}  // namespace kolt3::cli
