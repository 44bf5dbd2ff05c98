// A fixture for tests of the console runtime and its report: a folder of its
// own for each test, removed at the end. TMPDIR points into it, so the
// report's scratch folders land there too; no print service answers, no
// desktop display is seen; SYF:TMPFILE names "lista" in it.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/memory/memory_host.h"
#include "tests/support/file_content.h"

namespace kolt3::test_support {

class ScratchFolderTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    host::memory::MemoryHost mem;

    void SetUp() override {
        char pattern[] = "/tmp/kolt3_console_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        std::filesystem::create_directory(dir / "tmp");
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        ::setenv("CUPS_SERVER", (dir / "no-cups.sock").c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        mem.globals().SYF_TMPFILE = (dir / "lista").string();
    }
    void TearDown() override {
        ::unsetenv("TMPDIR");
        ::unsetenv("CUPS_SERVER");
        std::filesystem::remove_all(dir);
    }
    // Files and folders left in the scratch area.
    std::size_t scratchEntries() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e :
             std::filesystem::recursive_directory_iterator(dir / "tmp"))
            ++n;
        return n;
    }
};

}  // namespace kolt3::test_support
