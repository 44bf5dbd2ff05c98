/*
 * Supplies a report engine that does nothing, so the policy can run its report calls unchanged
 * when no real engine was given.
 */
#include "host/report.h"

namespace kolt3::host {

namespace {

class NullReportEngine final : public ReportEngine {
public:
    // The empty text means success, so the caller carries on.
    std::string open(const ReportDefinition&) override { return {}; }
    void setFont(const ReportFont&) override {}
    void setLandscape(std::int32_t) override {}
    void directToPreview() override {}
    void printDetail(const BandValues&, const PageHeaderValues&) override {}
    void endPage(const PageHeaderValues&) override {}
    const std::vector<std::string>& pageList() const override { return pages_; }
    bool preview() override { return false; }
    std::string print() override { return {}; }
    void close() override {}

private:
    std::vector<std::string> pages_;
};

}  // namespace

ReportEngine& nullReportEngine() {
    // The reference must not outlive the thread that asked for it.
    static thread_local NullReportEngine none;
    return none;
}

}  // namespace kolt3::host
