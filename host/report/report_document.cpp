/*
 * Turns a report definition and its band values into pages of positioned texts and rules. A
 * successful open must come first, since printDetail and endPage do nothing without it.
 * printDetail stacks details down the body, tracking the used height in used_, and closes and
 * starts pages as needed; endPage closes the last one. setFont and setLandscape change the stored
 * definition, which open replaces, so they belong between open and the first detail.
 */
#include "host/report/report_document.h"

#include <algorithm>
#include <string_view>

#include "base/text.h"

namespace kolt3::report {

namespace {

// Zero sizes pass; only negative ones are refused.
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

// Page 7 gets three blanks before it; 12345 is already longer than 4 and stays whole.
std::string pageNumberText(int page) {
    std::string number = std::to_string(page);
    if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
    return "P\xe1gina " + number;
}

// The old state is cleared before the checks, so a refused definition leaves the document closed
// and without pages.
std::string ReportDocument::open(const host::ReportDefinition& definition) {
    pages_.clear();
    pageOpen_ = false;
    used_ = 0;
    landscape_ = false;
    open_ = false;
    if (std::string band = bandProblem(definition); !band.empty())
        return "la definición del reporte tiene medidas negativas en " + band;
    if (definition.pageWidth <= 0 || definition.bodyHeight <= 0)
        return "la definición del reporte no tiene ancho o alto de página";
    // A detail exactly as high as the body is accepted and fills a page alone. A higher one would
    // not fit even on a fresh page.
    if (definition.detail.height > definition.bodyHeight)
        return "el detalle del reporte es más alto que el cuerpo de la página";
    definition_ = definition;
    open_ = true;
    return {};
}

// Each page copies the font when it starts, so a change reaches only pages started afterwards.
void ReportDocument::setFont(const host::ReportFont& font) {
    host::ReportFont f = font;
    if (f.size <= 0) f.size = definition_.font.size;
    f.style = std::clamp(f.style, 100, 1000);
    definition_.font = f;
}

// finishPage places the footer by the current bodyHeight, but the paper's height is fixed in
// startPage. Changing the height while a page is open would make the two disagree.
void ReportDocument::setLandscape(std::int32_t bodyHeight) {
    landscape_ = true;
    if (bodyHeight >= definition_.detail.height && bodyHeight > 0) definition_.bodyHeight = bodyHeight;
}

namespace {

// Places the band's controls with their top left corner at (left, top).
void placeBand(Page& page, const host::ReportBand& band, std::int32_t left, std::int32_t top,
               const host::BandValues& values, Band kind) {
    const bool pageHeader = kind == Band::PageHeader;
    // Counts field controls only: with label, field, label, field, the values A and B go to the
    // second and fourth controls.
    std::size_t field = 0;
    for (const host::ReportControl& c : band.controls) {
        std::string_view text;
        // Declared outside the branches because text is only a view: the number must live until it
        // is copied into the page.
        std::string number;
        if (pageHeader && c.name == kPageNumberControl) {
            number = pageNumberText(page.number);
            text = number;
        } else if (c.field) {
            if (field < values.size()) text = values[field];
            ++field;
        } else {
            text = c.text;
        }
        // The alignment places a right-aligned or centred text, so the
        // blanks a picture pads it with do not count.
        text = c.align == host::Align::Left ? rtrim(text) : ltrim(rtrim(text));
        // Blank and missing values leave no entry, which keeps PageText::text never empty.
        if (text.empty()) continue;
        page.texts.push_back({left + c.x, top + c.y, c.width, c.height, c.align, std::string(text), kind});
    }
}

}  // namespace

void ReportDocument::startPage(const host::PageHeaderValues& pageHeader) {
    const host::ReportDefinition& d = definition_;
    Page page;
    page.number = static_cast<int>(pages_.size()) + 1;
    page.paperWidth = d.pageWidth + 2 * kMargin;
    page.paperHeight = d.pageHeader.height + d.bodyHeight + d.pageFooter.height + 2 * kMargin;
    page.landscape = landscape_;
    page.font = d.font;
    // pageHeader runs before the page joins pages_, so a pageCount() read inside it does not
    // include this page. An empty function leaves the header's fields blank.
    placeBand(page, d.pageHeader, kMargin, kMargin, pageHeader ? pageHeader() : host::BandValues{},
              Band::PageHeader);
    const std::int32_t rule = kMargin + d.pageHeader.height;
    page.lines.push_back({kMargin, rule, kMargin + d.pageWidth, rule});
    pages_.push_back(std::move(page));
    pageOpen_ = true;
    used_ = 0;
}

// Needs a page in pages_. The footer gets no values, so only its fixed labels appear.
void ReportDocument::finishPage() {
    const host::ReportDefinition& d = definition_;
    Page& page = pages_.back();
    placeBand(page, d.pageFooter, kMargin, kMargin + d.pageHeader.height + d.bodyHeight, {}, Band::PageFooter);
    pageOpen_ = false;
}

void ReportDocument::printDetail(const host::BandValues& detail, const host::PageHeaderValues& pageHeader) {
    if (!open_) return;
    const host::ReportDefinition& d = definition_;
    // With a body of 1000 and details of 300, three fit; the fourth would reach 1200 and opens a
    // new page. A page filled exactly stays open until the next detail or endPage, so no empty
    // page follows it.
    if (pageOpen_ && used_ + d.detail.height > d.bodyHeight) finishPage();
    if (!pageOpen_) startPage(pageHeader);
    placeBand(pages_.back(), d.detail, kMargin, kMargin + d.pageHeader.height + used_, detail, Band::Detail);
    used_ += d.detail.height;
}

void ReportDocument::endPage(const host::PageHeaderValues& pageHeader) {
    if (!open_) return;
    // Only a report without pages gets one here; a repeated call changes nothing.
    if (!pageOpen_ && pages_.empty()) startPage(pageHeader);
    if (pageOpen_) finishPage();
}

}  // namespace kolt3::report
