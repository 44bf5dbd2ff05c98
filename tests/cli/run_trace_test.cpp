// A run's part of its trace file: the digest taken a block at a time when
// the run records itself is the one the reader checks, over any length,
// a run recorded with the older byte-wise digest still reads, and a byte
// changed after the run is caught.
#include "cli/run_trace.h"
#include "cli/view_page_trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

using namespace test_support;

std::string fnv(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char ch : bytes) {
        hash ^= static_cast<unsigned char>(ch);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

TEST(RunTraceSpan, TheRecordedDigestIsTheOneTheReaderChecks) {
    Workspace w;
    const std::string path = w.path("run.trace").string();
    std::string text = "una línea anterior\n";
    const auto start = static_cast<std::int64_t>(text.size());
    for (int i = 0; text.size() < 200'000; ++i)
        text += " línea " + std::to_string(i) + " de la corrida\n";
    writeFile(path, text);
    // Spans of every remainder of eight, within a block and across several.
    for (const std::int64_t length : {0, 1, 7, 8, 9, 65'535, 65'536, 65'537, 131'075, 199'000}) {
        const std::int64_t end = start + length;
        if (end > static_cast<std::int64_t>(text.size())) continue;
        const auto digest = spanDigest(path, start, end);
        ASSERT_TRUE(digest) << length;
        EXPECT_EQ(digest->size(), 17u) << *digest;
        const PageTrace trace = PageTrace::open(path, start, end, *digest);
        EXPECT_TRUE(trace.available()) << length << ": " << trace.why();
        // The older digest of the same bytes reads too.
        const std::string bytes =
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
        EXPECT_TRUE(PageTrace::open(path, start, end, fnv(bytes)).available()) << length;
    }
    // The span cut short, or one byte changed, no longer matches.
    EXPECT_FALSE(spanDigest(path, start, static_cast<std::int64_t>(text.size()) + 1));
    const std::int64_t end = start + 100'000;
    const std::string digest = spanDigest(path, start, end).value();
    text[static_cast<std::size_t>(start + 70'000)] ^= 1;
    writeFile(path, text);
    EXPECT_NE(spanDigest(path, start, end).value(), digest);
    const PageTrace changed = PageTrace::open(path, start, end, digest);
    EXPECT_FALSE(changed.available());
    EXPECT_NE(changed.why().find("cambió después de la corrida"), std::string::npos)
        << changed.why();
}

}  // namespace
}  // namespace kolt3::cli
