/*
 * Describes the printed listing once and then fills it for each employee. The definition holds
 * controls with positions and widths; the values are plain lists of texts that the engine pairs
 * with the field controls by order, so a definition and its value list must change together.
 * Headings, detail controls and detail values are all drawn from the same column table under the
 * same test for a report picture, which keeps them aligned. Printing hands the engine the detail
 * texts at once but the page header as a callback.
 */
#include "output/report.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "base/dates.h"
#include "base/picture.h"
#include "base/text.h"
#include "output/listed_values.h"

namespace kolt3 {

namespace {

using host::Align;
using host::ReportControl;

constexpr std::int32_t kLine = 146;  // one line of 6-point text
constexpr std::int32_t kGap = 17;    // between detail columns
constexpr std::int32_t kPageWidth = 10600;

// A label shows its fixed text; a field, the band's value in its turn.
ReportControl label(const std::string& text, std::int32_t x, std::int32_t y, std::int32_t width,
                    Align align) {
    // The text also serves as the control's name, so a control the engine must recognise gets its
    // name replaced afterwards, as the page number does in pageHeader.
    return ReportControl{text, x, y, width, kLine, align, text, false};
}

ReportControl field(std::string name, std::int32_t x, std::int32_t y, std::int32_t width,
                    Align align) {
    return ReportControl{std::move(name), x, y, width, kLine, align, "", true};
}

// The printed columns: those with a report picture.
std::vector<host::ListingColumn> printed(std::span<const host::ListingColumn> columns) {
    std::vector<host::ListingColumn> out;
    for (const host::ListingColumn& column : columns) {
        if (column.reportPicture != nullptr) out.push_back(column);
    }
    return out;
}

// The left edge of each column, packed from 0 with a gap after each: widths of 500, 300 and 400
// give 0, 517 and 834. The heading lines and the detail band both take their positions from here,
// so a heading stands over its column.
std::vector<std::int32_t> columnLefts(const std::vector<host::ListingColumn>& columns) {
    std::vector<std::int32_t> x(columns.size());
    std::int32_t left = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        x[i] = left;
        left += columns[i].reportWidth + kGap;
    }
    return x;
}

// The page header: five lines, then the two heading lines at its foot.
// Its field controls are, in order: GLO:EMPRESA, GLO:TIPO_NOM,
// GLO:CLASE_NOM, GLO:FECHA, GLO:USUARIO, GLO:HORA, GLO:ANO, GLO:MES,
// GLO:PRD, GLO:ANO_H, GLO:MES_H, GLO:PRD_H, RetVlrUVT.
host::ReportBand pageHeader() {
    host::ReportBand band;
    band.height = 1406;
    auto& c = band.controls;
    // With a page width of 10600 this is 9200, and the centre below is 5300. In the right-hand
    // column a label of 900, a space of 20 and a field of 480 add up to the 1400 that reach the
    // page's edge.
    const std::int32_t right = kPageWidth - 1400;  // left edge of the right-hand column
    const std::int32_t mid = kPageWidth / 2;

    // Line 1.
    c.push_back(field("GLO:EMPRESA", 0, 0, 3000, Align::Left));
    // Accented letters are given as Windows-1252 bytes: E1 is á, F3 is ó. A hex escape takes in
    // every hex digit that follows it, so before a digit or a letter from a to f the literal would
    // have to be split.
    c.push_back(label("C\xE1lculo Semestral de Retenci\xF3n en la Fuente", mid - 2000, 0, 4000,
                      Align::Center));
    // The engine fills the page number in: "Página" and the number.
    ReportControl page = label("", right, 0, 1400, Align::Right);
    page.name = host::kPageNumberControl;
    c.push_back(page);
    // Line 2.
    const std::int32_t y2 = kLine;
    c.push_back(label("Sistema - Corvanta", 0, y2, 1500, Align::Left));
    c.push_back(label("N\xF3mina :", mid - 520, y2, 400, Align::Right));
    c.push_back(field("GLO:TIPO_NOM", mid - 100, y2, 150, Align::Left));
    c.push_back(field("GLO:CLASE_NOM", mid + 70, y2, 150, Align::Left));
    c.push_back(label("Fecha :", right, y2, 900, Align::Right));
    c.push_back(field("GLO:FECHA", right + 920, y2, 480, Align::Right));
    // Line 3.
    const std::int32_t y3 = 2 * kLine;
    c.push_back(label("Ref - KOLT3", 0, y3, 600, Align::Left));
    c.push_back(field("GLO:USUARIO", 620, y3, 600, Align::Left));
    c.push_back(label("Hora :", right, y3, 900, Align::Right));
    c.push_back(field("GLO:HORA", right + 920, y3, 480, Align::Right));
    // Line 4.
    const std::int32_t y4 = 3 * kLine;
    const std::int32_t x4 = mid - 900;
    c.push_back(label("Del :", x4, y4, 260, Align::Right));
    c.push_back(field("GLO:ANO", x4 + 280, y4, 220, Align::Left));
    c.push_back(field("GLO:MES", x4 + 510, y4, 120, Align::Left));
    c.push_back(field("GLO:PRD", x4 + 640, y4, 120, Align::Left));
    c.push_back(label("Al :", x4 + 900, y4, 260, Align::Right));
    c.push_back(field("GLO:ANO_H", x4 + 1180, y4, 220, Align::Left));
    c.push_back(field("GLO:MES_H", x4 + 1410, y4, 120, Align::Left));
    c.push_back(field("GLO:PRD_H", x4 + 1540, y4, 120, Align::Left));
    // Line 5.
    const std::int32_t y5 = 4 * kLine;
    c.push_back(label("Valor UVT :", mid - 700, y5, 600, Align::Right));
    c.push_back(field("RetVlrUVT", mid - 80, y5, 600, Align::Left));

    // The two heading lines over the detail columns.
    const std::vector<host::ListingColumn> columns = printed(host::kListingColumns);
    const auto x = columnLefts(columns);
    // The headings are placed from the foot of the band: at a height of 1406 they start at 1094
    // and 1240, and the second ends at 1386, 20 above the foot. The fifth line ends at 730, so a
    // change of height moves only the headings.
    const std::int32_t yh1 = band.height - 2 * kLine - 20;
    const std::int32_t yh2 = band.height - kLine - 20;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const host::ListingColumn& col = columns[i];
        if (col.reportHeading1 != nullptr) {
            // The span counts printed columns, this one included, so it must be at least 1 and
            // must not reach past the last printed column. Two columns of 500 and 300 at 0 and 517
            // give a width of 517 + 300 - 0 = 817, the gap between them included.
            const std::size_t last = i + static_cast<std::size_t>(col.reportSpan) - 1;
            const std::int32_t width = x[last] + columns[last].reportWidth - x[i];
            const Align align = col.reportSpan > 1 ? Align::Center : col.align;
            c.push_back(label(col.reportHeading1, x[i], yh1, width, align));
        }
        // Unlike the first heading, the second must be there for each printed column: label takes
        // a std::string, which cannot be made from a null pointer.
        c.push_back(label(col.reportHeading2, x[i], yh2, col.reportWidth, col.align));
    }
    return band;
}

