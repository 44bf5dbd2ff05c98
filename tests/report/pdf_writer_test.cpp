/*
 * Writes reports to PDF files and reads them back with the poppler command-line tools, so the
 * checks rest on what another program sees in the file. Pages come from a ReportDocument filled
 * with payroll rows, go through writePdf, and return as text, as page facts from pdfinfo, or as
 * words with their boxes. Layout is kept in thousandths of an inch and the tools answer in points,
 * so expected positions are converted before they are compared. An empty string from writePdf
 * means success; otherwise it is the error message.
 */
#include "host/report/pdf_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "host/report/font_resolver.h"
#include "tests/report/payroll_report.h"
#include "tests/report/report_test_support.h"

namespace kolt3::report {
namespace {

using testing::employeeValues;
using testing::headerValues;

// Turns thousandths of an inch into points, 72 to the inch: the margin of 200 becomes 14.4.
constexpr double kPoints = 72.0 / 1000.0;

// A word and its box. The y values grow downwards from the top of the page, so yMin is the upper
// edge.
struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;  // UTF-8
};

// The words of one page of the PDF with their boxes in points, as
// pdftotext -bbox reads them.
std::vector<Word> words(const std::string& pdf, int page) {
    // The same number goes to -f and -l, so the tool reads that page alone.
    const std::string p = std::to_string(page);
    std::string html =
        testing::runCommand("pdftotext -bbox -f " + p + " -l " + p + " " + pdf + " - 2>&1");
    // Static, so the pattern is compiled once. The raw string needs its own delimiter because the
    // pattern contains a closing parenthesis followed by a quote, which would end a plain one.
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> out;
    // The iterator points into html, which is why the output is held in a named string. If the
    // tool printed an error instead, nothing matches and the result is empty.
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
        out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                       std::stod((*it)[4]), (*it)[5]});
    return out;
}

// Matches whole words only: "2" does not find "2026". A phrase with blanks is never one word here,
// so tests look up its first and last word instead.
std::vector<Word> find(const std::vector<Word>& ws, const std::string& text) {
    std::vector<Word> out;
    for (const Word& w : ws)
        if (w.text == text) out.push_back(w);
    return out;
}

std::string pdfInfo(const std::string& pdf) {
    return testing::runCommand("pdfinfo " + pdf + " 2>&1");
}

int pageCountOf(const std::string& pdf) {
    std::smatch m;
    // The match refers to this string, so it must stay alive until m[1] has been read.
    std::string info = pdfInfo(pdf);
    // The -1 for output without a page count equals no count a test expects, so a file that cannot
    // be read fails the comparison.
    return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : -1;
}

// Lays out the payroll report and returns copies of its pages, since the document is local. A null
// font leaves the definition's own in place.
std::vector<Page> payrollPages(int employees, bool landscape = false,
                               const host::ReportFont* font = nullptr) {
    ReportDocument doc;
    EXPECT_EQ(doc.open(testing::payrollDefinition()), "");
    // Font and orientation are set after open, which supplies the definition they modify, and
    // before the first detail opens a page. The 6490 is the height of the turned body.
    if (font) doc.setFont(*font);
    if (landscape) doc.setLandscape(6490);
    for (int i = 0; i < employees; ++i) doc.printDetail(employeeValues(i), headerValues());
    doc.endPage(headerValues());
    std::vector<Page> pages;
    for (int i = 0; i < doc.pageCount(); ++i) pages.push_back(doc.page(i));
    return pages;
}

// The tests' shared ground. SetUp asks for the tools before each test body runs, and each test
// gets its own fixture object and so its own folder, which lets several of them use the name
// listing.pdf.
class PdfWriter : public ::testing::Test {
protected:
    void SetUp() override {
        KOLT3_REQUIRE_TOOL("pdftotext", "poppler-utils");
        KOLT3_REQUIRE_TOOL("pdfinfo", "poppler-utils");
        KOLT3_REQUIRE_TOOL("pdffonts", "poppler-utils");
    }
    testing::ScratchDir dir;
};

