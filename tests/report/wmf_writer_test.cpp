/*
 * Checks the metafile writer by taking its output apart byte by byte and comparing the parts with
 * the page they were made from. The tests render a payroll page, turn it into bytes, and split
 * those into records whose function numbers and parameters are compared with the page's texts,
 * font and paper size. Two further tests go through the disk: one has an external converter read
 * the file, the other makes the write fail. Offsets in the expectations count from the start of
 * the file for headers, but from the end of the record's own head for parameters.
 */
#include "host/report/wmf_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>

#include "tests/report/payroll_report.h"
#include "tests/report/report_test_support.h"

namespace kolt3::report {
namespace {

using testing::employeeValues;
using testing::headerValues;

// Low byte first. The casts to unsigned char keep a byte of 0x80 or more from being sign-extended
// and spilling ones into the high half. The caller keeps the offset inside the string.
std::uint16_t word(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}
// Low word first: the bytes D7 CD C6 9A read as 0x9AC6CDD7.
std::uint32_t dword(const std::string& b, std::size_t at) { return word(b, at) | std::uint32_t(word(b, at + 2)) << 16; }

// The parameters exclude the six bytes of size and function number, so offset 0 is the first
// parameter.
struct Record {
    std::uint16_t function;
    std::string params;
};

// The records after the headers, read back by their sizes.
std::vector<Record> records(const std::string& b) {
    std::vector<Record> out;
    // 22 bytes of placeable header, then 18 of standard header.
    std::size_t at = 22 + 18;
    while (at + 6 <= b.size()) {
        std::uint32_t words = dword(b, at);
        // Sizes count 16-bit words and include the three-word head. A smaller size would make the
        // parameter length below wrap around, and zero would never advance. Stopping here leaves
        // the offset short of the end, which fails the check after the loop.
        if (words < 3 || at + 2 * words > b.size()) break;
        out.push_back({word(b, at + 4), b.substr(at + 6, 2 * words - 6)});
        at += 2 * words;
    }
    EXPECT_EQ(at, b.size()) << "the records do not end at the end of the file";
    return out;
}

// Gives the first page only, however many employees are printed. It is returned by value, so it
// outlives the local document.
Page payrollPage(int employees) {
    ReportDocument doc;
    EXPECT_EQ(doc.open(testing::payrollDefinition()), "");
    for (int i = 0; i < employees; ++i) doc.printDetail(employeeValues(i), headerValues());
    doc.endPage(headerValues());
    return doc.page(0);
}

TEST(WmfWriter, HeadersDescribeThePageAndTheRecords) {
    const Page page = payrollPage(3);
    const std::string b = wmfBytes(page);
    ASSERT_GT(b.size(), 40u);
    // Placeable header.
    EXPECT_EQ(dword(b, 0), 0x9AC6CDD7u);
    EXPECT_EQ(word(b, 6), 0);  // left
    EXPECT_EQ(word(b, 8), 0);  // top
    EXPECT_EQ(word(b, 10), page.paperWidth);
    EXPECT_EQ(word(b, 12), page.paperHeight);
    EXPECT_EQ(word(b, 14), 1000);  // units an inch
    std::uint16_t checksum = 0;
    // The checksum is the XOR of the ten words before it, bytes 0 to 19.
    for (std::size_t i = 0; i < 20; i += 2) checksum ^= word(b, i);
    EXPECT_EQ(word(b, 20), checksum);
    // Standard header.
    EXPECT_EQ(word(b, 22), 1);
    EXPECT_EQ(word(b, 24), 9);
    EXPECT_EQ(word(b, 26), 0x0300);
    EXPECT_EQ(word(b, 32), 4);  // objects
    // This size is in words and leaves out the 22-byte placeable header.
    EXPECT_EQ(dword(b, 28) * 2, b.size() - 22);
    std::vector<Record> rs = records(b);
    ASSERT_FALSE(rs.empty());
    std::uint32_t largest = 0;
    // Back to the record's full size in words: 8 bytes of parameters make 3 + 4 = 7.
    for (const Record& r : rs) largest = std::max<std::uint32_t>(largest, 3 + r.params.size() / 2);
    EXPECT_EQ(dword(b, 34), largest);
    EXPECT_EQ(rs.back().function, 0x0000);  // end of file
}

TEST(WmfWriter, RecordsCarryTheFontTheTextsAndTheRule) {
    const Page page = payrollPage(2);
    std::vector<Record> rs = records(wmfBytes(page));
    std::map<std::uint16_t, int> count;
    for (const Record& r : rs) ++count[r.function];
    ASSERT_EQ(count[0x02FB], 1);  // CreateFontIndirect
    EXPECT_EQ(count[0x0A32], static_cast<int>(page.texts.size()));  // ExtTextOut
    EXPECT_EQ(count[0x0214], 1);  // MoveTo
    EXPECT_EQ(count[0x0213], 1);  // LineTo
    EXPECT_EQ(count[0x02FA], 2);  // CreatePenIndirect: the rule's and the paper's
    EXPECT_EQ(count[0x02FC], 1);  // CreateBrushIndirect: white paper
    EXPECT_EQ(count[0x01F0], 4);  // DeleteObject: every object made
    // The paper rectangle covers the whole page.
    for (const Record& r : rs) {
        if (r.function != 0x041B) continue;
        // The parameters run backwards: bottom, right, top, left. A rectangle's right and bottom
        // edges are exclusive, hence the extra unit.
        EXPECT_EQ(word(r.params, 0), page.paperHeight + 1);
        EXPECT_EQ(word(r.params, 2), page.paperWidth + 1);
        EXPECT_EQ(word(r.params, 4), 0);
        EXPECT_EQ(word(r.params, 6), 0);
    }
    // Without this count, the loop above would pass on a file with no rectangle at all.
    EXPECT_EQ(count[0x041B], 1);

    for (const Record& r : rs) {
        if (r.function == 0x02FB) {
            // 6 * 1000 / 72 is 83.3, rounded to 83; the minus sign marks an em height, so the word
            // must be read as signed.
            EXPECT_EQ(static_cast<std::int16_t>(word(r.params, 0)), -83);  // 6 points, as an em height
            EXPECT_EQ(word(r.params, 8), 400);
            // The face name follows 18 bytes of fixed fields. The explicit length 13 keeps the
            // terminating zero in the comparison.
            EXPECT_EQ(r.params.substr(18, 13), std::string("Arial Narrow\0", 13));
        }
    }
    // Each text at its anchor: the right edge of a right-aligned box, the
    // middle of a centred one, with the alignment set before it.
    std::uint16_t align = 0;
    std::size_t next = 0;
    for (const Record& r : rs) {
        // Alignment is state: it holds for the texts that follow until another record changes it.
        if (r.function == 0x012E) align = word(r.params, 0);
        if (r.function != 0x0A32) continue;
        // Text records must come in the order of the page's texts; at() throws if there are more
        // records than texts.
        const PageText& t = page.texts.at(next++);
        const std::int16_t y = static_cast<std::int16_t>(word(r.params, 0));
        const std::int16_t x = static_cast<std::int16_t>(word(r.params, 2));
        const std::uint16_t length = word(r.params, 4);
        EXPECT_EQ(y, t.y);
        EXPECT_EQ(r.params.substr(8, length), t.text);
        switch (t.align) {
            case host::Align::Left: EXPECT_EQ(x, t.x) << t.text; EXPECT_EQ(align, 0) << t.text; break;
            case host::Align::Right: EXPECT_EQ(x, t.x + t.width) << t.text; EXPECT_EQ(align, 2) << t.text; break;
            case host::Align::Center: EXPECT_EQ(x, t.x + t.width / 2) << t.text; EXPECT_EQ(align, 6) << t.text; break;
        }
    }
}

TEST(WmfWriter, TheHostsFontIsNamedInTheMetafile) {
    Page page = payrollPage(1);
    page.font = {"Liberation Serif", 10, 0x00336699, 700};
    for (const Record& r : records(wmfBytes(page))) {
        if (r.function == 0x02FB) {
            // 10 * 1000 / 72 is 138.9, so the height is rounded to the nearest unit, not cut off.
            EXPECT_EQ(static_cast<std::int16_t>(word(r.params, 0)), -139);
            EXPECT_EQ(word(r.params, 8), 700);
            EXPECT_EQ(r.params.substr(18, 17), std::string("Liberation Serif\0", 17));
        }
        if (r.function == 0x0209) {  // SetTextColor
            EXPECT_EQ(dword(r.params, 0), 0x00336699u);
        }
    }
}

// libwmf reads the page: the header text and an employee's values come out
// of its conversion (it copies the Windows-1252 bytes of the texts).
TEST(WmfWriter, LibwmfConvertsThePage) {
    KOLT3_REQUIRE_TOOL("wmf2svg", "libwmf-bin");
    testing::ScratchDir dir;
    const Page page = payrollPage(5);
    ASSERT_EQ(writeWmf(page, dir.file("page.wmf")), "");
    int status = 0;
    std::string out = testing::runCommand("wmf2svg -o " + dir.file("page.svg") + " " + dir.file("page.wmf") + " 2>&1",
                                          &status);
    ASSERT_EQ(status, 0) << out;
    const std::string svg = test_support::fileBytes(dir.file("page.svg"));
    EXPECT_NE(svg.find(">C\xe1lculo Semestral de Retenci\xf3n en la Fuente<"), std::string::npos);
    EXPECT_NE(svg.find(">P\xe1gina    1<"), std::string::npos);
    EXPECT_NE(svg.find(">Devengados<"), std::string::npos);
    for (const char* value : {">E1003<", ">13,450,000<", ">1,423,333<", ">28.58<", ">01.03.2019<"})
        EXPECT_NE(svg.find(value), std::string::npos) << value;
}

TEST(WmfWriter, AFailedWriteLeavesNothingUnderTheFinalName) {
    testing::ScratchDir dir;
    const Page page = payrollPage(40);
    const std::string bytes = wmfBytes(page);
    {
        // Half the size lets the write start but not finish. The block ends the limit before the
        // later writes, which must succeed.
        testing::FileSizeLimit full(bytes.size() / 2);
        const std::string error = writeWmf(page, dir.file("page.wmf"));
        EXPECT_NE(error.find(dir.file("page.wmf")), std::string::npos) << error;
    }
    // Hidden entries count too, so a leftover partial file under another name would also fail
    // this.
    EXPECT_EQ(dir.entries(), 0u);
    const std::string missing = dir.file("no-such-folder/page.wmf");
    EXPECT_NE(writeWmf(page, missing).find(missing), std::string::npos);
    ASSERT_EQ(writeWmf(page, dir.file("page.wmf")), "");
    EXPECT_EQ(test_support::fileBytes(dir.file("page.wmf")), bytes);
    EXPECT_EQ(dir.entries(), 1u);
}

}  // namespace
}  // namespace kolt3::report
