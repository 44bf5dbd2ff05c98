// The report engine of the command: the page model of the report library,
// each finished page rendered into a page-image file (a placeable Windows
// metafile) in a scratch folder of the run, whose name goes into the
// preview page list; the preview on the console runtime; printing as a
// PDF, to a file or to the system printer.
#pragma once

#include <string>
#include <vector>

#include "host/console/console_runtime.h"
#include "host/report.h"
#include "host/report/report_document.h"

namespace kolt3::console {

class ConsoleReport final : public host::ReportEngine {
public:
    explicit ConsoleReport(ConsoleRuntime& runtime);
    ~ConsoleReport() override;
    ConsoleReport(const ConsoleReport&) = delete;
    ConsoleReport& operator=(const ConsoleReport&) = delete;

    [[nodiscard]] std::string open(const host::ReportDefinition& definition) override;
    void setFont(const host::ReportFont& font) override;
    void setLandscape(std::int32_t bodyHeight) override;
    void directToPreview() override;
    void printDetail(const host::BandValues& detail,
                     const host::PageHeaderValues& pageHeader) override;
    void endPage(const host::PageHeaderValues& pageHeader) override;
    const std::vector<std::string>& pageList() const override { return pageList_; }
    bool preview() override;
    [[nodiscard]] std::string print() override;
    void close() override;

    // The sheet the PDF and the printer get; Paper::Report keeps the
    // report's own page for the PDF and takes the printer's sheet to print.
    void setPaper(report::Paper paper) { paper_ = paper; }

    long details() const { return details_; }
    const report::ReportDocument& document() const { return document_; }

private:
    void sayFont();
    void sayTooWide();
    std::string tooWide() const;
    void renderFinishedPages(int finished);
    std::string scratchFolder();
    void removeScratch();

    ConsoleRuntime& runtime_;
    report::ReportDocument document_;
    report::Paper paper_ = report::Paper::Report;
    bool toPreview_ = false;
    int rendered_ = 0;         // pages already rendered into page files
    int lastDetailPage_ = -1;  // the last page that holds a detail
    long details_ = 0;
    bool fontSaid_ = false;
    bool tooWideSaid_ = false;
    std::string scratch_;
    bool scratchFailed_ = false;
    std::vector<std::string> pageList_;
};

}  // namespace kolt3::console
