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
// missing value shows as nothing, surplus values are ignored. A text wider
// than its control, in the report's face (font_metrics.h), is cut at the
// control's right edge, so that it never runs into the next column; an
// amount (a right-aligned text) is never cut: it is drawn in full,
// condensed to its box's width. Either way overflowed() tells that the face
// is too wide.
//
// Sheets: the document keeps its rows, not its pages, and lays them out on
// demand: on the report's own page (page(), pageCount()), or on an office
// sheet (pagesOn()): the body keeps its width and margins, the sheet is
// turned when the body is wider than the sheet (or the report is
// landscape), and the rows per page follow from the sheet's height. Text is
// never shrunk. A page on a sheet takes the page header values of the own
// page its first row was printed on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/report.h"
#include "host/report/paper.h"
#include "host/report/row_store.h"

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
    // Below 1 when a right-aligned text is wider than its box: it is drawn
    // condensed by this factor, so that it keeps every character and still
    // ends at the box's right edge.
    double condense = 1;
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

// Pages one at a time, as the renderers take them.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual int count() const = 0;
    virtual Page page(int i) const = 0;
};

// Pages already made.
class PageList final : public PageSource {
public:
    explicit PageList(const std::vector<Page>& pages) : pages_(pages) {}
    int count() const override { return static_cast<int>(pages_.size()); }
    Page page(int i) const override { return pages_.at(static_cast<std::size_t>(i)); }

private:
    const std::vector<Page>& pages_;
};

class ReportDocument;

// The document's rows laid out on a sheet; valid while the document lives
// and is not opened again.
class SheetPages final : public PageSource {
public:
    SheetPages(const ReportDocument& document, Paper paper);
    int count() const override;
    Page page(int i) const override;

private:
    const ReportDocument& document_;
    Paper paper_;
};

class ReportDocument {
public:
    // Starts a new report from the definition (pages made before are
    // dropped). Returns an error text, empty on success: a band or control
    // with a negative size, or a detail band higher than the page body.
    [[nodiscard]] std::string open(const host::ReportDefinition& definition);
    // Every control of the report gets this font. An empty typeface keeps
    // the definition's, a size of 0 or less its size; a weight of 0 or less
    // is the regular weight (400), others are bounded to 100..1000.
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
    // Ended pages and the one in progress, on the report's own page.
    int pageCount() const { return static_cast<int>(pages_.size()); }
    Page page(int i) const;
    // Every page, on the report's own page (Paper::Report) or on a sheet.
    SheetPages pagesOn(Paper paper) const { return SheetPages(*this, paper); }
    const host::ReportFont& font() const { return definition_.font; }
    bool landscape() const { return landscape_; }
    std::int32_t bodyHeight() const { return definition_.bodyHeight; }
    long rows() const { return static_cast<long>(rows_.rows()); }
    // Some text printed so far did not fit its control in the report's face.
    bool overflowed() const { return overflowed_; }

private:
    friend class SheetPages;
    struct StoredPage {
        std::size_t firstRow = 0;
        std::size_t rows = 0;
        host::BandValues header;
        bool ended = false;
    };
    struct Geometry {
        std::int32_t paperWidth = 0;
        std::int32_t paperHeight = 0;
        std::int32_t bodyHeight = 0;
        bool landscape = false;
        std::size_t rowsPerPage = 1;
    };
    Geometry geometry(Paper paper) const;
    void startPage(const host::PageHeaderValues& pageHeader);
    void noteOverflow(const host::ReportBand& band, const host::BandValues& values);
    // A page of the given rows with the header values of an own page.
    Page makePage(const Geometry& g, int number, std::size_t firstRow, std::size_t rows,
                  const host::BandValues& header, bool footer) const;

    host::ReportDefinition definition_;
    bool open_ = false;
    bool landscape_ = false;
    bool overflowed_ = false;
    std::vector<StoredPage> pages_;
    RowStore rows_;  // the detail rows' field values
    std::size_t detailFields_ = 0;
};

}  // namespace kolt3::report
