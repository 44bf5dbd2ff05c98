// The report engine's page model: a report definition filled band by band
// becomes pages of positioned texts and lines, measured in thousandths of an
// inch from the top left corner of the paper. The renderers turn a page
// into a placeable Windows metafile (wmf_writer.h), pages into a PDF
// (pdf_writer.h) or a page into plain text for a terminal (page_text.h);
// cups_printer.h prints a PDF, font_resolver.h says which face is used.
//
// Page layout: a margin of kMargin on every side; the page header band at
// the top of the page body, then the detail bands one below the other, the
// page footer band at the bottom of the body. The paper is the page body
// (definition's pageWidth wide, header + bodyHeight + footer high) plus the
// margins. A detail that does not fit in what is left of bodyHeight opens a
// new page. A thin rule is drawn along the bottom edge of the page header.
//
// Page number: the page header control named kPageNumberControl (a label,
// field = false) shows "Página" (Windows-1252), a blank and the page number
// right-aligned in 4 positions ("Página    1"); its own text is ignored and
// it takes no value from the band's values.
//
// Band values: the i-th value goes to the i-th field control of the band; a
// missing value shows as nothing, surplus values are ignored. A value wider
// than its control is drawn in full (it overflows the control's box).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/report.h"

namespace kolt3::report {

inline constexpr const char* kPageNumberControl = "PAGENO";
inline constexpr std::int32_t kMargin = 200;

// "Página" and the page number right-aligned in 4 positions, Windows-1252.
std::string pageNumberText(int page);

enum class Band { PageHeader, Detail, PageFooter };

struct PageText {
    std::int32_t x = 0;  // the control's box on the paper
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    host::Align align = host::Align::Left;
    // Windows-1252 without trailing blanks (without leading ones either
    // when right-aligned or centred); never empty.
    std::string text;
    Band band = Band::Detail;  // the band it was printed with
};

struct PageLine {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Page {
    int number = 0;  // 1, 2, ...
    std::int32_t paperWidth = 0;
    std::int32_t paperHeight = 0;
    bool landscape = false;
    host::ReportFont font;
    std::vector<PageText> texts;
    std::vector<PageLine> lines;
};

class ReportDocument {
public:
    // Starts a new report from the definition (pages made before are
    // dropped). Returns an error text, empty on success: a band or control
    // with a negative size, or a detail band higher than the page body.
    std::string open(const host::ReportDefinition& definition);
    // Every control of the report gets this font. A size of 0 or less keeps
    // the definition's size; the weight is bounded to 100..1000.
    void setFont(const host::ReportFont& font);
    // Landscape orientation with this height of the page body (a height
    // below the detail band's keeps the body as it is).
    void setLandscape(std::int32_t bodyHeight);
    // Places the detail band; opens a page first when none is open or the
    // detail does not fit, and only then asks pageHeader for the page
    // header's values.
    void printDetail(const host::BandValues& detail, const host::PageHeaderValues& pageHeader);
    // Ends the page in progress. When the report has no page yet, it makes
    // one with its page header only, asked of pageHeader.
    void endPage(const host::PageHeaderValues& pageHeader);

    bool isOpen() const { return open_; }
    // Ended pages and the one in progress.
    int pageCount() const { return static_cast<int>(pages_.size()); }
    const Page& page(int i) const { return pages_.at(static_cast<std::size_t>(i)); }
    const std::vector<Page>& pages() const { return pages_; }
    const host::ReportFont& font() const { return definition_.font; }
    bool landscape() const { return landscape_; }
    std::int32_t bodyHeight() const { return definition_.bodyHeight; }

private:
    void startPage(const host::PageHeaderValues& pageHeader);
    void finishPage();

    host::ReportDefinition definition_;
    bool open_ = false;
    bool landscape_ = false;
    bool pageOpen_ = false;
    std::int32_t used_ = 0;  // height of the body used on the open page
    std::vector<Page> pages_;
};

}  // namespace kolt3::report
