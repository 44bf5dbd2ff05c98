#include <gtest/gtest.h>

#include <thread>

#include "base/dates.h"
#include "host/memory/memory_host.h"
#include "policy/kolt3.h"
#include "tests/support/web_run.h"

namespace kolt3 {
namespace {

using testing::setUpWebRun;

TEST(Kolt3, DoesNothingWithoutABoundHost) {
    // A host ready for a run but not bound: the call returns and touches it not.
    host::memory::MemoryHost idle;
    setUpWebRun(idle, "ANA");
    host::bindHost(nullptr);
    KOLT3();
    EXPECT_EQ(host::boundHost(), nullptr);
    EXPECT_TRUE(idle.textFiles.empty());
    EXPECT_TRUE(idle.traceLines.empty());
}

TEST(Kolt3, RunsOnEachThreadWithThatThreadsHost) {
    host::memory::MemoryHost first;
    host::memory::MemoryHost second;
    setUpWebRun(first, "UNO");
    setUpWebRun(second, "DOS");
    auto run = [](host::memory::MemoryHost* mem) {
        for (int i = 0; i < 20; ++i) {
            mem->textFiles.clear();
            host::bindHost(&mem->host());
            KOLT3();
            host::bindHost(nullptr);
        }
    };
    std::thread a(run, &first);
    std::thread b(run, &second);
    a.join();
    b.join();
    // Each run wrote its own file, named after its own user, with only the
    // header line: nothing crossed between the threads' export files.
    ASSERT_EQ(first.textFiles.size(), 1u);
    ASSERT_EQ(second.textFiles.size(), 1u);
    EXPECT_EQ(first.textFiles.begin()->first, "KOLT3UNO.txt");
    EXPECT_EQ(second.textFiles.begin()->first, "KOLT3DOS.txt");
    EXPECT_EQ(first.textFiles.begin()->second.size(), 1u);
    EXPECT_EQ(second.textFiles.begin()->second.size(), 1u);
    EXPECT_EQ(first.traceLines.size(), 40u);  // start line and "Calculos no realizados" per run
    EXPECT_EQ(second.traceLines.size(), 40u);
}

}  // namespace
}  // namespace kolt3