TEST_F(PdfWriter, TextToolsReadTheHeaderTheHeadingsAndOneLinePerEmployee) {
    const std::string pdf = dir.file("listing.pdf");
    ASSERT_EQ(writePdf(payrollPages(7), pdf), "");
    const std::string text = testing::runCommand("pdftotext -layout " + pdf + " - 2>&1");
    for (const char* expected :
         {"C\xc3\xa1lculo Semestral de Retenci\xc3\xb3n en la Fuente", "Sistema - Corvanta",
          "Valor UVT :", "Devengados", "Procedimiento", "Antiguedad"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    std::size_t lines = 0;
    // Counts the lines that start with an employee code. E1000 to E1006 share the prefix E10, and
    // stepping at by one keeps the search from finding the same place again.
    for (std::size_t at = 0; (at = text.find("\nE10", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 7u);
    EXPECT_NE(text.find("P\xc3\xa9rez G\xc3\xb3mez"), std::string::npos);
}

TEST_F(PdfWriter, HeaderIsCentredAndNumbersEndOnTheirColumnsRightEdge) {
    const std::string pdf = dir.file("listing.pdf");
    ASSERT_EQ(writePdf(payrollPages(12), pdf), "");
    const std::vector<Word> ws = words(pdf, 1);
    ASSERT_FALSE(ws.empty());

    // The title runs from "Cálculo" to "Fuente", centred on its control.
    const std::vector<Word> first = find(ws, "C\xc3\xa1lculo"), last = find(ws, "Fuente");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(last.size(), 1u);
    // Works out as (200 + 3000 + 2300) * 0.072 = 396 points, which is also the middle of the 792
    // point page.
    const double centre = (kMargin + 3000 + 4600 / 2) * kPoints;
    EXPECT_NEAR((first[0].xMin + last[0].xMax) / 2, centre, 0.5);
    EXPECT_NEAR(first[0].yMin, kMargin * kPoints, 1.0);

    // The page number ends on the right edge of the page body.
    const std::vector<Word> pagina = find(ws, "P\xc3\xa1gina");
    ASSERT_EQ(pagina.size(), 1u);
    // Each row also has a "1" in its first procedure column, so the page number is told apart by
    // standing level with "Página" and ending at (200 + 10600) * 0.072 = 777.6 points.
    const std::vector<Word> one = find(ws, "1");
    bool numberAtRightEdge = false;
    for (const Word& w : one)
        if (std::abs(w.yMin - pagina[0].yMin) < 0.1 &&
            std::abs(w.xMax - (kMargin + 10600) * kPoints) < 0.5)
            numberAtRightEdge = true;
    EXPECT_TRUE(numberAtRightEdge);

    // Devengados (column 7) and Base Mes (column 18): every employee's
    // amount ends on the column's right edge, whatever its digits.
    struct Column {
        // Counts from 0, so 6 is the seventh column.
        int index;
        const char* sample;
    };
    for (const Column& c : {Column{6, ",450,000"}, Column{17, "1,423,333"}}) {
        const auto& col = testing::columns()[static_cast<std::size_t>(c.index)];
        // For Devengados this is (200 + 2910 + 600) * 0.072 = 267.12 points.
        const double right = (kMargin + col.x + col.width) * kPoints;
        int found = 0;
        for (const Word& w : ws) {
            if (w.text.find(c.sample) == std::string::npos) continue;
            // The coarse limit of 2 points picks the column and the next check is the strict one.
            // An amount further off is skipped here, but then the count of 12 below is not
            // reached.
            if (std::abs(w.xMax - right) > 2) continue;  // another column's value
            EXPECT_NEAR(w.xMax, right, 0.05) << w.text;
            ++found;
        }
        EXPECT_EQ(found, 12) << c.sample;
    }
    // The centred procedure columns put "1" and "2" in the middle of their boxes.
    const auto& act = testing::columns()[3];
    // The middle of the box is (200 + 2060 + 110) * 0.072 = 170.64 points.
    for (const Word& w : find(ws, "2"))
        EXPECT_NEAR((w.xMin + w.xMax) / 2, (kMargin + act.x + act.width / 2.0) * kPoints, 0.3);
}

TEST_F(PdfWriter, PagesKeepTheirOrientationAndCopiesRepeatTheReport) {
    const std::string portrait = dir.file("portrait.pdf"), landscape = dir.file("landscape.pdf");
    ASSERT_EQ(writePdf(payrollPages(100), portrait), "");
    EXPECT_EQ(pageCountOf(portrait), 2);
    // The paper of 11000 by 11994 thousandths, in points. The turned page below is 8484 high,
    // which gives 610.848.
    EXPECT_NE(pdfInfo(portrait).find("792 x 863.568 pts"), std::string::npos) << pdfInfo(portrait);

    ASSERT_EQ(writePdf(payrollPages(100, true), landscape, 2), "");
    EXPECT_EQ(pageCountOf(landscape), 6);  // 44 + 44 + 12, twice
    EXPECT_NE(pdfInfo(landscape).find("792 x 610.848 pts"), std::string::npos)
        << pdfInfo(landscape);
    // Page 4 opens the second copy, so it must show page number 1 and the first employee again.
    const std::string fourth = testing::runCommand("pdftotext -f 4 -l 4 " + landscape + " - 2>&1");
    EXPECT_NE(fourth.find("P\xc3\xa1gina 1"), std::string::npos) << fourth;
    EXPECT_NE(fourth.find("E1000"), std::string::npos);
}

TEST_F(PdfWriter, AFaceThatIsNotInstalledFallsBackAndStillShowsTheText) {
    const host::ReportFont missing{"Kolt3 No Such Face", 6, 0, 400};
    const std::string pdf = dir.file("fallback.pdf");
    ASSERT_EQ(writePdf(payrollPages(3, false, &missing), pdf), "");
    const std::string fonts = testing::runCommand("pdffonts " + pdf + " 2>&1");
    // The font's name in the PDF is written without blanks, and searching for it allows for other
    // text around it.
    EXPECT_NE(fonts.find("LiberationSansNarrow"), std::string::npos) << fonts;
    const std::string text = testing::runCommand("pdftotext " + pdf + " - 2>&1");
    EXPECT_NE(text.find("E1002"), std::string::npos);
    EXPECT_NE(text.find("Devengados"), std::string::npos);
}

TEST_F(PdfWriter, AValueWiderThanItsColumnIsPrintedInFull) {
    ReportDocument doc;
    ASSERT_EQ(doc.open(testing::payrollDefinition()), "");
    host::BandValues values = employeeValues(0);
    values[18] = "123,456,789.25";  // Base UVT, a 0.4 inch column
    doc.printDetail(values, headerValues());
    doc.endPage(headerValues());
    const std::string pdf = dir.file("wide.pdf");
    ASSERT_EQ(writePdf(doc.pagesOn(Paper::Report), pdf), "");
    // Finding the amount as one exact word shows that it was neither cut nor split.
    const std::vector<Word> wide = find(words(pdf, 1), "123,456,789.25");
    ASSERT_EQ(wide.size(), 1u);
    const auto& col = testing::columns()[18];
    EXPECT_NEAR(wide[0].xMax, (kMargin + col.x + col.width) * kPoints, 0.05);
    // Neither the labels nor the values contain a '#', so one in the output could only be a filler
    // for a number that did not fit.
    EXPECT_EQ(testing::runCommand("pdftotext " + pdf + " - 2>&1").find('#'), std::string::npos);
}

TEST_F(PdfWriter, AnEmptyReportIsItsPageHeader) {
    const std::string pdf = dir.file("empty.pdf");
    // With no details printed, it is endPage that opens the only page.
    ASSERT_EQ(writePdf(payrollPages(0), pdf), "");
    EXPECT_EQ(pageCountOf(pdf), 1);
    const std::string text = testing::runCommand("pdftotext " + pdf + " - 2>&1");
    EXPECT_NE(text.find("Empleado"), std::string::npos);
    EXPECT_EQ(text.find("E1000"), std::string::npos);
    // No pages at all still make a readable document of one blank page.
    ASSERT_EQ(writePdf({}, dir.file("none.pdf")), "");
    EXPECT_EQ(pageCountOf(dir.file("none.pdf")), 1);
}

TEST_F(PdfWriter, AFailedWriteNamesTheFileAndLeavesNothingBehind) {
    const std::vector<Page> pages = payrollPages(200);
    const std::string pdf = dir.file("listing.pdf");
    {
        // The limit lives in this block only, so the missing-folder check further down runs after
        // it is gone.
        testing::FileSizeLimit full(4000);
        const std::string error = writePdf(pages, pdf);
        EXPECT_NE(error.find(pdf), std::string::npos) << error;
    }
    // Neither the listing nor a temporary file may remain after the failure.
    EXPECT_EQ(dir.entries(), 0u);
    const std::string missing = dir.file("no-such-folder/listing.pdf");
    EXPECT_NE(writePdf(pages, missing).find(missing), std::string::npos);
    // The missing folder must not have been created either.
    EXPECT_EQ(dir.entries(), 0u);
}

}  // namespace
}  // namespace kolt3::report

namespace kolt3::report {
namespace {

// On an office sheet the PDF's pages are the sheet, turned for the report's
// width, and its text keeps its size: rows per page follow from the sheet.
TEST_F(PdfWriter, ASheetIsThePdfsPageAndTheTextKeepsItsSize) {
    // One sheet with the page size and page count expected in the PDF.
    struct Case {
        Paper paper;
        double width, height;  // points
        int pages;             // of 100 rows
    };
    // Paper::Report must stay first, because its text height is what the other sheets are compared
    // with. Carta holds 44 rows, so 100 rows make pages of 44, 44 and 12; A4 holds 42 and ends
    // with 16.
    const Case cases[] = {{Paper::Report, 792, 863.568, 2},
                          {Paper::Carta, 792, 612, 3},
                          {Paper::Oficio, 936, 612, 3},
                          {Paper::A4, 841.896, 595.296, 3}};
    // One document serves all the sheets: pagesOn lays the same rows out again for each paper.
    ReportDocument doc;
    ASSERT_EQ(doc.open(testing::payrollDefinition()), "");
    for (int i = 0; i < 100; ++i) doc.printDetail(employeeValues(i), headerValues());
    doc.endPage(headerValues());
    double ownHeight = 0;
    for (const Case& c : cases) {
        const std::string pdf =
            dir.file(std::string("sheet-") +
                     (c.paper == Paper::Report ? "own" : paperName(c.paper)) + ".pdf");
        ASSERT_EQ(writePdf(doc.pagesOn(c.paper), pdf), "");
        EXPECT_EQ(pageCountOf(pdf), c.pages) << pdf;
        std::smatch m;
        const std::string info = pdfInfo(pdf);
        ASSERT_TRUE(
            std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)")))
            << info;
        EXPECT_NEAR(std::stod(m[1]), c.width, 0.01) << pdf;
        EXPECT_NEAR(std::stod(m[2]), c.height, 0.01) << pdf;
        // An employee's code is as high on every sheet: nothing is shrunk.
        const std::vector<Word> code = find(words(pdf, 1), "E1000");
        ASSERT_EQ(code.size(), 1u) << pdf;
        const double height = code[0].yMax - code[0].yMin;
        // Stored on the first pass, which therefore compares the height with itself; later passes
        // compare against it.
        if (c.paper == Paper::Report) ownHeight = height;
        EXPECT_NEAR(height, ownHeight, 0.01) << pdf;
        EXPECT_NEAR(code[0].xMin, kMargin * kPoints, 0.05) << pdf;
        // The last page holds the last row.
        EXPECT_EQ(find(words(pdf, c.pages), "E1099").size(), 1u) << pdf;
    }
}

}  // namespace
}  // namespace kolt3::report
