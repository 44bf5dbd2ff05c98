// A report definition laid out like the withholding listing (five page
// header lines, two heading lines, twenty detail columns), and detail lines
// for it, for the report engine's tests.
#pragma once

#include <string>
#include <vector>

#include "host/report.h"
#include "host/report/report_document.h"

namespace kolt3::report::testing {

// One detail column with its two heading lines. An empty heading1 means no label on the upper
// line, while heading2 is pushed for each column. The order of the entries is also the order of
// employeeValues, so a column added here needs a value at the same index there.
struct Column {
    std::int32_t x, width;
    host::Align align;
    const char* heading1;
    const char* heading2;
};

// Left to right; x and width in thousandths of an inch.
inline const std::vector<Column>& columns() {
    using host::Align;
    // Built on the first call and kept for the whole run, so callers may hold references to its
    // entries. Neighbours are 10 apart, or 20 after the first: column 1 ends at 520 + 1300 = 1820
    // and column 2 starts at 1830.
    static const std::vector<Column> c = {
        {0, 500, Align::Left, "", "Empleado"},
        {520, 1300, Align::Left, "", "Apellidos         Nombre"},
        {1830, 220, Align::Center, "Procedimiento", "Ant."},
        {2060, 220, Align::Center, "", "Act."},
        {2290, 300, Align::Right, "Porcentaje", "Ant."},
        {2600, 300, Align::Right, "", "Act."},
        {2910, 600, Align::Right, "", "Devengados"},
        {3520, 520, Align::Right, "Cesantias e", "Intereses"},
        {4050, 600, Align::Right, "Ded. Pensiones", "y AFC"},
        {4660, 480, Align::Right, "", "Vivienda"},
        {5150, 480, Align::Right, "", "Salud Prep"},
        {5640, 480, Align::Right, "", "Dependiente"},
        {6130, 520, Align::Right, "", "Salud"},
        {6660, 520, Align::Right, "Rentas", "Excenta"},
        {7190, 600, Align::Right, "", "Base "},
        {7800, 480, Align::Right, "Salario", "Excento"},
        {8290, 600, Align::Right, "Base ", "Gravable"},
        {8900, 520, Align::Right, "Base", "Mes"},
        {9430, 400, Align::Right, "Base", "UVT"},
        {9840, 500, Align::Right, "Fecha", "Antiguedad"},
    };
    return c;
}

inline host::ReportControl label(std::int32_t x, std::int32_t y, std::int32_t w, host::Align a,
                                 std::string text) {
    // The final false marks fixed text, which takes no value from the band's list. The height of
    // 146 is one line.
    return {"", x, y, w, 146, a, std::move(text), false};
}

inline host::ReportControl field(const char* name, std::int32_t x, std::int32_t y, std::int32_t w,
                                 host::Align a) {
    // The final true makes the control take the next value of its band. Matching goes by position,
    // not by name.
    return {name, x, y, w, 146, a, "", true};
}

// Page header fields, in order: company, payroll type, payroll class, date,
// user, time, from (year, month, period), UVT value.
inline host::ReportDefinition payrollDefinition() {
    using host::Align;
    // Typeface, font size and body height are not set here, so the Arial Narrow, 6 and 10000 that
    // tests rely on are what a ReportDefinition starts with.
    host::ReportDefinition d;
    auto& h = d.pageHeader.controls;
    // The last heading line starts at 1206 and is 146 high, so it ends at 1352 and leaves 54 free
    // above the first detail.
    d.pageHeader.height = 1406;
    h.push_back(field("GLO:EMPRESA", 0, 0, 3000, Align::Left));
    h.push_back(
        label(3000, 0, 4600, Align::Center, "C\xe1lculo Semestral de Retenci\xf3n en la Fuente"));
    // The document puts the page number in place of this control's text. It takes no header value,
    // and its box ends at 9100 + 1500 = 10600, the right edge of the body.
    h.push_back({kPageNumberControl, 9100, 0, 1500, 146, Align::Right, "", false});
    h.push_back(label(0, 146, 2000, Align::Left, "Sistema - Corvanta"));
    h.push_back(label(4300, 146, 700, Align::Right, "N\xf3mina :"));
    // Header fields must keep the order of headerValues: one inserted or moved here shifts the
    // values of those after it.
    h.push_back(field("GLO:TIPO_NOM", 5050, 146, 200, Align::Left));
    h.push_back(field("GLO:CLASE_NOM", 5300, 146, 200, Align::Left));
    h.push_back(label(9300, 146, 500, Align::Right, "Fecha :"));
    h.push_back(field("GLO:FECHA", 9850, 146, 750, Align::Right));
    h.push_back(label(0, 292, 700, Align::Left, "Ref - KOLT3"));
    h.push_back(field("GLO:USUARIO", 700, 292, 800, Align::Left));
    h.push_back(label(9300, 292, 500, Align::Right, "Hora :"));
    h.push_back(field("GLO:HORA", 9850, 292, 750, Align::Right));
    h.push_back(label(3900, 438, 400, Align::Right, "Del :"));
    h.push_back(field("GLO:ANO", 4350, 438, 300, Align::Left));
    h.push_back(field("GLO:MES", 4650, 438, 200, Align::Left));
    h.push_back(field("GLO:PRD", 4850, 438, 200, Align::Left));
    h.push_back(label(5100, 438, 300, Align::Right, "Al :"));
    h.push_back(field("GLO:ANO_H", 5450, 438, 300, Align::Left));
    h.push_back(field("GLO:MES_H", 5750, 438, 200, Align::Left));
    h.push_back(field("GLO:PRD_H", 5950, 438, 200, Align::Left));
    h.push_back(label(4300, 584, 700, Align::Right, "Valor UVT :"));
    h.push_back(field("RetVlrUVT", 5050, 584, 700, Align::Left));
    // Runs from 4660 to 6660, over columns 9 to 12, which have no upper heading of their own;
    // column 12 ends at 6650.
    h.push_back(label(4660, 1060, 2000, Align::Center, "Variables y/o Deducciones"));
    const std::vector<Column>& cs = columns();
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const Column& c = cs[i];
        // "Procedimiento" and "Porcentaje" are centred over their two columns.
        if (i == 2 || i == 4) {
            // The width reaches the right edge of the next column: for i = 2 it is 2060 + 220 -
            // 1830 = 450. The next column's heading1 is empty, so nothing is printed over this
            // label.
            h.push_back(
                label(c.x, 1060, cs[i + 1].x + cs[i + 1].width - c.x, Align::Center, c.heading1));
        } else if (*c.heading1) {
            h.push_back(label(c.x, 1060, c.width, c.align, c.heading1));
        }
        h.push_back(label(c.x, 1206, c.width, c.align, c.heading2));
    }
    d.detail.height = 146;
    // The fields can share one name because values are matched by position.
    for (const Column& c : columns())
        d.detail.controls.push_back(field("RPT", c.x, 0, c.width, c.align));
    // The footer has no controls, but its height still adds to the paper's.
    d.pageFooter.height = 188;
    return d;
}

