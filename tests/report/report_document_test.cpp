/*
 * Exercises the layout engine: how details are divided into pages, when the page header is asked
 * for, where texts land, and how fonts, sheets and oversized values are treated. The tests open a
 * definition, optionally set the font or orientation, call printDetail once per row and then
 * endPage, and inspect the resulting pages. Positions are thousandths of an inch from the paper's
 * corner, so the margin is part of them. Page texts are Windows-1252. Most expected numbers follow
 * from the payroll definition's heights: header 1406, body 10000 or 6490, footer 188 and rows of
 * 146.
 */
#include "host/report/report_document.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/text.h"
#include "host/report/font_metrics.h"
#include "tests/report/payroll_report.h"

namespace kolt3::report {
namespace {

using testing::employeeValues;
using testing::headerValues;
using testing::payrollDefinition;

// The page's texts at this distance from the top of the paper.
std::vector<PageText> textsAt(const Page& page, std::int32_t y) {
    // The texts come back in page order, so for a detail row the front one is the employee code.
    std::vector<PageText> out;
    for (const PageText& t : page.texts)
        if (t.y == y) out.push_back(t);
    return out;
}

// Returns the first text that matches exactly, or null. The pointer leads into page.texts, so the
// page must outlive it; callers keep the page in a variable when they go on to use the result.
const PageText* findText(const Page& page, const std::string& text) {
    for (const PageText& t : page.texts)
        if (t.text == text) return &t;
    return nullptr;
}

// A finished payroll report with that many rows. The orientation is set between open and the first
// detail because it decides how many rows fit on a page.
ReportDocument filled(int details, bool landscape = false) {
    ReportDocument doc;
    EXPECT_EQ(doc.open(payrollDefinition()), "");
    if (landscape) doc.setLandscape(6490);
    for (int i = 0; i < details; ++i) doc.printDetail(employeeValues(i), headerValues());
    doc.endPage(headerValues());
    return doc;
}

TEST(PageNumber, PaginaAndTheNumberRightAlignedInFourPositions) {
    // The number has a blank before it and four positions of its own. A fifth digit makes the text
    // longer instead of being cut.
    const std::pair<int, const char*> cases[] = {{1, "P\xe1gina    1"},
                                                 {12, "P\xe1gina   12"},
                                                 {9999, "P\xe1gina 9999"},
                                                 {12345, "P\xe1gina 12345"}};
    for (const auto& [page, text] : cases) EXPECT_EQ(pageNumberText(page), text) << page;
}

TEST(ReportDocument, PagesBreakWhenTheNextDetailDoesNotFitTheBody) {
    // The row counts sit on both sides of each limit: a 69th row would need 69 * 146 = 10074 of
    // 10000, and a 45th in landscape 6570 of 6490.
    struct Case {
        int details;
        bool landscape;
        std::vector<int> perPage;
    };
    // 68 details of 146 fill 9928 of a 10000 body; 44 fill 6424 of 6490.
    const Case cases[] = {
        {1, false, {1}},           {68, false, {68}}, {69, false, {68, 1}},
        {137, false, {68, 68, 1}}, {44, true, {44}},  {45, true, {44, 1}},
    };
    for (const Case& c : cases) {
        ReportDocument doc = filled(c.details, c.landscape);
        // Must stop the test on a mismatch, since the page index is used on perPage below.
        ASSERT_EQ(doc.pageCount(), static_cast<int>(c.perPage.size())) << c.details;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const Page& page = doc.page(p);
            // Codes up to E1136 start with E1, and no header text does, so this counts the rows on
            // the page.
            auto employees =
                std::count_if(page.texts.begin(), page.texts.end(),
                              [](const PageText& t) { return t.text.rfind("E1", 0) == 0; });
            EXPECT_EQ(employees, c.perPage[static_cast<std::size_t>(p)])
                << c.details << " page " << p + 1;
            EXPECT_EQ(page.number, p + 1);
            EXPECT_EQ(page.landscape, c.landscape);
        }
    }
}

// The page header's values are asked for once a page, when the page opens,
// and the page shows them as they were then.
TEST(ReportDocument, ThePageHeaderIsAskedForOnlyWhenAPageOpens) {
    const std::pair<int, int> cases[] = {{0, 1},
                                         {1, 1},
                                         {68, 1},
                                         {69, 2},
                                         {137, 3}};  // details, pages
    for (const auto& [details, pages] : cases) {
        ReportDocument doc;
        ASSERT_EQ(doc.open(payrollDefinition()), "");
        int asked = 0;
        int printed = 0;
        const host::PageHeaderValues header = [&] {
            // Counts the calls and returns how many rows were printed by then, so the page itself
            // records when it was opened. The single value goes to the first header field and the
            // others get none.
            ++asked;
            return host::BandValues{"tras " + std::to_string(printed)};
        };
        // The counter goes up after printDetail returns, so the 69th call opens page 2 while
        // printed is still 68 and its header reads "tras 68".
        for (; printed < details; ++printed) doc.printDetail(employeeValues(printed), header);
        // With no rows this is the call that opens the page, which is why 0 details still ask for
        // one header.
        doc.endPage(header);
        EXPECT_EQ(asked, pages) << details;
        ASSERT_EQ(doc.pageCount(), pages) << details;
        for (int p = 0; p < pages; ++p) {
            EXPECT_NE(findText(doc.page(p), "tras " + std::to_string(68 * p)), nullptr)
                << details << " page " << p + 1;
        }
    }
}

TEST(ReportDocument, EveryPageStartsWithItsPageHeaderAndItsOwnNumber) {
    // 150 rows make pages of 68, 68 and 14.
    ReportDocument doc = filled(150);
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        const Page& page = doc.page(p);
        const PageText* title = findText(page, "C\xe1lculo Semestral de Retenci\xf3n en la Fuente");
        ASSERT_NE(title, nullptr) << p;
        EXPECT_EQ(title->y, kMargin);
        EXPECT_EQ(title->x, kMargin + 3000);
        EXPECT_EQ(title->align, host::Align::Center);
        const PageText* number = findText(page, pageNumberText(p + 1));
        ASSERT_NE(number, nullptr) << p;
        EXPECT_EQ(number->align, host::Align::Right);
        // The control's box is 9100 + 1500 wide from the margin, so it ends on the body's right
        // edge.
        EXPECT_EQ(number->x + number->width, kMargin + 10600);
        // The first detail sits right below the page header, the next one
        // line of 146 lower.
        EXPECT_EQ(textsAt(page, kMargin + 1406).front().text, "E" + std::to_string(1000 + 68 * p));
        // On the second page (p = 1) the first two rows are E1068 and E1069.
        EXPECT_EQ(textsAt(page, kMargin + 1406 + 146).front().text,
                  "E" + std::to_string(1001 + 68 * p));
        // The page's single line is the rule between the headings and the first row.
        ASSERT_EQ(page.lines.size(), 1u);
        EXPECT_EQ(page.lines[0].y1, kMargin + 1406);
    }
}

