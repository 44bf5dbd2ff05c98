#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/layers/layer_rules.h"

namespace kolt3::layers {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> described(const std::vector<Violation>& found) {
    std::vector<std::string> lines;
    for (const Violation& v : found) lines.push_back(describe(v));
    return lines;
}

TEST(Layers, EveryIncludeOfTheTreePointsDown) {
    const LayerReport report = checkLayers(KOLT3_SOURCE_DIR);
    EXPECT_GT(report.filesRead, 100);
    EXPECT_TRUE(report.violations.empty())
        << ::testing::PrintToString(described(report.violations));
}

// A small tree of one file a case: whether its include breaks the rule.
TEST(Layers, TheCheckFindsEachKindOfBreach) {
    struct Case {
        const char* file;
        const char* include;
        bool breach;
    } const cases[] = {
        {"calc/a.cpp", "context/calc_context.h", false},
        {"policy/a.cpp", "calc/income/tax_table.h", false},
        {"cli/database_url.cpp", "host/sqlite/sqlite_host.h", false},  // the backend choice
        {"cli/database_url.cpp", "host/postgres/backend.h", false},
        {"cli/a.cpp", "host/console/console_runtime.h", false},
        {"cli/a.cpp", "host/backend.h", false},
        {"cli/a.cpp", "host/files/trace_file.h", false},  // the trace file, no database host
        {"cli/demo/a.cpp", "host/sqlite/table_source.h", false},
        {"cli/a.cpp", "host/sqlite/sqlite_host.h", true},  // the command knows no database API
        {"cli/a.h", "host/postgres/connection.h", true},
        {"cli/a.cpp", "host/sqlite/../sqlite/database.h", true},
        {"cli/database_url_test.cpp", "host/sqlite/database.h", true},
        {"cli/a.cpp", "cli/demo/writer.h", false},
        {"cli/demo/a.cpp", "host/sqlite/database.h", false},
        {"host/sqlite/a.cpp", "host/data_library.h", false},
        {"host/sqlite/a.cpp", "host/sqlite/database.h", false},
        {"host/postgres/a.cpp", "base/text.h", false},
        {"host/sqlite/a.cpp", "host/engine/database_core.h", false},  // the hosts' engine
        {"host/postgres/a.cpp", "host/engine/ordered_pass.h", false},
        {"host/sqlite/a.cpp", "host/history/run_history.h", false},  // and their history
        {"host/postgres/a.cpp", "host/history/run_history.h", false},
        {"host/memory/a.cpp", "host/engine/host_core.h", false},  // the host core
        {"host/history/a.cpp", "host/engine/schema_tables.h", false},
        {"host/engine/a.cpp", "host/records.h", false},
        {"host/history/a.cpp", "base/text.h", false},
        {"host/backend.h", "host/engine/database_host.h", false},  // what a backend opens
        {"host/backend.h", "host/history/run_history.h", false},
        {"cli/a.cpp", "host/history/run_recorder.h", false},
        {"cli/a.cpp", "host/engine/wait_budget.h", false},
        {"host/console/a.cpp", "host/report/report_document.h",
         false},  // the console's report engine
        {"calc/deductions/a.cpp", "calc/periods/denominators.h", false},
        {"calc/periods/a.cpp", "calc/accumulate.h", false},
        {"base/a.h", "policy/kolt3.h", true},  // a lower floor up to a higher one
        {"output/a.cpp", "calc/accumulate.h", true},
        {"host/a.h", "context/calc_context.h", true},
        {"context/a.h", "context/../policy/x.h", true},  // a path that climbs out of its folder
        {"calc/a.cpp", "host/sqlite/database.h",
         true},  // a host implementation from below the command
        {"policy/a.cpp", "host/memory/memory_host.h", true},
        {"host/sqlite/a.cpp", "host/memory/memory_host.h", true},  // hosts never include each other
        {"host/report/a.cpp", "host/console/console_runtime.h", true},
        {"host/console/a.cpp", "host/sqlite/database.h", true},
        {"host/sqlite/a.cpp", "host/report/report_document.h", true},
        {"host/console/a.cpp", "output/trace_log.h",
         true},  // a host implementation: host and base only
        {"host/engine/a.cpp", "host/history/run_recorder.h", true},  // below the history
        {"host/engine/a.cpp", "host/sqlite/database.h", true},
        {"host/history/a.cpp", "host/postgres/connection.h", true},
        {"host/history/a.cpp", "output/trace_log.h", true},  // interfaces, base, engine only
        {"host/engine/a.cpp", "context/calc_context.h", true},
        {"host/memory/a.cpp", "host/history/run_recorder.h", true},
        {"host/console/a.cpp", "host/engine/host_core.h", true},
        {"host/files/a.cpp", "host/history/employee_spool.h", true},
        {"host/a.cpp", "host/engine/host_core.h", true},  // only the backend names them
        {"host/report.h", "host/history/run_history.h", true},
        {"host/backend.h", "host/sqlite/database.h", true},
        {"policy/a.cpp", "host/history/run_recorder.h", true},  // nothing below the command
        {"output/a.cpp", "host/engine/database_core.h", true},
        {"context/a.cpp", "host/engine/host_error.h", true},
        {"calc/periods/a.cpp", "calc/deductions/health_deductions.h", true},  // up inside calc
        {"calc/income/a.cpp", "calc/periods/exempt_income.h", true},  // sideways inside calc
        {"calc/a.cpp", "calc/income/tax_table.h", true},
        {"cli/demo/a.cpp", "cli/errors.h", true},
        {"calc/a.cpp", "tests/calc/calc_fixture.h", true},  // outside the product
        {"calc/a.cpp", "accumulate.h", true},               // not by its path from the root
    };
    const fs::path root =
        fs::temp_directory_path() / ("kolt3_layers_" + std::to_string(::getpid()));
    for (const Case& k : cases) {
        fs::remove_all(root);
        fs::create_directories((root / k.file).parent_path());
        std::ofstream(root / k.file)
            << "// a file\n#include <vector>\n\n#include \"" << k.include << "\"\n";
        const LayerReport report = checkLayers(root);
        EXPECT_EQ(report.filesRead, 1) << k.file;
        const std::vector<Violation>& found = report.violations;
        const std::string where = std::string(k.file) + " -> " + k.include;
        if (!k.breach) {
            EXPECT_TRUE(found.empty())
                << where << ": " << ::testing::PrintToString(described(found));
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << where;
        EXPECT_EQ(found[0].file, k.file);
        EXPECT_EQ(found[0].line, 4);
        EXPECT_EQ(found[0].include, k.include);
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace kolt3::layers
