#include "host/report/row_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/report/report_test_support.h"

namespace kolt3::report {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Row i: a short, a growing and an empty value, and a long one now and then.
std::vector<std::string> row(int i) {
    std::string longer = i % 97 == 0 ? std::string(300 + i % 50, 'L') : "x";
    return {"E" + std::to_string(i), std::string(static_cast<std::size_t>(i % 60), 'a'), "",
            longer};
}

void expectRows(const RowStore& store, int from, int count) {
    Rows out;
    store.read(static_cast<std::size_t>(from), static_cast<std::size_t>(count), 4, out);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        EXPECT_EQ(out[static_cast<std::size_t>(k)], row(from + k)) << "row " << from + k;
}

// Where the rows go: an unnamed file in $TMPDIR, that leaves no name
// behind, or memory when no file can be made there; either way every row
// comes back as it was, across the buffer's flushes.
TEST(RowStore, RowsComeBackAsTheyWereFromTheFileOrFromMemory) {
    testing::ScratchDir dir;
    struct Case {
        std::string tmpdir;
        bool spilled;
    };
    const Case cases[] = {{dir.path().string(), true}, {dir.file("missing"), false}};
    const char* saved = std::getenv("TMPDIR");
    const std::string before = saved ? saved : "";
    for (const Case& c : cases) {
        ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
        RowStore store;
        const int rows = 40000;  // several megabytes: several flushes
        for (int i = 0; i < rows; ++i) store.append(row(i), 4);
        EXPECT_EQ(store.spilled(), c.spilled) << c.tmpdir;
        EXPECT_EQ(store.rows(), static_cast<std::size_t>(rows));
        EXPECT_EQ(dir.entries(), 0u) << "the file has no name";
        for (int from : {0, 1, 9999, 23456, rows - 68}) expectRows(store, from, 68);
        expectRows(store, rows - 1, 1);
        // Surplus values are left out, missing ones empty, a huge one cut.
        store.append({"a", "b", "c", "d", "surplus"}, 4);
        store.append({"only"}, 4);
        store.append({std::string(70000, 'z')}, 1);
        Rows out;
        store.read(static_cast<std::size_t>(rows), 2, 4, out);
        EXPECT_EQ(out, (Rows{{"a", "b", "c", "d"}, {"only", "", "", ""}}));
        store.read(static_cast<std::size_t>(rows) + 2, 1, 1, out);
        EXPECT_EQ(out.at(0).at(0), std::string(65535, 'z'));
        store.clear();
        EXPECT_EQ(store.rows(), 0u);
    }
    if (saved) ::setenv("TMPDIR", before.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

// A file that cannot grow (a full disk) gives its rows back to memory and
// loses none.
TEST(RowStore, AFullDiskKeepsTheRowsInMemory) {
    testing::ScratchDir dir;
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    RowStore store;
    {
        testing::FileSizeLimit full(3 << 19);  // the first flush fits, the second not
        for (int i = 0; i < 60000; ++i) store.append(row(i), 4);
    }
    ::unsetenv("TMPDIR");
    EXPECT_FALSE(store.spilled());
    for (int from : {0, 20000, 59932}) expectRows(store, from, 68);
}

}  // namespace
}  // namespace kolt3::report