TEST(ReportDocument, PaperIsTheBodyWithItsBandsAndMargins) {
    ReportDocument portrait = filled(1);
    EXPECT_EQ(portrait.page(0).paperWidth, 10600 + 2 * kMargin);
    // 1406 + 10000 + 188 + 400 = 11994. The footer's height counts although it has no controls.
    EXPECT_EQ(portrait.page(0).paperHeight, 1406 + 10000 + 188 + 2 * kMargin);
    EXPECT_FALSE(portrait.page(0).landscape);
    ReportDocument landscape = filled(1, true);
    // Only the body's height changes with the orientation, giving 8484. The width stays 11000,
    // which makes the page wider than it is high.
    EXPECT_EQ(landscape.page(0).paperHeight, 1406 + 6490 + 188 + 2 * kMargin);
    EXPECT_TRUE(landscape.page(0).landscape);
    EXPECT_GT(landscape.page(0).paperWidth, landscape.page(0).paperHeight);
}

TEST(ReportDocument, AReportWithoutDetailHasOnePageWithItsPageHeaderOnly) {
    ReportDocument doc = filled(0);
    ASSERT_EQ(doc.pageCount(), 1);
    const Page& page = doc.page(0);
    EXPECT_NE(findText(page, "Empleado"), nullptr);
    EXPECT_NE(findText(page, pageNumberText(1)), nullptr);
    // Details start at the margin plus 1406, so a text at or below that would be a row.
    for (const PageText& t : page.texts) EXPECT_LT(t.y, kMargin + 1406) << t.text;
    // Ending the page again adds nothing.
    doc.endPage(headerValues());
    EXPECT_EQ(doc.pageCount(), 1);
}

TEST(ReportDocument, EndingTheLastPageAddsNoEmptyPage) {
    // The page is exactly full. A new one is opened by the next detail, not by the last one that
    // fits.
    ReportDocument doc = filled(68);
    EXPECT_EQ(doc.pageCount(), 1);
    doc.endPage(headerValues());
    EXPECT_EQ(doc.pageCount(), 1);
}