// The page header's values, the same for every page.
inline host::PageHeaderValues headerValues() {
    // Captures nothing, so the returned function can outlive this call. The company name is split
    // after \xed because the letter a behind it would be read as one more hex digit. The three
    // empty strings belong to the fields after "Al :" and keep the UVT value in thirteenth place.
    return [] {
        return host::BandValues{"Compa\xf1\xed"
                                "a Demostraci\xf3n S.A.S.",
                                "01",
                                "01",
                                "24.12.2026",
                                "ADMIN",
                                "10.15.30",
                                "2026",
                                "01",
                                "01",
                                "",
                                "",
                                "",
                                "      49,799.00"};
    };
}

// One employee's detail values, as the report pictures format them.
inline host::BandValues employeeValues(int i) {
    // Employee 0 is E1000. Codes keep the E1 prefix that tests count rows by up to i = 999.
    std::string n = std::to_string(1000 + i);
    // Twenty values, one for each entry of columns(). The amount at index 6 goes from 10,450,000
    // to 16,450,000 with i % 7, so its digits vary but its length does not.
    return {"E" + n,
            "P\xe9rez G\xf3mez          Mar\xed"
            "a " +
                n,
            "1",
            "2",
            " 4.25",
            " 5.10",
            "    " + std::to_string(10 + i % 7) + ",450,000",
            "  1,200,000",
            "    1,430,000",
            "     350,000",
            "     120,000",
            "           0",
            "      910,000",
            "  1,200,000",
            "     12,340,000",
            "   2,100,000",
            "      8,540,000",
            "    1,423,333",
            "    28.58",
            "01.03.2019"};
}

}  // namespace kolt3::report::testing
