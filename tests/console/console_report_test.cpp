// The command's report engine on the console runtime: a page file for each
// finished page until the report closes, the face said once, printing to a
// file and to a printer that cannot be reached.
#include "host/console/console_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "host/memory/memory_host.h"
#include "tests/support/scratch_folder_test.h"

namespace kolt3::console {
namespace {

namespace fs = std::filesystem;
using host::FileState;

using test_support::fileBytes;

// The console runtime with the command's report engine.
class ConsoleReportTest : public test_support::ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        rt.setReportEngine(&engine);
    }

    ConsoleRuntime rt{mem, ConsoleSettings{}};
    ConsoleReport engine{rt};
};

// A two-line page header and a one-field detail; three details fit a page.
host::ReportDefinition smallReport() {
    host::ReportDefinition d;
    d.pageHeader.height = 292;
    d.pageHeader.controls.push_back(
        {"T", 0, 0, 3000, 146, host::Align::Left, "Listado de prueba", false});
    d.pageHeader.controls.push_back(
        {host::kPageNumberControl, 3000, 0, 1000, 146, host::Align::Right, "", false});
    d.detail.height = 146;
    d.detail.controls.push_back({"EMP", 0, 0, 1000, 146, host::Align::Left, "", true});
    d.pageFooter.height = 0;
    d.pageWidth = 4000;
    d.bodyHeight = 3 * 146;
    return d;
}

TEST_F(ConsoleReportTest, EveryFinishedPageIsAPageFileUntilTheReportCloses) {
    host::ReportEngine& report = rt.report();
    ASSERT_EQ(report.open(smallReport()), "");
    report.directToPreview();
    int headersAsked = 0;
    const host::PageHeaderValues header = [&] {
        ++headersAsked;
        return host::BandValues{};
    };
    for (const char* code : {"A", "B", "C", "D"}) report.printDetail({code}, header);
    EXPECT_EQ(report.pageList().size(), 1u);  // the second page is still open
    report.endPage(header);
    ASSERT_EQ(report.pageList().size(), 2u);
    EXPECT_EQ(headersAsked, 2);  // once a page, when it opened
    for (const std::string& page : report.pageList()) {
        EXPECT_EQ(rt.probeFile(page), FileState::Readable) << page;
        EXPECT_EQ(fs::path(page).parent_path().parent_path(), dir / "tmp");
    }
    EXPECT_EQ(engine.details(), 4);  // the employees listed, as the summary counts them
    // The face that renders the report is said once, in the trace.
    ASSERT_EQ(mem.traceLines.size(), 1u);
    EXPECT_NE(mem.traceLines[0].find("Arial Narrow"), std::string::npos) << mem.traceLines[0];

    report.close();
    EXPECT_TRUE(report.pageList().empty());
    EXPECT_EQ(scratchEntries(), 0u);
}

// The page header alone is shown in the preview; its page file is empty, so
// the page-image export leaves it out.
TEST_F(ConsoleReportTest, AReportWithoutDetailHasOneEmptyPageFile) {
    host::ReportEngine& report = rt.report();
    ASSERT_EQ(report.open(smallReport()), "");
    report.directToPreview();
    report.endPage({});
    ASSERT_EQ(report.pageList().size(), 1u);
    EXPECT_EQ(rt.probeFile(report.pageList()[0]), FileState::Empty);
}

TEST_F(ConsoleReportTest, TheFaceOfTheHostsFontChoiceIsSaidOnceAndAFaceMissingFallsBack) {
    host::ReportEngine& report = rt.report();
    ASSERT_EQ(report.open(smallReport()), "");
    host::ReportFont font;
    font.typeface = "Tipo Inexistente";
    report.setFont(font);
    report.directToPreview();
    for (const char* code : {"A", "B", "C", "D"}) report.printDetail({code}, {});
    report.endPage({});
    ASSERT_EQ(mem.traceLines.size(), 1u);
    EXPECT_NE(mem.traceLines[0].find("Tipo Inexistente"), std::string::npos) << mem.traceLines[0];
    EXPECT_NE(mem.traceLines[0].find("Liberation Sans Narrow"), std::string::npos)
        << mem.traceLines[0];
    for (const std::string& page : report.pageList())
        EXPECT_EQ(rt.probeFile(page), FileState::Readable);
}

TEST_F(ConsoleReportTest, PrintingToAFileWritesThePdfUnderThatName) {
    host::ReportEngine& report = rt.report();
    ASSERT_EQ(report.open(smallReport()), "");
    report.directToPreview();
    report.printDetail({"A"}, {});
    report.endPage({});
    rt.printer() = host::Printer{"GENERICA", 1, true, (dir / "lista").string()};
    EXPECT_EQ(report.print(), "");
    // The PDF takes its name only when the run is saved.
    EXPECT_FALSE(fs::exists(dir / "lista"));
    EXPECT_FALSE(rt.printed());
    EXPECT_TRUE(rt.publishFiles().empty());
    EXPECT_EQ(fileBytes(dir / "lista").rfind("%PDF", 0), 0u);
    EXPECT_TRUE(rt.printed());
    EXPECT_TRUE(rt.failures().empty());
}

TEST_F(ConsoleReportTest, APrintedReportOfARunNotSavedLeavesTheEarlierFileAndNothingElse) {
    host::ReportEngine& report = rt.report();
    ASSERT_EQ(report.open(smallReport()), "");
    report.directToPreview();
    report.endPage({});
    std::ofstream(dir / "lista") << "anterior";
    rt.printer() = host::Printer{"GENERICA", 1, true, (dir / "lista").string()};
    EXPECT_EQ(report.print(), "");
    EXPECT_EQ(rt.withdrawFiles(), (std::vector<std::string>{(dir / "lista").string()}));
    EXPECT_EQ(fileBytes(dir / "lista"), "anterior");
    EXPECT_FALSE(rt.printed());
    std::size_t hidden = 0;
    for (const auto& e : fs::directory_iterator(dir))
        hidden += e.path().filename().string().starts_with(".");
    EXPECT_EQ(hidden, 0u);
}

TEST_F(ConsoleReportTest, APrinterThatCannotBeReachedKeepsThePdfAndSaysWhatToDo) {
    host::ReportEngine& report = rt.report();
    ASSERT_EQ(report.open(smallReport()), "");
    report.directToPreview();
    report.endPage({});
    rt.printer() = host::Printer{"", 2, false, ""};
    // The job waits for the run to be saved.
    EXPECT_EQ(report.print(), "");
    EXPECT_FALSE(fs::exists(rt.keptPdfName()));
    const std::vector<std::string> log = rt.publishFiles();
    ASSERT_EQ(log.size(), 1u);
    const std::string& error = log[0];
    EXPECT_EQ(error.rfind(" Impresion no realizada: ", 0), 0u) << error;
    EXPECT_NE(error.find("--destination Disco"), std::string::npos) << error;
    EXPECT_NE(error.find(rt.keptPdfName()), std::string::npos) << error;
    EXPECT_EQ(fileBytes(rt.keptPdfName()).rfind("%PDF", 0), 0u);
    EXPECT_EQ(rt.failures().size(), 1u);
    EXPECT_FALSE(rt.printed());
}

}  // namespace
}  // namespace kolt3::console