TEST(ReportDocument, FieldValuesGoToTheFieldControlsInOrder) {
    host::ReportDefinition d;
    d.pageHeader.height = 300;
    // Only field controls use up values. The page number and the label stand between A and B to
    // show that they are passed over, and the page number's own text is replaced.
    d.pageHeader.controls = {testing::field("A", 0, 0, 500, host::Align::Left),
                             {kPageNumberControl, 600, 0, 800, 146, host::Align::Right, "ignored",
                              false},
                             testing::label(1500, 0, 500, host::Align::Left, "Label"),
                             testing::field("B", 2000, 0, 500, host::Align::Left),
                             testing::field("C", 2500, 0, 500, host::Align::Left)};
    d.detail.height = 146;
    d.detail.controls = {testing::field("X", 0, 0, 500, host::Align::Right)};
    ReportDocument doc;
    ASSERT_EQ(doc.open(d), "");
    // One value short for the page header; one too many for the detail.
    doc.printDetail({"   12,345  ", "surplus"}, [] { return host::BandValues{"first", "second"}; });
    doc.endPage({});
    const Page& page = doc.page(0);
    std::vector<std::string> texts;
    for (const PageText& t : page.texts) texts.push_back(t.text);
    // Field C received no value and leaves no text at all, while the surplus detail value is
    // dropped. The amount is right-aligned, so it loses the blanks on both sides.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"first", pageNumberText(1), "Label", "second", "12,345"}));
}

TEST(ReportDocument, LeftAlignedTextsKeepTheirLeadingBlanks) {
    host::ReportDefinition d;
    // Only the detail band is filled in, so the texts on the page are the row's three.
    d.detail.height = 146;
    d.detail.controls = {testing::field("L", 0, 0, 500, host::Align::Left),
                         testing::field("C", 600, 0, 500, host::Align::Center),
                         testing::field("R", 1200, 0, 500, host::Align::Right)};
    ReportDocument doc;
    ASSERT_EQ(doc.open(d), "");
    // The header function is empty even though this call opens the page, so a report without
    // header values need not supply one.
    doc.printDetail({"  a  ", "  b  ", "  c  "}, {});
    doc.endPage({});
    ASSERT_EQ(doc.page(0).texts.size(), 3u);
    // A left-aligned text loses its trailing blanks only; the centred and right-aligned ones lose
    // both ends, since blanks would shift them from the middle or the edge.
    EXPECT_EQ(doc.page(0).texts[0].text, "  a");
    EXPECT_EQ(doc.page(0).texts[1].text, "b");
    EXPECT_EQ(doc.page(0).texts[2].text, "c");
}

TEST(ReportDocument, AValueWiderThanItsColumnIsKeptInFull) {
    ReportDocument doc;
    ASSERT_EQ(doc.open(payrollDefinition()), "");
    host::BandValues values = employeeValues(0);
    values[6] = "12,345,678,901,234,567";  // far wider than the 0.6 inch column
    doc.printDetail(values, headerValues());
    doc.endPage(headerValues());
    const Page page = doc.page(0);
    const PageText* wide = findText(page, "12,345,678,901,234,567");
    ASSERT_NE(wide, nullptr);
    // The width is that of the column's box and does not grow with the value.
    EXPECT_EQ(wide->width, 600);
}

TEST(ReportDocument, TheHostsFontReplacesTheDefinitionsOnEveryPage) {
    ReportDocument doc;
    ASSERT_EQ(doc.open(payrollDefinition()), "");
    // This is the definition's own font, the one that blank or zero parts of a later setFont fall
    // back to.
    EXPECT_EQ(doc.font().typeface, "Arial Narrow");
    EXPECT_EQ(doc.font().size, 6);
    doc.setFont({"Liberation Serif", 0, 0x0000FF, 2000});
    doc.printDetail(employeeValues(0), headerValues());
    doc.endPage(headerValues());
    const host::ReportFont& font = doc.page(0).font;
    EXPECT_EQ(font.typeface, "Liberation Serif");
    EXPECT_EQ(font.size, 6);  // a size of 0 keeps the definition's
    EXPECT_EQ(font.color, 0x0000FF);
    // The weight of 2000 is brought down to the upper limit of 1000.
    EXPECT_EQ(font.style, 1000);
}

