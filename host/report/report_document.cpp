/*
 * Checks a report definition, records the rows printed with it and turns them into pages of
 * positioned texts and lines on demand. open() comes first: it replaces the definition that
 * setFont() and setLandscape() change, and printing does nothing until it succeeds. printDetail()
 * puts each row's values in rows_, while pages_ notes where an own page starts, its row count,
 * header values and whether it has ended. page() and SheetPages::page() then take sizes from
 * geometry() and let makePage() read the rows back and place the bands. Since placing happens this
 * late, a font set after printing also applies to rows already printed.
 */
#include "host/report/report_document.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "base/text.h"
#include "host/report/font_metrics.h"

namespace kolt3::report {

namespace {

// Only sizes are checked; a control's x and y may be negative. Zero sizes pass.
bool badBand(const host::ReportBand& band) {
    if (band.height < 0) return true;
    return std::any_of(band.controls.begin(), band.controls.end(),
                       [](const host::ReportControl& c) { return c.width < 0 || c.height < 0; });
}

std::string bandProblem(const host::ReportDefinition& d) {
    if (badBand(d.pageHeader)) return "el encabezado de página";
    if (badBand(d.detail)) return "el detalle";
    if (badBand(d.pageFooter)) return "el pie de página";
    return {};
}

}  // namespace

// Page 12 gets two blanks before it; a number of five or more digits is shown whole, without
// padding. The g after \xe1 is no hex digit, so the escape ends there.
std::string pageNumberText(int page) {
    std::string number = std::to_string(page);
    if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
    return "P\xe1gina " + number;
}

std::string ReportDocument::open(const host::ReportDefinition& definition) {
    // The old report is dropped before the checks, so a definition that is refused leaves a closed
    // document without pages.
    pages_.clear();
    rows_.clear();
    landscape_ = false;
    overflowed_ = false;
    open_ = false;
    if (std::string band = bandProblem(definition); !band.empty())
        return "la definición del reporte tiene medidas negativas en " + band;
    if (definition.pageWidth <= 0 || definition.bodyHeight <= 0)
        return "la definición del reporte no tiene ancho o alto de página";
    if (definition.detail.height > definition.bodyHeight)
        return "el detalle del reporte es más alto que el cuerpo de la página";
    definition_ = definition;
    // Each row is stored with exactly this many values, and makePage() must read with the same
    // number, as the stored bytes carry no field count.
    detailFields_ = static_cast<std::size_t>(
        std::count_if(definition.detail.controls.begin(), definition.detail.controls.end(),
                      [](const host::ReportControl& c) { return c.field; }));
    open_ = true;
    return {};
}

void ReportDocument::setFont(const host::ReportFont& font) {
    host::ReportFont f = font;
    if (rtrim(f.typeface).empty()) f.typeface = definition_.font.typeface;
    if (f.size <= 0) f.size = definition_.font.size;
    // A weight of 50 becomes 100 and 1200 becomes 1000, while 0 means unspecified and gives 400.
    f.style = f.style <= 0 ? 400 : std::clamp(f.style, 100, 1000);
    definition_.font = f;
}

void ReportDocument::setLandscape(std::int32_t bodyHeight) {
    // Set even when the height is refused below, so sheets are turned in either case.
    landscape_ = true;
    if (bodyHeight >= definition_.detail.height && bodyHeight > 0)
        definition_.bodyHeight = bodyHeight;
}

namespace {

// The text a control shows: the blanks a picture pads a right-aligned or
// centred text with do not count, as the alignment places it.
std::string_view shownText(const host::ReportControl& c, std::string_view text) {
    // The result is a view into the text passed in, which has to outlive it. Leading blanks of a
    // left-aligned text stay, as they are part of its position.
    return c.align == host::Align::Left ? rtrim(text) : ltrim(rtrim(text));
}

// Places the band's controls with their top left corner at (left, top),
// each text fitted into its control.
void placeBand(Page& page, const host::ReportBand& band, std::int32_t left, std::int32_t top,
               const host::BandValues& values, Band kind) {
    const bool pageHeader = kind == Band::PageHeader;
    const FaceMetrics& face = faceMetrics(page.font);
    std::size_t field = 0;
    for (const host::ReportControl& c : band.controls) {
        std::string_view text;
        // Declared outside the branch because text points into it until the text is copied into
        // the page.
        std::string number;
        if (pageHeader && c.name == kPageNumberControl) {
            number = pageNumberText(page.number);
            text = number;
        } else if (c.field) {
            if (field < values.size()) text = values[field];
            // Counts even when the value is missing, so the i-th value stays with the i-th field
            // control. The page number control leaves the count alone.
            ++field;
        } else {
            text = c.text;
        }
        text = shownText(c, text);
        double condense = 1;
        const double width = face.width(text);
        if (c.align == host::Align::Right && width > c.width && c.width > 0) {
            // A text 1250 wide in a box of 1000 gets 0.8. A box of width 0 has no usable factor,
            // so its text goes to the cutting branch instead.
            condense = c.width / width;
        } else if (width > c.width) {
            double w = width;
            // Drops characters from the end, taking off each one's advance, until the rest fits;
            // centred texts are cut this way too.
            while (!text.empty() && w > c.width) {
                w -= face.advance[static_cast<unsigned char>(text.back())];
                text.remove_suffix(1);
            }
            // The cut may have ended just after a blank, and a page text must not end in one.
            text = rtrim(text);
        }
        if (text.empty()) continue;
        page.texts.push_back(
            {left + c.x, top + c.y, c.width, c.height, c.align, std::string(text), kind, condense});
    }
}

}  // namespace

// Whether a band's texts fit their controls, said once for the document.
void ReportDocument::noteOverflow(const host::ReportBand& band, const host::BandValues& values) {
    // One misfit settles the answer for the whole report, so later rows skip the measuring.
    if (overflowed_) return;
    const FaceMetrics& face = faceMetrics(definition_.font);
    std::size_t field = 0;
    for (const host::ReportControl& c : band.controls) {
        std::string_view text;
        // Recognised by the band's address, so callers must pass definition_.pageHeader itself and
        // not a copy.
        if (c.name == kPageNumberControl && &band == &definition_.pageHeader) continue;
        if (c.field) {
            if (field < values.size()) text = values[field];
            ++field;
        } else {
            text = c.text;
        }
        if (face.width(shownText(c, text)) > c.width) {
            overflowed_ = true;
            return;
        }
    }
}

// Works everything out from the current definition at each call, so a new body height takes effect
// with the next row printed.
ReportDocument::Geometry ReportDocument::geometry(Paper paper) const {
    const host::ReportDefinition& d = definition_;
    const std::int32_t bands = d.pageHeader.height + d.pageFooter.height + 2 * kMargin;
    Geometry g;
    g.landscape = landscape_;
    if (paper == Paper::Report) {
        g.paperWidth = d.pageWidth + 2 * kMargin;
        g.paperHeight = bands + d.bodyHeight;
        g.bodyHeight = d.bodyHeight;
    } else {
        const Sheet sheet = sheetOf(paper);
        // A body 8200 wide needs 8600 with its margins, so it turns a sheet that is 8500 wide.
        const bool turned = landscape_ || d.pageWidth + 2 * kMargin > sheet.width;
        g.paperWidth = turned ? sheet.height : sheet.width;
        g.paperHeight = turned ? sheet.width : sheet.height;
        g.landscape = turned;
        // Never less than one detail, so that a row fits even on a sheet too low for the bands.
        g.bodyHeight = std::max(g.paperHeight - bands, d.detail.height);
    }
    // A body of 1000 with details of 300 takes 3 rows. Details of height 0 use up no space, so one
    // page takes them all, and dividing by 0 is avoided.
    if (d.detail.height > 0)
        g.rowsPerPage =
            std::max<std::size_t>(1, static_cast<std::size_t>(g.bodyHeight / d.detail.height));
    else g.rowsPerPage = std::numeric_limits<std::size_t>::max();
    return g;
}

Page ReportDocument::makePage(const Geometry& g, int number, std::size_t firstRow, std::size_t rows,
                              const host::BandValues& header, bool footer) const {
    const host::ReportDefinition& d = definition_;
    Page page;
    page.number = number;
    page.paperWidth = g.paperWidth;
    page.paperHeight = g.paperHeight;
    page.landscape = g.landscape;
    page.font = d.font;
    page.texts.reserve(d.pageHeader.controls.size() + rows * d.detail.controls.size());
    placeBand(page, d.pageHeader, kMargin, kMargin, header, Band::PageHeader);
    // Bottom edge of the header band: the details start here, and the footer follows a full body
    // height below, however few rows the page has.
    const std::int32_t rule = kMargin + d.pageHeader.height;
    page.lines.push_back({kMargin, rule, kMargin + d.pageWidth, rule});
    std::vector<host::BandValues> values;
    rows_.read(firstRow, rows, detailFields_, values);
    for (std::size_t r = 0; r < rows; ++r)
        placeBand(page, d.detail, kMargin, rule + static_cast<std::int32_t>(r) * d.detail.height,
                  values[r], Band::Detail);
    // The footer gets no values, so its field controls show nothing and only its labels appear.
    if (footer) placeBand(page, d.pageFooter, kMargin, rule + g.bodyHeight, {}, Band::PageFooter);
    return page;
}

Page ReportDocument::page(int i) const {
    const StoredPage& p = pages_.at(static_cast<std::size_t>(i));
    // The footer appears only once the page has ended, so a page in progress is shown without it.
    return makePage(geometry(Paper::Report), i + 1, p.firstRow, p.rows, p.header, p.ended);
}

void ReportDocument::startPage(const host::PageHeaderValues& pageHeader) {
    StoredPage page;
    // Taken before the row is appended, so it is the index of the first row this page will hold.
    page.firstRow = rows_.rows();
    if (pageHeader) page.header = pageHeader();
    noteOverflow(definition_.pageHeader, page.header);
    pages_.push_back(std::move(page));
}

void ReportDocument::printDetail(const host::BandValues& detail,
                                 const host::PageHeaderValues& pageHeader) {
    if (!open_) return;
    const std::size_t perPage = geometry(Paper::Report).rowsPerPage;
    // A full page is ended only when another row arrives. With 3 rows a page, the fourth ends page
    // 1 and opens page 2, so no empty page follows a report of exactly 3 rows.
    if (!pages_.empty() && !pages_.back().ended && pages_.back().rows >= perPage)
        pages_.back().ended = true;
    if (pages_.empty() || pages_.back().ended) startPage(pageHeader);
    noteOverflow(definition_.detail, detail);
    rows_.append(detail, detailFields_);
    ++pages_.back().rows;
}

void ReportDocument::endPage(const host::PageHeaderValues& pageHeader) {
    if (!open_) return;
    if (pages_.empty()) startPage(pageHeader);
    // Ending an ended page again changes nothing; the next detail opens a new one.
    pages_.back().ended = true;
}

SheetPages::SheetPages(const ReportDocument& document, Paper paper)
    : document_(document), paper_(paper) {}

int SheetPages::count() const {
    if (paper_ == Paper::Report) return document_.pageCount();
    if (document_.pages_.empty()) return 0;
    const std::size_t perPage = document_.geometry(paper_).rowsPerPage;
    const std::size_t rows = document_.rows_.rows();
    // Rounds up: 10 rows at 4 a page make 3 pages. When perPage is the largest size_t the sum can
    // wrap round to a small number, and the lower bound of 1 still gives the single page needed.
    return static_cast<int>(std::max<std::size_t>(1, (rows + perPage - 1) / perPage));
}

// Needs i from 0 to count() - 1. Rows run on from sheet to sheet, so page breaks made by endPage()
// are not kept here.
Page SheetPages::page(int i) const {
    if (paper_ == Paper::Report) return document_.page(i);
    const ReportDocument& d = document_;
    const ReportDocument::Geometry g = d.geometry(paper_);
    const std::size_t first = static_cast<std::size_t>(i) * g.rowsPerPage;
    const std::size_t rows =
        std::min(g.rowsPerPage, d.rows_.rows() - std::min(first, d.rows_.rows()));
    // The page header as it stood on the own page of this page's first row.
    const auto own = std::upper_bound(d.pages_.begin(), d.pages_.end(), first,
                                      [](std::size_t row, const ReportDocument::StoredPage& p) {
                                          // Finds the first own page starting after the row; the
                                          // one before it holds the row. With own pages starting
                                          // at rows 0, 3 and 6, row 4 belongs to the second.
                                          return row < p.firstRow;
                                      });
    const auto& header = own == d.pages_.begin() ? d.pages_.front().header : std::prev(own)->header;
    const bool last = i + 1 == count();
    return d.makePage(g, i + 1, first, rows, header, !last || d.pages_.back().ended);
}

}  // namespace kolt3::report
