// A report engine for tests: it records what the run asks of it, in order,
// and answers the preview as the test says.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "host/runtime.h"

namespace kolt3::test_support {

class RecordingReport final : public host::ReportEngine {
public:
    explicit RecordingReport(host::Runtime& runtime) : runtime_(runtime) {}

    // ---- what the test sets -------------------------------------------
    std::vector<std::string> pages;  // the preview page list the engine reports
    bool askToPrint = false;         // the preview's answer
    std::string printError;          // what print() returns
    std::string openError;           // what open() returns
    bool previewThrows = false;      // the preview ends the program (the host unwinds)

    // ---- what the test inspects ---------------------------------------
    std::vector<std::string> calls;  // "open", "font Arial 8", "landscape 6490", "toPreview",
                                     // "detail", "endPage", "preview", "print", "close"
    host::ReportDefinition definition;
    std::vector<host::BandValues> details;
    // The page header values as they stood at each detail and end: this
    // engine asks for them at every band.
    std::vector<host::BandValues> headers;
    host::Printer printedWith;  // the printer when print() was called

    std::string open(const host::ReportDefinition& d) override {
        calls.push_back("open");
        definition = d;
        return openError;
    }
    void setFont(const host::ReportFont& f) override {
        calls.push_back("font " + f.typeface + " " + std::to_string(f.size) + " " +
                        std::to_string(f.color) + " " + std::to_string(f.style));
    }
    void setLandscape(std::int32_t bodyHeight) override {
        calls.push_back("landscape " + std::to_string(bodyHeight));
    }
    void directToPreview() override { calls.push_back("toPreview"); }
    void printDetail(const host::BandValues& detail,
                     const host::PageHeaderValues& header) override {
        calls.push_back("detail");
        details.push_back(detail);
        headers.push_back(header ? header() : host::BandValues{});
    }
    void endPage(const host::PageHeaderValues& header) override {
        calls.push_back("endPage");
        headers.push_back(header ? header() : host::BandValues{});
    }
    const std::vector<std::string>& pageList() const override { return pages; }
    bool preview() override {
        calls.push_back("preview");
        if (previewThrows) throw std::runtime_error("programa terminado");
        return askToPrint;
    }
    std::string print() override {
        calls.push_back("print");
        printedWith = runtime_.printer();
        return printError;
    }
    void close() override {
        calls.push_back("close");
        pages.clear();
    }

private:
    host::Runtime& runtime_;
};

}  // namespace kolt3::test_support