TEST(ReportDocument, RejectsADefinitionItCannotLayOut) {
    // A description and a function that makes one change to a good definition.
    struct Case {
        const char* what;
        void (*spoil)(host::ReportDefinition&);
    };
    // Each change breaks one rule. The detail height of 10001 is one more than the body of 10000,
    // so not even a single row would fit.
    const Case cases[] = {
        {"negative band", [](host::ReportDefinition& d) { d.pageFooter.height = -1; }},
        {"negative control", [](host::ReportDefinition& d) { d.detail.controls[0].width = -5; }},
        {"detail taller than body", [](host::ReportDefinition& d) { d.detail.height = 10001; }},
        {"no body", [](host::ReportDefinition& d) { d.bodyHeight = 0; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that only one thing is wrong at a time.
        host::ReportDefinition d = payrollDefinition();
        c.spoil(d);
        ReportDocument doc;
        EXPECT_NE(doc.open(d), "") << c.what;
        EXPECT_FALSE(doc.isOpen()) << c.what;
        // On a document that failed to open, printing and ending a page do nothing, and no page
        // appears.
        doc.printDetail(employeeValues(0), headerValues());
        doc.endPage(headerValues());
        EXPECT_EQ(doc.pageCount(), 0) << c.what;
    }
}

TEST(ReportDocument, OpeningAgainStartsAFreshReport) {
    ReportDocument doc = filled(100);
    ASSERT_EQ(doc.pageCount(), 2);
    ASSERT_EQ(doc.open(payrollDefinition()), "");
    // Opening drops the two pages of the earlier report, and the next one is numbered from 1
    // again.
    EXPECT_EQ(doc.pageCount(), 0);
    EXPECT_FALSE(doc.landscape());
    doc.endPage(headerValues());
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_NE(findText(doc.page(0), pageNumberText(1)), nullptr);
}

}  // namespace
}  // namespace kolt3::report

