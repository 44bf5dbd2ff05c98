#include "host/report/report_document.h"

#include <gtest/gtest.h>

namespace kolt3::report {
namespace {

TEST(ReportDocument, ReportWithoutDetailHasItsPageHeaderPage) {
    host::ReportDefinition d;
    d.pageHeader.height = 1406;
    d.pageHeader.controls.push_back({"title", 0, 0, 10600, 146, host::Align::Center, "Title", false});
    d.detail.height = 146;
    ReportDocument doc;
    ASSERT_EQ(doc.open(d), "");
    doc.endPage({});
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.page(0).texts.size(), 1u);
}

}  // namespace
}  // namespace kolt3::report
