/*
 * Checks the plain-text rendering of a report page: which line each band lands on, where columns
 * end, and what happens when the line is narrow or a value is too wide. The tests build a
 * ReportDocument, print details, end the page and hand page 0 to pageText, which returns the lines
 * in UTF-8. The page itself holds Windows-1252 text, so expected strings are spelled in UTF-8 and
 * columns are compared in characters rather than bytes.
 */
#include "host/report/page_text.h"

#include <gtest/gtest.h>

#include "base/encoding.h"
#include "tests/report/payroll_report.h"

namespace kolt3::report {
namespace {

using testing::employeeValues;
using testing::headerValues;

// Returns the page by value because the document dies with the function. Only the first page comes
// back, so employees and extras together must stay within the 68 rows that a portrait page holds.
Page payrollPage(int employees, std::vector<host::BandValues> extra = {}) {
    ReportDocument doc;
    EXPECT_EQ(doc.open(testing::payrollDefinition()), "");
    for (int i = 0; i < employees; ++i) doc.printDetail(employeeValues(i), headerValues());
    for (const host::BandValues& v : extra) doc.printDetail(v, headerValues());
    doc.endPage(headerValues());
    return doc.page(0);
}

// Characters (not bytes) of a UTF-8 text.
std::size_t width(std::string_view utf8) {
    std::size_t n = 0;
    // A byte of the form 10xxxxxx continues a character and is not counted: \xc3\xb1 is two bytes
    // but adds one to n.
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// The line holding the text and the column just after its end.
std::pair<int, std::size_t> where(const std::vector<std::string>& lines, const std::string& text) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (auto at = lines[i].find(text); at != std::string::npos)
            return {static_cast<int>(i),
                    width(std::string_view(lines[i]).substr(0, at + text.size()))};
    // A missing text gives line -1, so tests check the line before they index with it.
    return {-1, 0};
}

TEST(PageText, LinesFollowThePageFromHeaderToDetails) {
    const std::vector<std::string> lines = pageText(payrollPage(3));
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[0].rfind("Compa\xc3\xb1\xc3\xad"
                             "a Demostraci\xc3\xb3n S.A.S.",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find("C\xc3\xa1lculo Semestral de Retenci\xc3\xb3n en la Fuente"),
              std::string::npos);
    EXPECT_EQ(lines[1].rfind("Sistema - Corvanta", 0), 0u);
    const auto [rule, ruleEnd] = where(lines, "-----");
    // Zero is refused as well as -1, because the line above the rule is read next.
    ASSERT_GT(rule, 0);
    EXPECT_EQ(lines[static_cast<std::size_t>(rule) - 1].rfind("Empleado", 0), 0u);
    EXPECT_EQ(lines[static_cast<std::size_t>(rule) + 1].rfind("E1000", 0), 0u);
    EXPECT_EQ(lines.back().rfind("E1002", 0), 0u);
    // The page number ends the first line, at the right edge of the rule.
    EXPECT_EQ(where(lines, "P\xc3\xa1gina    1").first, 0);
    EXPECT_EQ(width(lines[0]), width(lines[static_cast<std::size_t>(rule)]));
}

TEST(PageText, RightAlignedColumnsEndInTheSameColumnOnEveryLine) {
    // Amounts of different widths in the Devengados column.
    host::BandValues narrow = employeeValues(50), wide = employeeValues(51);
    // Index 6 is the Devengados value. Both extra rows replace theirs, so 10,450,000 and
    // 11,450,000 belong to employees 0 and 1 alone (10 + i % 7).
    narrow[6] = "5";
    wide[6] = "999,999,999";
    const std::vector<std::string> lines = pageText(payrollPage(2, {narrow, wide}));
    const auto heading = where(lines, "Devengados");
    const auto a = where(lines, "10,450,000");
    const auto b = where(lines, "11,450,000");
    const auto c = where(lines, "E1050");
    const auto d = where(lines, "999,999,999");
    ASSERT_GE(heading.first, 0);
    ASSERT_GE(a.first, 0);
    EXPECT_EQ(a.second, heading.second);
    EXPECT_EQ(b.second, heading.second);
    EXPECT_EQ(d.second, heading.second);
    ASSERT_GE(c.first, 0);
    // The blanks on both sides single out the lone 5 from digits inside other values. The two
    // trailing ones are part of the match, so they come off its end column.
    EXPECT_EQ(where(lines, "  5  ").second - 2, heading.second);
    EXPECT_EQ(where(lines, "  5  ").first, c.first);
}

TEST(PageText, ANarrowWidthMovesTextsApartButLosesNone) {
    const Page page = payrollPage(2);
    const std::vector<std::string> lines = pageText(page, 80);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    // Page texts are Windows-1252 and the lines UTF-8, so a text is converted before it is
    // searched for.
    for (const PageText& t : page.texts)
        EXPECT_NE(all.find(cp1252ToUtf8(t.text)), std::string::npos) << t.text;
    const auto e = where(lines, "E1001");
    const auto n = where(lines, "P\xc3\xa9rez G\xc3\xb3mez          Mar\xc3\xad"
                                "a 1001");
    EXPECT_EQ(e.first, n.first);
    EXPECT_GT(n.second - 26, e.second);  // one blank at least between them
}

TEST(PageText, AnAmountWiderThanItsColumnPushesTheNextOneRight) {
    host::BandValues v = employeeValues(60);
    const std::string wide = "123,456,789,012,345,678,901,234,567";  // Devengados holds about 15
    v[6] = wide;
    const std::vector<std::string> lines = pageText(payrollPage(1, {v}));
    const auto amount = where(lines, wide);
    ASSERT_GE(amount.first, 0);
    const std::string& line = lines[static_cast<std::size_t>(amount.first)];
    // Both offsets are bytes into the same line, as find and substr need. The column from where()
    // counts characters and would fall short by the accented letters of the name before the
    // amount.
    const std::size_t at = line.find(wide);
    const std::size_t after = at + wide.size();
    EXPECT_EQ(line[after], ' ');
    EXPECT_NE(line.find("1,200,000", after), std::string::npos);     // the next column, moved right
    EXPECT_NE(line.substr(0, at).find("5.10 "), std::string::npos);  // the one before, untouched
}

TEST(PageText, ALabelRightNextToItsFieldKeepsTheNaturalWidthNarrow) {
    host::ReportDefinition d;
    d.pageHeader.height = 300;
    // The label ends 0.01 inch before its field starts, as header pairs do.
    d.pageHeader.controls = {testing::label(3000, 0, 1000, host::Align::Right, "Valor UVT :"),
                             testing::field("RetVlrUVT", 4010, 0, 800, host::Align::Left)};
    d.detail.height = 146;
    d.detail.controls = {testing::field("A", 0, 0, 1000, host::Align::Right),
                         testing::field("B", 1010, 0, 1000, host::Align::Right)};
    ReportDocument doc;
    ASSERT_EQ(doc.open(d), "");
    doc.printDetail({"1,234", "5,678"}, [] { return host::BandValues{"49,799.00"}; });
    // The page is already open and its header filled, so an empty header function is enough to end
    // it.
    doc.endPage({});
    const std::vector<std::string> lines = pageText(doc.page(0));
    // The header line, a blank line for the gap, the rule, the detail.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("Valor UVT : 49,799.00"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "");
    EXPECT_LT(lines[3].size(), 80u);
    // Detail columns keep a blank between them however close their boxes.
    ASSERT_NE(lines[3].find("1,234"), std::string::npos) << lines[3];
    ASSERT_NE(lines[3].find("5,678"), std::string::npos) << lines[3];
    // The 5 is the length of "1,234", so a strictly larger position leaves at least one blank.
    EXPECT_GT(lines[3].find("5,678"), lines[3].find("1,234") + 5) << lines[3];
    // Texts follow the controls: the header's label and field are 0 and 1, which makes 2 the first
    // detail value.
    EXPECT_EQ(doc.page(0).texts[0].band, Band::PageHeader);
    EXPECT_EQ(doc.page(0).texts[2].band, Band::Detail);
}

}  // namespace
}  // namespace kolt3::report