namespace kolt3::report {
namespace {

// A sheet keeps the report's body and margins: the body is turned with the
// sheet when it is wider than the sheet upright, and the rows per page come
// from the sheet's height (header 1406, footer 188, margins 400, rows 146).
TEST(ReportDocument, ASheetTakesAsManyRowsAsItsHeightHolds) {
    // A sheet, the report's own orientation, and the paper and row count expected from them.
    struct Case {
        Paper paper;
        bool landscape;
        std::int32_t width, height;  // the paper
        int rowsPerPage;
    };
    // The rows are what is left of the height divided by 146. For Carta 8500 - 1994 = 6506 gives
    // 44; for A4 8268 - 1994 = 6274 gives 42, as 43 rows would need 6278. On Carta the report's
    // orientation makes no difference: the sheet's own size decides.
    const Case cases[] = {
        {Paper::Report, false, 11000, 11994, 68},  // the report's own page
        {Paper::Report, true, 11000, 8484, 44},
        {Paper::Carta, false, 11000, 8500, 44},  // 10.6 inches of body do not fit 8.5 upright
        {Paper::Carta, true, 11000, 8500, 44},
        {Paper::Oficio, false, 13000, 8500, 44},
        {Paper::A4, false, 11693, 8268, 42},
    };
    for (const Case& c : cases) {
        const ReportDocument doc = filled(100, c.landscape);
        const SheetPages pages = doc.pagesOn(c.paper);
        // Division rounded up: for 44 rows a page, (100 + 43) / 44 = 3.
        const int expected = (100 + c.rowsPerPage - 1) / c.rowsPerPage;
        ASSERT_EQ(pages.count(), expected) << paperName(c.paper) << c.landscape;
        int rows = 0;
        for (int p = 0; p < pages.count(); ++p) {
            const Page page = pages.page(p);
            EXPECT_EQ(page.number, p + 1);
            EXPECT_EQ(page.paperWidth, c.width) << paperName(c.paper);
            EXPECT_EQ(page.paperHeight, c.height) << paperName(c.paper);
            EXPECT_EQ(page.landscape, c.width > c.height);
            EXPECT_NE(findText(page, pageNumberText(p + 1)), nullptr);
            EXPECT_NE(findText(page, "Compa\xf1\xed"
                                     "a Demostraci\xf3n S.A.S."),
                      nullptr);
            int here = 0;
            for (const PageText& t : page.texts) {
                // Adds 1 for a detail text that is an employee code. The band test leaves header
                // texts out.
                here += t.band == Band::Detail && t.text.rfind("E1", 0) == 0;
                // Nothing lies below the body, whose bottom the footer marks.
                EXPECT_LE(t.y + t.height, page.paperHeight - kMargin - 188) << t.text;
            }
            // Pages are full except perhaps the last: with 44 a page the counts are 44, 44 and 12.
            EXPECT_EQ(here, std::min(c.rowsPerPage, 100 - rows))
                << paperName(c.paper) << " page " << p + 1;
            // Rows keep their order across pages.
            EXPECT_NE(findText(page, "E" + std::to_string(1000 + rows)), nullptr)
                << paperName(c.paper);
            // Carries the rows seen so far to the next page, where it gives both the first code
            // expected and the rows still to come.
            rows += here;
        }
        EXPECT_EQ(rows, 100);
    }
}

TEST(ReportDocument, AReportWithoutRowsIsOnePageOnAnySheet) {
    ReportDocument doc;
    ASSERT_EQ(doc.open(payrollDefinition()), "");
    doc.endPage(headerValues());
    // The header opens a page even without rows, and dividing it among sheets must not lose or
    // repeat it.
    for (Paper paper : {Paper::Report, Paper::Carta, Paper::Oficio, Paper::A4}) {
        ASSERT_EQ(doc.pagesOn(paper).count(), 1) << paperName(paper);
        EXPECT_NE(findText(doc.pagesOn(paper).page(0), pageNumberText(1)), nullptr);
    }
}

TEST(ReportDocument, AStyleOfZeroIsTheRegularWeightAndAnEmptyFaceKeepsTheReports) {
    // A font to set, and the typeface, size and weight the document should report afterwards.
    struct Case {
        host::ReportFont font;
        std::string typeface;
        int size, weight;
    };
    // A weight of zero or below becomes 400, and a positive one below 100 is raised to 100. A
    // typeface of blanks counts as empty, and a size of 0 keeps the definition's 6.
    const Case cases[] = {
        {{"DejaVu Serif", 0, 0, 0}, "DejaVu Serif", 6, 400},  // --font alone: never a style
        {{"", 9, 0, 0}, "Arial Narrow", 9, 400},              // --font-size alone
        {{"  ", 0, 0, -5}, "Arial Narrow", 6, 400},
        {{"DejaVu Sans", 8, 0, 50}, "DejaVu Sans", 8, 100},
        {{"DejaVu Sans", 8, 0, 700}, "DejaVu Sans", 8, 700},
    };
    for (const Case& c : cases) {
        ReportDocument doc;
        ASSERT_EQ(doc.open(payrollDefinition()), "");
        doc.setFont(c.font);
        EXPECT_EQ(doc.font().typeface, c.typeface) << c.font.typeface;
        EXPECT_EQ(doc.font().size, c.size) << c.font.typeface;
        EXPECT_EQ(doc.font().style, c.weight) << c.font.typeface << " " << c.font.style;
    }
}

// A text wider than its column in the report's face is cut at the column,
// so it never runs into the next; an amount keeps every digit, condensed to
// its column. Either says that the face is too wide.
TEST(ReportDocument, ATextTooWideForItsColumnIsCutAndAnAmountCondensed) {
    // Puts one value in one column of an otherwise ordinary row; overflows tells whether the
    // document should report a text too wide for its box.
    struct Case {
        const char* what;
        host::ReportFont font;
        std::size_t column;
        std::string value;
        bool overflows;
    };
    // Columns 0 and 1 are left-aligned and so are cut, while column 6 is right-aligned and is
    // condensed. The E1000 case also shows that the rest of the ordinary row and the header fit,
    // since the flag covers the whole document. In the last case the amount is ordinary and the
    // face is what makes it too wide.
    const Case cases[] = {
        {"a twelve-character code", {"Arial Narrow", 6, 0, 400}, 0, "WWWWWWWWWWWW", true},
        {"a long name", {"Arial Narrow", 6, 0, 400}, 1, std::string(60, 'M'), true},
        {"an amount", {"Arial Narrow", 6, 0, 400}, 6, "123,456,789,012,345,678", true},
        {"a name of 300 characters", {"Arial Narrow", 6, 0, 400}, 1, std::string(300, 'i'), true},
        {"a name beyond 65,535 bytes",
         {"Arial Narrow", 6, 0, 400},
         1,
         std::string(70000, 'i'),
         true},
        {"the demo's values", {"Arial Narrow", 6, 0, 400}, 0, "E1000", false},
        {"a wide face", {"DejaVu Serif", 8, 0, 400}, 6, "   10,450,000", true},
    };
    for (const Case& c : cases) {
        ReportDocument doc;
        ASSERT_EQ(doc.open(payrollDefinition()), "");
        doc.setFont(c.font);
        host::BandValues values = employeeValues(0);
        values[c.column] = c.value;
        doc.printDetail(values, headerValues());
        doc.endPage(headerValues());
        // Read after endPage, when the row and its page header have both been laid out.
        EXPECT_EQ(doc.overflowed(), c.overflows) << c.what;
        // Measures with the font the document ended up using, so that the widths here are those
        // the layout worked with.
        const FaceMetrics& face = faceMetrics(doc.font());
        const Page page = doc.page(0);
        const testing::Column& col = testing::columns()[c.column];
        const PageText* shown = nullptr;
        // The column is recognised by the left edge of its box, which stays the same however its
        // text was cut or condensed.
        for (const PageText& t : page.texts)
            if (t.band == Band::Detail && t.x == kMargin + col.x) shown = &t;
        ASSERT_NE(shown, nullptr) << c.what;
        if (col.align == host::Align::Right) {
            // Right-aligned values lose their padding, so the expected text is the value without
            // its leading blanks.
            EXPECT_EQ(shown->text, std::string(ltrim(c.value))) << c.what;  // every digit
            // The drawn width is the natural width times the condense factor. The 1e-6 allows for
            // rounding in that product.
            EXPECT_LE(face.width(shown->text) * shown->condense, col.width + 1e-6) << c.what;
            // A condensed amount still ends on the column's right edge: for column 6 that is 200 +
            // 2910 + 600 = 3710.
            EXPECT_NEAR(textLeft(face, *shown) + face.width(shown->text) * shown->condense,
                        kMargin + col.x + col.width, 1e-6)
                << c.what;
        } else {
            // A cut text is drawn at its natural width, so the factor plays no part here.
            EXPECT_LE(face.width(shown->text), col.width) << c.what;
            EXPECT_EQ(c.value.rfind(shown->text, 0), 0u) << c.what;  // a cut, from the start
            // The text is shorter than the value exactly when an overflow is expected, so a value
            // that fits must come back whole.
            EXPECT_EQ(shown->text.size() < c.value.size(), c.overflows) << c.what;
        }
        // No text of the row reaches into the next column.
        for (const PageText& t : page.texts) {
            // Header texts are left out, as the rule concerns the columns of a row.
            if (t.band != Band::Detail) continue;
            // Checks the right edge of the drawn text against its own box, whatever its alignment.
            // Boxes do not overlap, so staying inside one keeps a text out of the next.
            EXPECT_LE(textLeft(face, t) + face.width(t.text) * t.condense, t.x + t.width + 1e-6)
                << c.what << ": " << t.text;
        }
    }
}

}  // namespace
}  // namespace kolt3::report

