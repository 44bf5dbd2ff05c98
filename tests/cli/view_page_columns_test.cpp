// The run page's listing follows the table of the listing's columns: its
// headings and kinds, and the cells of an employee listed without a text
// file in the columns the table gives its values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/view_page.h"
#include "host/listing_columns.h"

namespace kolt3::cli {
namespace {

std::string pageOf(const RunPage& page) {
    std::string html;
    writeRunPage(page, PageTrace::missing("sin traza"),
                 [&html](std::string_view bytes) { html += bytes; });
    return html;
}

// The JSON array that starts at the given key, up to its closing bracket.
std::string arrayAfter(const std::string& html, const std::string& key) {
    const auto at = html.find("\"" + key + "\":[");
    if (at == std::string::npos) return "";
    const auto from = at + key.size() + 4;  // past the opening bracket
    int depth = 1;
    for (std::size_t i = from; i < html.size(); ++i) {
        if (html[i] == '[') ++depth;
        if (html[i] == ']' && --depth == 0) return html.substr(from - 1, i - from + 2);
    }
    return "";
}

// The cells of a row "[seq,outcome,cell,...]" whose texts hold no commas.
std::vector<std::string> rowCells(const std::string& row) {
    std::vector<std::string> cells;
    std::size_t start = 1;
    for (std::size_t comma = row.find(',', start); comma != std::string::npos;
         comma = row.find(',', start)) {
        cells.push_back(row.substr(start, comma - start));
        start = comma + 1;
    }
    cells.push_back(row.substr(start, row.size() - 1 - start));
    return {cells.begin() + 2, cells.end()};
}

TEST(ViewPageColumns, HeadingsKindsAndCellsFollowTheTableOfColumns) {
    RunPage page;
    page.run.id = 4;
    page.run.selected = page.run.listed = 1;
    host::EmployeeRow r;
    r.runId = 4;
    r.seq = 1;
    r.code = "1001";
    r.name = "PEREZ ANA";
    r.outcome = host::RowOutcome::Listed;
    r.procedureBefore = "1";
    r.procedureListed = "2";
    r.percentageBefore = 3.5;
    r.percentageListed = 4.08;
    r.monthlyBase = 3690000;
    r.baseUvt = 123.5;
    holdRows(page, {r}, {{r.code, {r}}});
    const std::string html = pageOf(page);

    std::string headings = "[";
    for (const host::ListingColumn& c : host::kListingColumns) {
        headings += std::string(headings.size() > 1 ? "," : "") + "[" + jsonText(c.pageHeading) +
                    ",\"" + c.pageKind + "\"]";
    }
    headings += "]";
    EXPECT_EQ(arrayAfter(html, "columnas"), headings);

    const std::string rows = arrayAfter(html, "filas");
    const auto open = rows.find('[', 1);
    ASSERT_NE(open, std::string::npos) << rows;
    const std::vector<std::string> cells =
        rowCells(rows.substr(open, rows.find(']', open) - open + 1));
    ASSERT_EQ(cells.size(), host::kListingColumns.size()) << rows;
    const struct {
        host::ListedValue value;
        const char* cell;
    } expected[] = {
        {host::ListedValue::Employee, "\"1001\""},
        {host::ListedValue::Name, "\"PEREZ ANA\""},
        {host::ListedValue::ProcedureBefore, "\"1\""},
        {host::ListedValue::ProcedureListed, "\"2\""},
        {host::ListedValue::PercentageBefore, "3.5"},
        {host::ListedValue::PercentageListed, "4.08"},
        {host::ListedValue::MonthlyBase, "3690000"},
        {host::ListedValue::BaseUvt, "123.5"},
        {host::ListedValue::Earned, "null"},
        {host::ListedValue::Divisor, "null"},
    };
    for (const auto& k : expected) {
        const auto at = host::lineIndex(k.value);
        ASSERT_TRUE(at);
        EXPECT_EQ(cells[*at], k.cell) << *at;
    }
}

}  // namespace
}  // namespace kolt3::cli
