/*
 * Copies a report's preview page images beside the export file and checks the index that lists the
 * copies. Each test fills an in-memory host through pages(), runs exportPageImages and then reads
 * the files, text files and trace lines left in that host. The names derive from the base path
 * given in SetUp: a three-digit number and .wmf for a copy, .wsy for the index.
 */
#include "output/report_export.h"

#include <gtest/gtest.h>

#include "host/memory/memory_host.h"
#include "tests/support/recording_report.h"

namespace kolt3 {
namespace {

const char* const kIndexHeader =
    "#REPORT,AT(344,2302,9333,8188),PAPER(256,10000,11000)#DETAIL,AT(,,,146)";

class ReportExportTest : public ::testing::Test {
protected:
    host::memory::MemoryHost mem;
    host::Host& h = mem.host();
    // Declared after mem because it is built from it, and members are initialised in declaration
    // order.
    test_support::RecordingReport engine{mem};

    void SetUp() override {
        mem.reportEngine = &engine;
        mem.globals().SYF_TMPFILE = "/out/lista";
    }
    // Pages of the preview list: an empty content makes an empty file.
    void pages(std::vector<std::pair<std::string, std::string>> list) {
        for (auto& [name, content] : list) {
            engine.pages.push_back(name);
            mem.files[name] = content;
        }
    }
};

TEST_F(ReportExportTest, AnEmptyPageIsLeftOutAndTheCopiesAreNumberedWithoutGaps) {
    pages({{"/tmp/p1.wmf", "page 1"},
           {"/tmp/p2.wmf", ""},
           {"/tmp/p3.wmf", "page 3"},
           {"/tmp/p4.wmf", "page 4"}});
    exportPageImages(h);
    EXPECT_EQ(mem.files["/out/lista001.wmf"], "page 1");
    EXPECT_EQ(mem.files["/out/lista002.wmf"], "page 3");
    EXPECT_EQ(mem.files["/out/lista003.wmf"], "page 4");
    EXPECT_EQ(mem.files.count("/out/lista004.wmf"), 0u);
    EXPECT_EQ(mem.textFiles["/out/lista.wsy"],
              (std::vector<std::string>{kIndexHeader, "/out/lista001.wmf", "/out/lista002.wmf",
                                        "/out/lista003.wmf"}));
}

TEST_F(ReportExportTest, UnreadableAndMissingPagesAreLeftOut) {
    pages({{"/tmp/p1.wmf", "page 1"}, {"/tmp/p2.wmf", "page 2"}});
    // The missing page goes first and the locked one second, so the only readable page is the
    // third; it still becomes number 001, as a page that is left out uses up no number.
    engine.pages.insert(engine.pages.begin(), "/tmp/missing.wmf");
    mem.lockedFiles.insert("/tmp/p1.wmf");
    exportPageImages(h);
    EXPECT_EQ(mem.files["/out/lista001.wmf"], "page 2");
    EXPECT_EQ(mem.textFiles["/out/lista.wsy"],
              (std::vector<std::string>{kIndexHeader, "/out/lista001.wmf"}));
    EXPECT_TRUE(mem.traceLines.empty());
}

TEST_F(ReportExportTest, NoCopiedPageMeansNoIndex) {
    pages({{"/tmp/p1.wmf", ""}});
    exportPageImages(h);
    EXPECT_TRUE(mem.textFiles.empty());
    // The one file left is the source page itself, so no copy was made.
    EXPECT_EQ(mem.files.size(), 1u);
}

TEST_F(ReportExportTest, ACopyThatCannotBeWrittenIsLoggedAndKeepsItsNumber) {
    pages({{"/tmp/p1.wmf", "page 1"}, {"/tmp/p2.wmf", "page 2"}});
    mem.failCopiesTo.insert("/out/lista001.wmf");
    exportPageImages(h);
    EXPECT_EQ(mem.traceLines, (std::vector<std::string>{
                                  " Archivo /out/lista001.wmf no se pudo escribir: Disco lleno"}));
    EXPECT_EQ(mem.files["/out/lista002.wmf"], "page 2");
    // The header line and two names: the failed copy 001 is still listed, and the second page
    // stays 002 instead of moving up.
    EXPECT_EQ(mem.textFiles["/out/lista.wsy"].size(), 3u);
}

TEST_F(ReportExportTest, AnIndexThatCannotBeMadeIsLogged) {
    pages({{"/tmp/p1.wmf", "page 1"}});
    mem.failTextMakeNew = true;
    exportPageImages(h);
    ASSERT_EQ(mem.traceLines.size(), 1u);
    EXPECT_NE(mem.traceLines[0].find("/out/lista.wsy"), std::string::npos) << mem.traceLines[0];
}

}  // namespace
}  // namespace kolt3