namespace kolt3::report {
namespace {

// Rows are kept in chunks as the report grows: every row comes back whole,
// in its place, however many there are.
TEST(ReportDocument, ManyRowsComeBackWholeOnTheirPages) {
    // Only a few pages are read back, but they are spread over the report so that early, middle
    // and late rows are all looked at.
    ReportDocument doc;
    ASSERT_EQ(doc.open(payrollDefinition()), "");
    const int rows = 30000;  // well over a chunk of row bytes
    for (int i = 0; i < rows; ++i) {
        host::BandValues v = employeeValues(i);
        // The name's length changes from row to row and it ends in the row's number: row 25 is
        // "aaaaa25". A row read from the wrong place would therefore not show the expected name.
        v[1] = std::string(static_cast<std::size_t>(i % 20), 'a') + std::to_string(i);
        doc.printDetail(v, headerValues());
    }
    doc.endPage(headerValues());
    EXPECT_EQ(doc.rows(), rows);
    // Division rounded up: 30067 / 68 gives 442 pages.
    ASSERT_EQ(doc.pageCount(), (rows + 67) / 68);
    // The first two pages, one from the middle (221) and the last (441).
    for (int p : {0, 1, doc.pageCount() / 2, doc.pageCount() - 1}) {
        const Page page = doc.page(p);
        // Page p starts at row 68 * p. The last one starts at row 29988 and holds 12, so the end
        // is limited to the number of rows.
        for (int r = 68 * p; r < std::min(rows, 68 * (p + 1)); ++r) {
            const std::string name =
                std::string(static_cast<std::size_t>(r % 20), 'a') + std::to_string(r);
            EXPECT_NE(findText(page, name), nullptr) << "row " << r;
            EXPECT_NE(findText(page, "E" + std::to_string(1000 + r)), nullptr) << "row " << r;
        }
    }
}

}  // namespace
}  // namespace kolt3::report
