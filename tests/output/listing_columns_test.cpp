// The table of the listing's columns and its users: the text file's header
// line and lines, the report's headings and detail band, and the run
// recorder that reads the columns back, each following the table.
#include "host/listing_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/history/run_recorder.h"
#include "host/memory/memory_host.h"
#include "output/report.h"
#include "output/text_export.h"
#include "tests/output/listed_employee.h"
#include "tests/support/recording_report.h"

namespace kolt3 {
namespace {

using host::Align;
using host::kListingColumns;
using host::ListedKind;
using host::ListedValue;
using host::ListingColumn;

// Keeps the controls bound to a field, in the band's order, and leaves out fixed text. The
// pointers lead into band.controls, so the band must outlive the result and its controls must not
// be added to or moved meanwhile.
std::vector<const host::ReportControl*> fields(const host::ReportBand& band) {
    std::vector<const host::ReportControl*> out;
    for (const auto& c : band.controls)
        if (c.field) out.push_back(&c);
    return out;
}

// A null reportPicture is what marks a column as belonging to the text file only. The order of the
// table is kept, so an index into the result can be compared with an index into the detail band.
std::vector<ListingColumn> printedColumns(const std::vector<ListingColumn>& columns) {
    std::vector<ListingColumn> out;
    std::copy_if(columns.begin(), columns.end(), std::back_inserter(out),
                 [](const ListingColumn& c) { return c.reportPicture != nullptr; });
    return out;
}

// Gives a copy that a test can insert into or alter, while kListingColumns stays as it is for the
// other tests.
std::vector<ListingColumn> listing() { return {kListingColumns.begin(), kListingColumns.end()}; }

// googletest builds a new fixture for each test, so values stored into c or files written to mem
// in one test do not reach the next.
class ColumnTableTest : public test_support::ListedEmployeeTest {};

TEST_F(ColumnTableTest, TheFilesHeaderLineIsTheTablesHeadings) {
    makeExportNew(h, "lista.txt");
    writeHeaderLine(h);
    closeExport(h);
    const std::vector<std::string>& lines = mem.textFiles["lista.txt"];
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<std::string> headings = host::listingColumns(lines[0]);
    // An assertion that ends the test here, because the loop below indexes both sequences with the
    // same i.
    ASSERT_EQ(headings.size(), kListingColumns.size());
    for (std::size_t i = 0; i < headings.size(); ++i) {
        EXPECT_EQ(headings[i], kListingColumns[i].textHeading) << i;
    }
}

TEST_F(ColumnTableTest, TheReportsDetailAndHeadingsAreTheTablesPrintedColumns) {
    const host::ReportDefinition& d = listingReport();
    const std::vector<ListingColumn> printed = printedColumns(listing());
    ASSERT_EQ(printed.size(), kListingColumns.size() - 1);  // all but the divisor
    const auto detail = fields(d.detail);
    ASSERT_EQ(detail.size(), printed.size());
    std::vector<std::string> secondHeadings;
    for (const auto& c : d.pageHeader.controls) {
        // The second row of headings is recognised only by its y, counted up from the bottom of
        // the page header. If the row moves in the layout, this expression has to move with it, or
        // the count below no longer matches.
        if (!c.field && c.y == d.pageHeader.height - 146 - 20) secondHeadings.push_back(c.text);
    }
    ASSERT_EQ(secondHeadings.size(), printed.size());
    // Compares by position, so a detail field or heading that is present but out of the table's
    // order fails too.
    for (std::size_t i = 0; i < printed.size(); ++i) {
        EXPECT_EQ(detail[i]->name, printed[i].field) << i;
        EXPECT_EQ(detail[i]->width, printed[i].reportWidth) << i;
        EXPECT_EQ(detail[i]->align, printed[i].align) << i;
        EXPECT_EQ(secondHeadings[i], printed[i].reportHeading2) << i;
    }
    EXPECT_EQ(detailValues(c, h).size(), printed.size());
}

// A column put into the table shows in the text file's header and lines and
// in the report's detail band and values, where the table puts it; the
// columns after it move along, in the file and in the report alike.
TEST_F(ColumnTableTest, AColumnAddedToTheTableShowsInTheFileAndTheReport) {
    // A whole number replaces the fixture's 1234567.89, so the checks can expect 1234567 from the
    // text line and 1,234,567 from the report.
    c.RPT_SALARIO.store(1234567);
    const ListingColumn extra{ListedValue::Earned,
                              ListedKind::Amount,
                              "RPT:EXTRA",
                              "EXTRA",
                              "@N12",
                              nullptr,
                              1,
                              "Extra",
                              "@N12",
                              333,
                              Align::Right,
                              "Extra",
                              '$'};
    // With no report picture this column must stay out of the detail band, and its value there is
    // the name, PEREZ ANA.
    const ListingColumn
        fileOnly{ListedValue::Name, ListedKind::Text, "LOC:SOLO", "SOLO",      nullptr, nullptr, 1,
                 nullptr,           nullptr,          0,          Align::Left, "Solo",  't'};
    struct Case {
        const char* what;
        ListingColumn column;
        // The index the column is inserted before; the table's size puts it at the end.
        std::size_t at;
        bool printed;
    };
    const Case cases[] = {
        {"an amount after the procedures", extra, 4, true},
        {"an amount first", extra, 0, true},
        {"an amount last", extra, kListingColumns.size(), true},
        {"a text in the file only", fileOnly, 2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from a new copy, so the inserted columns do not pile up from case to
        // case.
        std::vector<ListingColumn> table = listing();
        table.insert(table.begin() + static_cast<std::ptrdiff_t>(k.at), k.column);

        const std::vector<std::string> header = host::listingColumns(headerLine(table));
        ASSERT_EQ(header.size(), table.size());
        EXPECT_EQ(header[k.at], k.column.textHeading);
        bool cutOff = false;
        const std::vector<std::string> line =
            host::listingColumns(employeeLine(table, c, mem.emp(), cutOff));
        ASSERT_EQ(line.size(), table.size());
        EXPECT_FALSE(cutOff);
        if (k.column.kind == ListedKind::Amount) {
            EXPECT_EQ(host::listingAmount(line, k.at), 1234567.0);
        } else {
            EXPECT_EQ(line[k.at], "PEREZ ANA");
        }
        const auto lineAt = host::lineIndex(ListedValue::PercentageListed, table);
        ASSERT_TRUE(lineAt);
        // The percentage stands at index 5 in the unchanged table. An insertion at 0, 2 or 4
        // pushes it to 6, while one at the end leaves it at 5.
        EXPECT_EQ(*lineAt, k.at <= 5 ? 6u : 5u);
        EXPECT_EQ(host::listingAmount(line, *lineAt), 4.08);

        // The band is held in a named variable because the pointers in band lead into it.
        const host::ReportBand detail = detailBand(table);
        const auto band = fields(detail);
        const host::BandValues values = detailValues(table, c, mem.emp());
        // The divisor is never printed, hence the minus one; the inserted column counts only if it
        // has a report picture.
        const std::size_t printed = kListingColumns.size() - 1 + (k.printed ? 1 : 0);
        ASSERT_EQ(band.size(), printed);
        ASSERT_EQ(values.size(), printed);
        const auto detailAt = host::detailIndex(ListedValue::PercentageListed, table);
        ASSERT_TRUE(detailAt);
        // Unlike in the line, the file-only column inserted at 2 does not shift the detail, so
        // there the percentage stays at 5.
        EXPECT_EQ(*detailAt, k.printed && k.at <= 5 ? 6u : 5u);
        EXPECT_EQ(band[*detailAt]->name, "RPT:RFTE_ACT");
        EXPECT_EQ(values[*detailAt], "4.08");
        // The place in the band can differ from k.at: with the extra column last, k.at is the
        // table's size, but bandAt is one less, since the unprinted divisor comes before it.
        if (k.printed) {
            // In the detail, after the printed columns before it.
            const auto bandAt = static_cast<std::size_t>(
                std::count_if(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(k.at),
                              [](const ListingColumn& c) { return c.reportPicture != nullptr; }));
            EXPECT_EQ(band[bandAt]->name, "RPT:EXTRA");
            EXPECT_EQ(band[bandAt]->width, 333);
            EXPECT_EQ(values[bandAt], "1,234,567");
            // The next field starts after the new column's width of 333 and a gap of 17. The last
            // field has no neighbour to check.
            if (bandAt + 1 < band.size()) {
                EXPECT_EQ(band[bandAt + 1]->x, band[bandAt]->x + 333 + 17);
            }
        } else {
            EXPECT_FALSE(host::detailIndex(ListedValue::Divisor, table));
            EXPECT_EQ(std::count_if(band.begin(), band.end(),
                                    [](auto* f) { return f->name == "LOC:SOLO"; }),
                      0);
        }
    }
}

TEST(ColumnTableIndex, EachValueHasOneColumnInTheLineAndTheDetailLeavesOutTheDivisor) {
    for (std::size_t i = 0; i < kListingColumns.size(); ++i) {
        const ListedValue v = kListingColumns[i].value;
        // An empty result never equals i, so a value that is not found fails here as well.
        EXPECT_EQ(host::lineIndex(v), i) << i;
        EXPECT_EQ(std::count_if(kListingColumns.begin(), kListingColumns.end(),
                                [v](const ListingColumn& c) { return c.value == v; }),
                  1)
            << i;
    }
    // Equal indexes mean that no column before this one is left out of the report.
    EXPECT_EQ(host::detailIndex(ListedValue::BaseUvt), host::lineIndex(ListedValue::BaseUvt));
    EXPECT_FALSE(host::detailIndex(ListedValue::Divisor));
    // A table with a column left out of the report moves the detail's
    // columns after it, not the line's.
    std::vector<ListingColumn> table = listing();
    // Only index 2 loses its picture, so the monthly base keeps 17 in the line and drops to 16 in
    // the detail.
    table[2].reportPicture = nullptr;
    EXPECT_EQ(host::lineIndex(ListedValue::MonthlyBase, table), 17u);
    EXPECT_EQ(host::detailIndex(ListedValue::MonthlyBase, table), 16u);
    EXPECT_FALSE(host::detailIndex(table[2].value, table));
}

// The recorder reads the procedure, the percentage and the bases back from
// what the file and the report write, wherever the table puts them.
TEST_F(ColumnTableTest, TheRecorderReadsTheColumnsTheWritersWrite) {
    // Values unlike the fixture's 35 and 0, so that each base can be told apart in the record.
    c.RPT_BASE_GRAVM.store(3690000);
    c.RPT_BASE.store(123.5);
    bool cutOff = false;
    const std::string line = employeeLine(kListingColumns, c, mem.emp(), cutOff);
    const host::BandValues detail = detailValues(c, h);
    for (const bool fromReport : {false, true}) {
        SCOPED_TRACE(fromReport ? "the report's detail" : "the text file's line");
        // Each path gets its own host and recorder, so nothing recorded from the text line can
        // satisfy the checks on the report.
        host::memory::MemoryHost m;
        host::EmpRecord e;
        e.EMPLEADO = "1001";
        // Differs on purpose from the listed procedure, 2: the record checked below must take it
        // from the written output, not from the employee's row.
        e.Procedimto = "1";
        m.addEmployee(e);
        test_support::RecordingReport engine(m);
        m.reportEngine = &engine;
        host::RunRecorder recorder{m, m};
        host::DataLibrary& data = recorder.data();
        host::Runtime& runtime = recorder.runtime();
        if (!fromReport) {
            ASSERT_EQ(runtime.textMakeNew("lista.txt"), "");
        }
        data.setSelection(host::File::EMP, "SELECT * FROM EMP");
        // The order matters: the row is fetched, the employee begun, the line or detail written,
        // and only then the employee kept. All of it goes through the recorder's own data and
        // runtime, not through m directly.
        ASSERT_TRUE(data.next(host::File::EMP));
        data.beginEmployee();
        if (fromReport) {
            runtime.report().printDetail(detail, {});
        } else {
            runtime.textAppend(line);
        }
        data.keepEmployee();
        const std::vector<host::EmployeeRecord> all = recorder.record().all();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].procedureListed, "2");
        EXPECT_EQ(all[0].percentageListed, 4.08);
        EXPECT_EQ(all[0].monthlyBase, 3690000.0);
        EXPECT_EQ(all[0].baseUvt, 123.5);
    }
}

}  // namespace
}  // namespace kolt3
