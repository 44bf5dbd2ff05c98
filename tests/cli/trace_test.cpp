// The run's trace as its writer counts it: lines lost to a full disk are
// counted one by one, and each employee's place in the trace is the
// writer's own, so a line written past the policy (an interactive run's
// report lines) moves nobody.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/browser_page.h"
#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

using namespace test_support;

std::vector<std::string> tracedRun(const std::string& trace) {
    return {"run",        "--db", "company.db", "--concept", "RF01",   "--from",
            "2025-07-01", "--to", "2026-06-30", "--web",     "--user", "ANA",
            "--pathbase", ".",    "--trace",    trace,       "--quiet"};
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
    EXPECT_NE(full.err.find("no se pudieron escribir " + std::to_string(lines) +
                            " líneas de la traza /dev/full"),
              std::string::npos)
        << full.err;
}

// An interactive run writes a line of its own (the report's font) into the
// trace: each employee still starts at its own first line, in the history
// and on the run page.
TEST(RunTrace, EachEmployeeStartsAtItsOwnLineInAnInteractiveRun) {
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(tracedGoldenCompany(w));
    // Every employee traced, so each one's first line names it.
    Db(w.path("company.db"))
        .exec("UPDATE CPT_PARAM SET VALOR = '' WHERE PARAMETRO = 'RetDebugEmp'");
    const Outcome o = w.run({"run", "--db", "company.db", "--concept", "RF01", "--from",
                             "2025-07-01", "--to", "2026-06-30", "--user", "ANA", "--pathbase", ".",
                             "--destination", "MetaFile", "--tmpfile", "paginas", "--quiet"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::vector<std::string> trace = lines(readFile(w.path("KOLT3ANA.trace")));
    Db db(w.path("company.db"));
    const auto rows =
        db.table("SELECT rtrim(EMPLEADO), TRACE_LINE FROM KOLT3_RUN_EMPLOYEE WHERE OUTCOME <> "
                 "'PASADO_POR_ALTO' ORDER BY SEQ");
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        const std::size_t at = std::stoul(row[1]);
        ASSERT_LT(at, trace.size()) << row[0];
        EXPECT_NE(trace[at].find("INICIA CALCULO EMPLEADO " + row[0]), std::string::npos)
            << row[0] << " starts at line " << at << ": " << trace[at];
    }
    // On the page, the second employee's trace is its own.
    ASSERT_EQ(w.run({"view", "--db", "company.db", "--out", "page.html"}).exitCode, 0);
    const std::string second = test_support::detail(w, "page.html", 2);
    EXPECT_NE(second.find("INICIA CALCULO EMPLEADO " + rows[1][0]), std::string::npos) << second;
    EXPECT_EQ(second.find("INICIA CALCULO EMPLEADO " + rows[0][0]), std::string::npos) << second;
}

}  // namespace
}  // namespace kolt3::cli
