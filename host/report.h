// The host's report engine as the policy sees it. The policy describes its
// report once (bands of text controls, measured in thousandths of an inch)
// and then fills it band by band; the engine breaks pages, prints the page
// header at the top of each, renders every page into a page-image file whose
// name goes into the preview page list, shows the preview and prints.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kolt3::host {

enum class Align { Left, Center, Right };

// The page header's label of this name shows the page number: "Página", a
// blank and the number right-aligned in 4 positions.
inline constexpr const char* kPageNumberControl = "PAGENO";

// One text control of a band. x and y are measured from the band's top left
// corner; a control with a fixed text is a label, one without is a field
// whose text comes with each printing of the band, in the order of the
// field controls of that band.
struct ReportControl {
    std::string name;  // the field's name (e.g. "RPT:SALARIO") or the label's
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Align align = Align::Left;
    std::string text;  // Windows-1252; set for labels only
    bool field = false;
};

struct ReportBand {
    std::int32_t height = 0;
    std::vector<ReportControl> controls;
};

struct ReportFont {
    std::string typeface = "Arial Narrow";
    std::int32_t size = 6;     // points
    std::int32_t color = 0;    // 0x00BBGGRR
    std::int32_t style = 400;  // weight: 400 normal, 700 bold
};

struct ReportDefinition {
    ReportBand pageHeader;
    ReportBand detail;
    ReportBand pageFooter;
    std::int32_t pageWidth = 10600;   // the page body is laid out for this width
    std::int32_t bodyHeight = 10000;  // the height of the page body (portrait)
    ReportFont font;
};

// The texts of a band's field controls, in their order.
using BandValues = std::vector<std::string>;

// Gives the texts of the page header's fields as they stand when it is
// called. The engine calls it when it opens a page, and only then; an empty
// one gives a page header without values.
using PageHeaderValues = std::function<BandValues()>;

class ReportEngine {
public:
    virtual ~ReportEngine() = default;

    // Opens the report from its definition. Returns an error text
    // (Windows-1252, like every text the policy handles), empty on success.
    [[nodiscard]] virtual std::string open(const ReportDefinition& definition) = 0;
    // Gives every control of the report this font (SYF:SLCFONT).
    virtual void setFont(const ReportFont& font) = 0;
    // Landscape orientation with this height of the page body.
    virtual void setLandscape(std::int32_t bodyHeight) = 0;
    // Pages go to the preview page list instead of the printer.
    virtual void directToPreview() = 0;
    // Prints the detail band. pageHeader is asked for the page header's
    // texts when this detail opens a page.
    virtual void printDetail(const BandValues& detail, const PageHeaderValues& pageHeader) = 0;
    // Ends the page in progress (the last one, after the walk). A report
    // with no detail still gets one page: its page header only, asked of
    // pageHeader then.
    virtual void endPage(const PageHeaderValues& pageHeader) = 0;
    // The preview page list: one page-image file name per page, in order.
    // A page that holds no detail (a report that listed nobody) may be an
    // empty file, which the page-image export leaves out.
    virtual const std::vector<std::string>& pageList() const = 0;
    // Shows the pages; true when the user asked to print them.
    virtual bool preview() = 0;
    // Sends the pages to the printer with the settings of the runtime's
    // printer (copies, print to file). Returns an error text
    // (Windows-1252), empty on success.
    [[nodiscard]] virtual std::string print() = 0;
    // Closes the report; the page list is emptied and the page files the
    // engine made are removed.
    virtual void close() = 0;
};

// The engine of a host that was given none: it keeps nothing, has no pages
// and never prints. One per thread.
ReportEngine& nullReportEngine();

}  // namespace kolt3::host
