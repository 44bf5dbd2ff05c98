/*
 * Checks the plain text export, which writes one heading line and one line per employee with
 * columns closed by a vertical bar. A test opens the file with makeExportNew, writes lines, and
 * reads them back through written(), which closes the file first. The expected lines fix the
 * column widths, the rounding, the replacement of separators inside texts, the limit of 255
 * characters and the handling of a file that cannot be created.
 */
#include "output/text_export.h"

#include <gtest/gtest.h>

#include "base/dates.h"
#include "host/memory/memory_host.h"
#include "tests/output/listed_employee.h"

namespace kolt3 {
namespace {

// Right-aligned in a width, as the export pictures show numbers.
std::string r(const std::string& text, std::size_t width) {
    return std::string(width - text.size(), ' ') + text;
}

// The employee's line with values that show each export picture's rounding.
class TextExportTest : public test_support::ListedEmployeeTest {
protected:
    void SetUp() override {
        ListedEmployeeTest::SetUp();
        c.RPT_SALARIO.store(300.40);
        c.RPT_OTROS_ING.store(1234567);
        c.RPT_VAR_VIV.store(0);
        c.RPT_VAR_SAL.store(0);
        c.RPT_VAR_DEP.store(0);
        // The fraction is lost before the export shows its two decimals: 212.14 comes out as
        // 212.00 and 35.33 as 35.00.
        c.RPT_BASE_GRAV.store(212.14);
        c.RPT_BASE_GRAVM.store(35.33);
        c.FmtDenom_1.store(6);
    }

    std::vector<std::string> written() {
        closeExport(h);
        return mem.textFiles["lista.txt"];
    }
};

TEST_F(TextExportTest, HeaderLineHas21HeadingsIn249Characters) {
    makeExportNew(h, "lista.txt");
    writeHeaderLine(h);
    const auto lines = written();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "EMPLEADO|NOMBRE|PTO ANTERIOR|PTO ACTUAL|PORC ANTERIOR|PORC ACTUAL|BASE TOTAL DEV|"
              "OTROS ING SAL|TOTAL PENS Y AFC|DED. VIVIENDA|DED. SALUD|DED. DEPEND|BASE SALUD|"
              "RENTA EXCENTAS|BASE |SAL EXCENTO|BASE GRAVABLE|BASE MES|BASE UVT|FCHA ANTIGUEDAD|"
              "DIV DEV|");
    // The last heading is closed by a bar as well, so the line holds 21 bars for 21 headings.
    EXPECT_EQ(lines[0].size(), 249u);
}

TEST_F(TextExportTest, EmployeeLineShowsEachFieldInItsExportPicture) {
    makeExportNew(h, "lista.txt");
    appendEmployeeLine(c, h);
    const auto lines = written();
    ASSERT_EQ(lines.size(), 1u);
    const std::string expected = "1001|PEREZ ANA|1|2|" + r("4.50", 5) + "|" + r("4.08", 5) + "|" +
                                 r("300", 13) + "|" + r("1,234,567", 13) + "|" + r("13", 12) + "|" +
                                 r("0", 10) + "|" + r("0", 10) + "|" + r("0", 10) + "|" +
                                 r("4", 12) + "|" + r("1,234,567", 13) + "|" + r("283.00", 15) +
                                 "|" + r("71", 15) + "|" + r("212.00", 15) + "|" + r("35.00", 15) +
                                 "|" + r("0.00", 15) + "|15.03.2026|" + r("6.00", 5) + "|";
    EXPECT_EQ(lines[0], expected);
    EXPECT_TRUE(mem.traceLines.empty());
}

TEST_F(TextExportTest, SeparatorsAndLineBreaksInTextsBecomeBlanks) {
    c.LOC_APENMB = "PEREZ|ANA\r\nX";
    makeExportNew(h, "lista.txt");
    appendEmployeeLine(c, h);
    const auto lines = written();
    ASSERT_EQ(lines.size(), 1u);
    // Each unwanted character becomes one blank, so the bar gives one and the CR LF pair gives
    // two. Searching from position 0 only tests the start of the line.
    EXPECT_EQ(lines[0].rfind("1001|PEREZ ANA  X|1|2|", 0), 0u) << lines[0];
}

TEST_F(TextExportTest, ALongLineIsCutAt255AndTheEmployeeIsNamedInTheLog) {
    // The line expected for the usual employee is 229 characters long; 16 more in the code and the
    // longer name take it past 255.
    mem.emp().EMPLEADO = "12345678901234567890";
    c.LOC_APENMB = "APELLIDOLARGO APELLIDO NOMBRES";
    makeExportNew(h, "lista.txt");
    appendEmployeeLine(c, h);
    const auto lines = written();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 255u);
    EXPECT_EQ(mem.traceLines,
              (std::vector<std::string>{
                  " Linea del archivo plano cortada a 255 caracteres para el empleado "
                  "12345678901234567890"}));
}

TEST_F(TextExportTest, ColumnsAfterTheCutReplaceOnlyTrailingBlanks) {
    // A field cut in the leading blanks of a number loses them, and the
    // next column is added where the text ends.
    std::string line(250, 'a');
    line += "    ";
    // The line holds 254 characters, so one blank of the column still fits and the result is true,
    // meaning cut.
    EXPECT_TRUE(addColumn(line, "      12"));
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(line.substr(250), "     ");
    // The five trailing blanks are dropped first, so x and its bar fit from position 250 and
    // nothing is cut.
    EXPECT_FALSE(addColumn(line, "x"));
    EXPECT_EQ(line.substr(250), "x|");
}

TEST_F(TextExportTest, AFileThatCannotBeMadeIsReportedOnce) {
    mem.failTextMakeNew = true;
    makeExportNew(h, "/sin/permiso/lista.txt");
    writeHeaderLine(h);
    appendEmployeeLine(c, h);
    closeExport(h);
    // Only the failed creation is logged; the two writes and the close after it stay silent.
    ASSERT_EQ(mem.traceLines.size(), 1u);
    EXPECT_EQ(mem.traceLines[0].rfind(" Archivo /sin/permiso/lista.txt no se pudo escribir: ", 0),
              0u)
        << mem.traceLines[0];
}

}  // namespace
}  // namespace kolt3
