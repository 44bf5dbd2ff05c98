// The run's trace as its writer counts it: lines lost to a full disk are
// counted one by one, and each employee's place in the trace is the
// writer's own, so a line written past the policy (an interactive run's
// report lines) moves nobody.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

using namespace test_support;

std::vector<std::string> tracedRun(const std::string& trace) {
    return {"run",  "--db",       "company.db", "--concept", "RF01", "--from",     "2025-07-01", "--to",
            "2026-06-30", "--web", "--user",    "ANA",       "--pathbase", ".", "--trace", trace, "--quiet"};
}

void tracedGoldenCompany(const Workspace& w) {
    ASSERT_NO_FATAL_FAILURE(initDatabase(w, "company.db"));
    applySqlFile(w.path("company.db"), goldenDir() / "01-first-run" / "input.sql");
    Db(w.path("company.db")).exec("UPDATE CPT_PARAM SET VALOR = '1' WHERE PARAMETRO = 'RetDebug'");
}

TEST(RunTrace, AFullDiskCountsEveryLineLost) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(tracedGoldenCompany(w));
    std::filesystem::copy_file(w.path("company.db"), w.path("copy.db"));
    // The same run, once into a file, gives the number of lines.
    const Outcome written = w.run(tracedRun("run.trace"));
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const std::string text = readFile(w.path("run.trace"));
    const auto lines = std::count(text.begin(), text.end(), '\n');
    ASSERT_GT(lines, 100);
    std::filesystem::rename(w.path("copy.db"), w.path("company.db"));
    const Outcome full = w.run(tracedRun("/dev/full"));
    EXPECT_EQ(full.exitCode, 4) << full.err;
    EXPECT_NE(full.err.find("no se pudieron escribir " + std::to_string(lines) + " líneas de la traza /dev/full"),
              std::string::npos)
        << full.err;
}

}  // namespace
}  // namespace kolt3::cli
