#include "host/report/wmf_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>

#include <regex>

#include "base/encoding.h"
#include "host/report/font_metrics.h"
#include "tests/report/payroll_report.h"
#include "tests/report/report_test_support.h"
#include "tests/support/svg_text.h"

namespace kolt3::report {
namespace {

using testing::employeeValues;
using testing::headerValues;

std::uint16_t word(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t dword(const std::string& b, std::size_t at) {
    return word(b, at) | std::uint32_t(word(b, at + 2)) << 16;
}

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
    ASSERT_EQ(count[0x02FB], 1);                                    // CreateFontIndirect
    EXPECT_EQ(count[0x0A32], static_cast<int>(page.texts.size()));  // ExtTextOut
    EXPECT_EQ(count[0x0214], 1);                                    // MoveTo
    EXPECT_EQ(count[0x0213], 1);                                    // LineTo
    EXPECT_EQ(count[0x02FA], 2);  // CreatePenIndirect: the rule's and the paper's
    EXPECT_EQ(count[0x02FC], 1);  // CreateBrushIndirect: white paper
    EXPECT_EQ(count[0x01F0], 4);  // DeleteObject: every object made
    // The paper rectangle covers the whole page.
    for (const Record& r : rs) {
        if (r.function != 0x041B) continue;
        EXPECT_EQ(word(r.params, 0), page.paperHeight + 1);
        EXPECT_EQ(word(r.params, 2), page.paperWidth + 1);
        EXPECT_EQ(word(r.params, 4), 0);
        EXPECT_EQ(word(r.params, 6), 0);
    }
    EXPECT_EQ(count[0x041B], 1);

    for (const Record& r : rs) {
        if (r.function == 0x02FB) {
            EXPECT_EQ(static_cast<std::int16_t>(word(r.params, 0)),
                      -83);  // 6 points, as an em height
            EXPECT_EQ(word(r.params, 8), 400);
            EXPECT_EQ(r.params.substr(18, 13), std::string("Arial Narrow\0", 13));
        }
    }
    // Each text from where the page starts it, left-aligned, with its
    // characters' advances, which add up to its width in the report's face:
    // a right-aligned text ends on its box's right edge, a centred one is
    // centred, whatever face the reader has.
    const FaceMetrics& face = faceMetrics(page.font);
    std::uint16_t align = 0xFFFF;
    std::size_t next = 0;
    for (const Record& r : rs) {
        if (r.function == 0x012E) align = word(r.params, 0);
        if (r.function != 0x0A32) continue;
        const PageText& t = page.texts.at(next++);
        const std::int16_t y = static_cast<std::int16_t>(word(r.params, 0));
        const std::int16_t x = static_cast<std::int16_t>(word(r.params, 2));
        const std::uint16_t length = word(r.params, 4);
        EXPECT_EQ(y, t.y);
        EXPECT_EQ(align, 0) << t.text;
        EXPECT_EQ(r.params.substr(8, length), t.text);
        EXPECT_NEAR(x, textLeft(face, t), 0.5) << t.text;
        const std::size_t dx = 8 + length + length % 2;
        ASSERT_EQ(r.params.size(), dx + 2 * length) << t.text;
        int sum = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const auto advance = static_cast<std::int16_t>(word(r.params, dx + 2 * i));
            EXPECT_GT(advance, 0) << t.text;
            sum += advance;
        }
        EXPECT_NEAR(sum, face.width(t.text) * t.condense, 1.0) << t.text;
        if (t.align == host::Align::Right) {
            EXPECT_NEAR(x + sum, t.x + t.width, 1.5) << t.text;
        }
    }
    EXPECT_EQ(next, page.texts.size());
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
    std::string out = testing::runCommand("wmf2svg -o " + dir.file("page.svg") + " " +
                                              dir.file("page.wmf") + " 2>&1",
                                          &status);
    ASSERT_EQ(status, 0) << out;
    const auto texts = test_support::libwmfTexts(test_support::fileBytes(dir.file("page.svg")));
    for (const char* value :
         {"C\xe1lculo Semestral de Retenci\xf3n en la Fuente", "P\xe1gina    1", "Devengados",
          "E1003", "13,450,000", "1,423,333", "28.58", "01.03.2019"})
        EXPECT_TRUE(test_support::hasText(texts, value)) << value;
}

// Every text carries its characters' advances, so that two readers with
// faces of their own place it alike: each amount ends on its column's right
// edge, a centred heading is centred, and "N\xf3mina :" ends before its
// value starts.
TEST(WmfWriter, TwoReadersPlaceEveryTextWhereThePageHasIt) {
    KOLT3_REQUIRE_TOOL("wmf2svg", "libwmf-bin");
    KOLT3_REQUIRE_TOOL("inkscape", "inkscape");
    testing::ScratchDir dir;
    ReportDocument doc;
    ASSERT_EQ(doc.open(testing::payrollDefinition()), "");
    for (int i = 0; i < 6; ++i) doc.printDetail(employeeValues(i), headerValues());
    doc.endPage(headerValues());
    const Page page = doc.page(0);
    ASSERT_EQ(writeWmf(page, dir.file("page.wmf")), "");
    const FaceMetrics& face = faceMetrics(page.font);
    int status = 0;
    std::string out =
        testing::runCommand("wmf2svg -o " + dir.file("libwmf.svg") + " " + dir.file("page.wmf") +
                                " 2>&1 && inkscape " + dir.file("page.wmf") +
                                " --export-type=svg --export-plain-svg -o " +
                                dir.file("inkscape.svg") + " 2>&1",
                            &status);
    ASSERT_EQ(status, 0) << out;
    const std::string libwmfSvg = test_support::fileBytes(dir.file("libwmf.svg"));
    std::smatch width;
    ASSERT_TRUE(std::regex_search(libwmfSvg, width, std::regex(R"re(<svg width="([0-9.]+)")re")));
    const std::vector<test_support::SvgText> characters = test_support::libwmfCharacters(libwmfSvg);
    const std::vector<test_support::SvgText> inkscape =
        test_support::inkscapeTexts(test_support::fileBytes(dir.file("inkscape.svg")),
                                    [&](const std::string& utf8) {
                                        return face.width(utf8ToCp1252(utf8)) * 0.096;
                                    });
    // libwmf shows every text where the page has it; Inkscape, every amount
    // (it moves some headings it joins with their neighbours on its own).
    struct Reader {
        const char* name;
        double scale;  // SVG units a thousandth of an inch
        bool perCharacter;
    };
    const Reader readers[] = {{"libwmf", std::stod(width[1]) / page.paperWidth, true},
                              {"inkscape", 0.096, false}};
    std::size_t amounts = 0;
    for (const PageText& t : page.texts)
        amounts += t.align == host::Align::Right && t.band == Band::Detail;
    ASSERT_GE(amounts, 6u * 14);
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        std::size_t checked = 0;
        for (const PageText& t : page.texts) {
            if (!r.perCharacter && (t.align != host::Align::Right || t.band != Band::Detail))
                continue;
            // The reader's copy of the text on its line, where the page starts it.
            const double left = textLeft(face, t) * r.scale;
            const double yFrom = t.y * r.scale, yTo = (t.y + 2 * t.height) * r.scale;
            std::optional<test_support::SvgText> found;
            if (r.perCharacter) {
                found = test_support::libwmfRun(characters, t.text, left, yFrom, yTo, 30 * r.scale);
            } else {
                for (const test_support::SvgText& s : inkscape)
                    if (s.text == cp1252ToUtf8(t.text) && s.y > yFrom && s.y < yTo &&
                        std::abs(s.x - left) < 30 * r.scale)
                        found = s;
            }
            ASSERT_TRUE(found) << t.text << " is not where the page starts it (" << left << ", "
                               << yFrom << ")";
            // Where it ends: the last character's start plus its advance
            // (libwmf), or the start plus the text's advances (Inkscape).
            const double end =
                r.perCharacter
                    ? found->lastX + face.advance[static_cast<unsigned char>(t.text.back())] *
                                         t.condense * r.scale
                    : found->x + face.width(t.text) * t.condense * r.scale;
            const double tolerance = 3 * r.scale;  // the advances' rounding
            switch (t.align) {
                case host::Align::Right:
                    EXPECT_NEAR(end, (t.x + t.width) * r.scale, tolerance) << t.text;
                    break;
                case host::Align::Center:
                    EXPECT_NEAR((found->x + end) / 2, (t.x + t.width / 2.0) * r.scale, tolerance)
                        << t.text;
                    break;
                case host::Align::Left:
                    EXPECT_NEAR(found->x, t.x * r.scale, tolerance) << t.text;
                    break;
            }
            ++checked;
        }
        EXPECT_GE(checked, amounts);
    }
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
