/*
 * Checks the printed listing in three ways: its fixed layout, the texts that fill its fields, and
 * the order in which a detail and a page end reach the report engine. The layout tests read
 * listingReport() and pick controls out of a band with fields() and labelsAt(). The value tests
 * start from a prepared employee, change single inputs and compare the returned texts by position.
 * That position ties the two together: value i belongs to field control i of its band, so a change
 * in one order needs the same change in the other.
 */
#include "output/report.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/dates.h"
#include "host/memory/memory_host.h"
#include "tests/output/listed_employee.h"
#include "tests/support/recording_report.h"

namespace kolt3 {
namespace {

using host::Align;

// The pointers refer to controls inside the band, so the band must outlive the result. The band's
// own order is kept, and the column tests rely on it.
std::vector<const host::ReportControl*> fields(const host::ReportBand& band) {
    std::vector<const host::ReportControl*> out;
    for (const auto& c : band.controls)
        if (c.field) out.push_back(&c);
    return out;
}

// Collects the fixed texts of one printed row and sorts them by x, so an expected list reads from
// left to right whatever order the controls were defined in. The page number control is skipped
// because it is no field either and shares row 0 with the title.
std::vector<std::string> labelsAt(const host::ReportBand& band, std::int32_t y) {
    std::vector<const host::ReportControl*> at;
    for (const auto& c : band.controls)
        if (!c.field && c.y == y && c.name != host::kPageNumberControl) at.push_back(&c);
    std::sort(at.begin(), at.end(), [](auto* a, auto* b) { return a->x < b->x; });
    std::vector<std::string> texts;
    for (auto* c : at) texts.push_back(c->text);
    return texts;
}

TEST(ListingReport, BandsAndPageAreMeasuredAsPrinted) {
    const host::ReportDefinition& d = listingReport();
    EXPECT_EQ(d.pageHeader.height, 1406);
    EXPECT_EQ(d.detail.height, 146);
    EXPECT_EQ(d.pageFooter.height, 188);
    EXPECT_TRUE(d.pageFooter.controls.empty());
    EXPECT_EQ(d.pageWidth, 10600);
    EXPECT_EQ(d.font.typeface, "Arial Narrow");
    EXPECT_EQ(d.font.size, 6);
    EXPECT_EQ(d.font.style, 400);
    for (const auto* band : {&d.pageHeader, &d.detail}) {
        for (const auto& c : band->controls) {
            EXPECT_GE(c.x, 0) << c.name;
            // A control may end exactly on the page edge or the band's foot, but not beyond it.
            EXPECT_LE(c.x + c.width, d.pageWidth) << c.name;
            EXPECT_LE(c.y + c.height, band->height) << c.name;
        }
    }
}

TEST(ListingReport, DetailColumnsAreInOrderAlignedAndApart) {
    const auto detail = fields(listingReport().detail);
    // RPT:OTROS_ING stands here twice, as columns 8 and 14, so a column has to be identified by
    // its position and not by its name.
    const char* names[] = {"EMP:EMPLEADO",  "LOC:APENMB",     "LOC:PROCEDIMTO", "LOC:PROCEDIMTO2",
                           "RPT:RFTE_ANT",  "RPT:RFTE_ACT",   "RPT:SALARIO",    "RPT:OTROS_ING",
                           "RPT:DED_OBL",   "RPT:VAR_VIV",    "RPT:VAR_SAL",    "RPT:VAR_DEP",
                           "RPT:BASESAL",   "RPT:OTROS_ING",  "RPT:BASE_GRAVA", "RPT:SLR_EXN",
                           "RPT:BASE_GRAV", "RPT:BASE_GRAVM", "RPT:BASE",       "EMP:F_ANTIGUEDAD"};
    // A hard stop, since a longer list would make the loop read past the end of names.
    ASSERT_EQ(detail.size(), 20u);
    for (std::size_t i = 0; i < detail.size(); ++i) {
        EXPECT_EQ(detail[i]->name, names[i]) << "column " << i + 1;
        // Columns 1 and 2 are left-aligned, 3 and 4 centred, and the rest right-aligned.
        const Align expected = i < 2 ? Align::Left : i < 4 ? Align::Center : Align::Right;
        EXPECT_EQ(detail[i]->align, expected) << "column " << i + 1;
        if (i > 0) {
            // The comparison is strict, so a column may not even touch the right edge of the one
            // before it.
            EXPECT_GT(detail[i]->x, detail[i - 1]->x + detail[i - 1]->width) << "column " << i + 1;
        }
    }
}

TEST(ListingReport, PageHeaderHasItsLinesHeadingsAndPageNumber) {
    const host::ReportBand& header = listingReport().pageHeader;
    EXPECT_EQ(labelsAt(header, 0),
              (std::vector<std::string>{"C\xE1lculo Semestral de Retenci\xF3n en la Fuente"}));
    EXPECT_EQ(labelsAt(header, 146),
              (std::vector<std::string>{"Sistema - Corvanta", "N\xF3mina :", "Fecha :"}));
    EXPECT_EQ(labelsAt(header, 292), (std::vector<std::string>{"Ref - KOLT3", "Hora :"}));
    EXPECT_EQ(labelsAt(header, 438), (std::vector<std::string>{"Del :", "Al :"}));
    EXPECT_EQ(labelsAt(header, 584), (std::vector<std::string>{"Valor UVT :"}));
    const auto page =
        std::find_if(header.controls.begin(), header.controls.end(),
                     [](const auto& c) { return c.name == host::kPageNumberControl; });
    // Stops here if the control is absent, because the next lines dereference the iterator.
    ASSERT_NE(page, header.controls.end());
    EXPECT_FALSE(page->field);
    EXPECT_EQ(page->align, Align::Right);
    EXPECT_EQ(page->y, 0);

    // The two heading lines sit at the foot of the page header.
    std::vector<std::int32_t> ys;
    // Row 584 is the last of the rows checked above, so what lies below it are the column
    // headings. Their y values are reduced to distinct ones, which must leave exactly two rows.
    for (const auto& c : header.controls)
        if (!c.field && c.y > 584) ys.push_back(c.y);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    ASSERT_EQ(ys.size(), 2u);
    EXPECT_EQ(labelsAt(header, ys[0]),
              (std::vector<std::string>{"Procedimiento", "Porcentaje", "Cesantias e",
                                        "Ded. Pensiones", "Variables y/o Deducciones", "Rentas",
                                        "Salario", "Base ", "Base", "Base", "Fecha"}));
    EXPECT_EQ(labelsAt(header, ys[1]),
              (std::vector<std::string>{"Empleado",   "Apellidos         Nombre",
                                        "Ant.",       "Act.",
                                        "Ant.",       "Act.",
                                        "Devengados", "Intereses",
                                        "y AFC",      "Vivienda",
                                        "Salud Prep", "Dependiente",
                                        "Salud",      "Excenta",
                                        "Base ",      "Excento",
                                        "Gravable",   "Mes",
                                        "UVT",        "Antiguedad"}));
    // "Variables y/o Deducciones" spans the four columns under it.
    const auto detail = fields(listingReport().detail);
    for (const auto& c : header.controls) {
        // The row check above has already proved that this label exists, so the loop cannot pass
        // by skipping every control.
        if (c.text != "Variables y/o Deducciones") continue;
        // The span runs from the left edge of RPT:VAR_VIV (index 9) to the right edge of
        // RPT:BASESAL (index 12).
        EXPECT_EQ(c.x, detail[9]->x);
        EXPECT_EQ(c.x + c.width, detail[12]->x + detail[12]->width);
        EXPECT_EQ(c.align, Align::Center);
    }
}

using ReportValuesTest = test_support::ListedEmployeeTest;

TEST_F(ReportValuesTest, DetailShowsEachFieldInItsReportPicture) {
    EXPECT_EQ(detailValues(c, h),
              (host::BandValues{"1001",  "PEREZ ANA", "1",   "2",  "4.50", "4.08",      "1,234,568",
                                "2,500", "13",        "0",   "0",  "0",    "4",         "2,500",
                                "283",   "71",        "212", "35", "",     "15.03.2026"}));
    // Value 18 is blank in the list above; once a number is stored it shows two decimals, with
    // 3.456 rounded up to 3.46.
    c.RPT_BASE.store(3.456);
    EXPECT_EQ(detailValues(c, h)[18], "3.46");
}

TEST_F(ReportValuesTest, AValueWiderThanItsPictureIsShownInFull) {
    c.RPT_RFTE_ACT.store(123.45);
    mem.emp().EMPLEADO = "ABCDEFGHIJKLMNOP";  // @S12 shows twelve characters
    // Numbers and texts differ when they do not fit: 123.45 keeps all its digits, while the
    // sixteen letters of the code are cut to the first twelve.
    const host::BandValues v = detailValues(c, h);
    EXPECT_EQ(v[5], "123.45");
    EXPECT_EQ(v[0], "ABCDEFGHIJKL");
}

TEST_F(ReportValuesTest, PageHeaderFieldsFollowTheGlobalsAndTheUvtNow) {
    host::Globals& g = mem.globals();
    g.GLO_EMPRESA = "COMERCIAL ANDINA";
    g.GLO_TIPO_NOM = "QU";
    g.GLO_CLASE_NOM = "NO";
    // Day 82185 is 1 January 2026, so five days more print as 06.01.2026.
    g.GLO_FECHA = 82185 + 5;
    g.GLO_USUARIO = "ANA";
    // Time counts hundredths of a second from midnight, starting at 1: 14:05:09 is 50709 seconds,
    // which gives 5070901.
    g.GLO_HORA = ((14 * 60 + 5) * 60 + 9) * 100 + 1;
    g.GLO_ANO = "2026";
    g.GLO_MES = "06";
    g.GLO_PRD = "2";
    c.RetVlrUVT = 52374;
    EXPECT_EQ(pageHeaderValues(c, h),
              (host::BandValues{"COMERCIAL ANDINA", "QU", "NO", "06.01.2026", "ANA", "14.05.09",
                                "2026", "06", "2", "", "", "", "52,374.00"}));
    // The page header's field controls take these values in order.
    EXPECT_EQ(fields(listingReport().pageHeader).size(), pageHeaderValues(c, h).size());
}

TEST_F(ReportValuesTest, TheDetailGoesToTheEngineWithThePageHeaderOfThatMoment) {
    test_support::RecordingReport engine(mem);
    mem.reportEngine = &engine;
    c.RetVlrUVT = 100;
    printReportDetail(c, h);
    // The value changes between the two calls, so the recorded headers show that each call takes
    // the header afresh: 100.00 with the detail, 200.00 with the page end.
    c.RetVlrUVT = 200;
    endReport(c, h);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"detail", "endPage"}));
    ASSERT_EQ(engine.headers.size(), 2u);
    EXPECT_EQ(engine.headers[0].back(), "100.00");
    EXPECT_EQ(engine.headers[1].back(), "200.00");
    EXPECT_EQ(engine.details[0][0], "1001");
}

}  // namespace
}  // namespace kolt3