host::ReportDefinition makeDefinition() {
    host::ReportDefinition d;
    d.pageHeader = pageHeader();
    d.detail = detailBand(host::kListingColumns);
    d.pageFooter.height = 188;
    d.pageWidth = kPageWidth;
    return d;
}

std::string shown(const PictureText& field, const char* picture) {
    return std::string(ltrim(rtrim(format(field.value(), picture))));
}

// Only trailing blanks are removed; leading ones belong to the stored text and stay, whereas shown
// strips an amount on both sides.
std::string shownText(std::string_view text, const char* picture) {
    return std::string(rtrim(formatText(text, Picture::parse(picture))));
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid and later
// calls cost nothing. Initialisation of a local static is thread-safe in C++.
const host::ReportDefinition& listingReport() {
    static const host::ReportDefinition definition = makeDefinition();
    return definition;
}

// One text for each of the thirteen field controls of pageHeader, matched by position and not by
// name: a field added, removed or moved there needs the same change here. The first period comes
// from the globals, the closing one (the names ending in _H) from the context.
host::BandValues pageHeaderValues(const CalcContext& c, host::Host& h) {
    const host::Globals& g = h.data.globals();
    return {
        shownText(g.GLO_EMPRESA.str(), "@S40"),
        shownText(g.GLO_TIPO_NOM.str(), "@S2"),
        shownText(g.GLO_CLASE_NOM.str(), "@S2"),
        std::string(rtrim(formatDate(g.GLO_FECHA))),
        shownText(g.GLO_USUARIO, "@S12"),
        std::string(rtrim(formatTime(g.GLO_HORA))),
        shownText(g.GLO_ANO.str(), "@S4"),
        shownText(g.GLO_MES.str(), "@S2"),
        shownText(g.GLO_PRD.str(), "@S2"),
        shownText(c.GLO_ANO_H.str(), "@S4"),
        shownText(c.GLO_MES_H.str(), "@S2"),
        shownText(c.GLO_PRD_H.str(), "@S2"),
        std::string(ltrim(format(c.RetVlrUVT, "@N10.2"))),
    };
}

// The controls start at the band's top and have the height of one text line, the same as the band,
// so successive details follow each other without a blank strip.
host::ReportBand detailBand(std::span<const host::ListingColumn> columns) {
    host::ReportBand band;
    band.height = 146;
    const std::vector<host::ListingColumn> shownColumns = printed(columns);
    const auto x = columnLefts(shownColumns);
    for (std::size_t i = 0; i < shownColumns.size(); ++i) {
        const host::ListingColumn& col = shownColumns[i];
        band.controls.push_back(field(col.field, x[i], 0, col.reportWidth, col.align));
    }
    return band;
}

host::BandValues detailValues(std::span<const host::ListingColumn> columns, const CalcContext& c,
                              const host::EmpRecord& e) {
    host::BandValues values;
    for (const host::ListingColumn& column : columns) {
        // Must stay the same test as in printed: a column skipped in one place and not in the
        // other would shift the texts after it into the wrong controls.
        if (column.reportPicture == nullptr) continue;
        const ListedField f = listedField(column.value, c, e);
        switch (column.kind) {
            case host::ListedKind::Text:
                values.push_back(shownText(f.text, column.reportPicture));
                break;
            case host::ListedKind::Amount:
                values.push_back(shown(*f.amount, column.reportPicture));
                break;
            case host::ListedKind::Date:
                // A date takes its form from formatDate; its report picture only decides that the
                // column is printed.
                values.push_back(std::string(rtrim(formatDate(packedToDay(*f.date)))));
                break;
        }
    }
    return values;
}

host::BandValues detailValues(const CalcContext& c, host::Host& h) {
    return detailValues(host::kListingColumns, c, h.data.emp());
}

// The page header's texts are formatted only when the engine opens a page,
// from the globals and the context as they stand then.
void printReportDetail(const CalcContext& c, host::Host& h) {
    // The detail texts are made before the engine runs, while the header callback holds c and h by
    // reference. It must therefore be called before printDetail returns and not be stored for
    // later.
    h.runtime.report().printDetail(detailValues(c, h), [&] { return pageHeaderValues(c, h); });
}

void endReport(const CalcContext& c, host::Host& h) {
    h.runtime.report().endPage([&] { return pageHeaderValues(c, h); });
}

}  // namespace kolt3
