// Golden runs of the kolt3 command on a tiny company: the fixtures in
// tests/cli/golden/ hold the company (an .sql file applied to a database
// made by `kolt3 init`) and, for each run, the expected text file, trace
// file and records, all worked out by hand (each fixture explains its
// values in its comments). The driver runs the built command as a user
// would and compares what the run wrote, line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

using namespace test_support;

// A fixture's lines without its comment lines (those starting with "#").
std::vector<std::string> fixtureLines(const std::string& name) {
    std::vector<std::string> result;
    for (const std::string& line : lines(readFile(goldenDir() / name))) {
        if (!line.starts_with('#')) result.push_back(line);
    }
    return result;
}

// Lines of a file whose every line ends with `end`; a line without it (or
// a missing last end) is reported as a failure.
std::vector<std::string> splitLines(const std::string& text, const std::string& end, const std::string& what) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = text.find(end, start);
        if (stop == std::string::npos) {
            ADD_FAILURE() << what << ": last line not ended by the line end";
            result.push_back(text.substr(start));
            break;
        }
        result.push_back(text.substr(start, stop - start));
        start = stop + end.size();
    }
    return result;
}

void expectSameLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                     const std::string& what) {
    EXPECT_EQ(expected.size(), actual.size()) << what << ": number of lines";
    int reported = 0;
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()) && reported < 8; ++i) {
        const std::string e = i < expected.size() ? expected[i] : "(no line)";
        const std::string a = i < actual.size() ? actual[i] : "(no line)";
        if (e == a) continue;
        ++reported;
        ADD_FAILURE() << what << " line " << i + 1 << "\n expected: [" << e << "]\n      got: [" << a << "]";
    }
}

// The employee records and employee variables, in the form of the
// records fixtures.
std::vector<std::string> records(const Workspace& w, const std::string& db) {
    return Db(w.path(db)).rows(
        "SELECT 'EMP|' || EMPLEADO || '|' || PORC_RET || '|' || PROCEDIMTO FROM EMP "
        "UNION ALL SELECT 'EMV|' || EMPLEADO || '|' || VARIABLE || '|' || VALOR || '|' || DATO_EMP FROM EMV "
        "ORDER BY 1");
}

// One run of the golden company: the .sql applied before it and its
// expected outputs.
struct GoldenRun {
    const char* name;
    const char* sql;
    const char* expectedTrace;
    const char* expectedExport;
    const char* expectedRecords;
    int exitCode;
};

// The runs follow one another on the same database.
const GoldenRun kRuns[] = {
    {"first run", "company.sql", "run1_trace.txt", "run1_export.txt", "run1_records.txt", 0},
    {"zero divisor", "zero_divisor.sql", "run2_trace.txt", "run2_export.txt", "run2_records.txt", 0},
    {"health variables rewritten", "rewrite_health.sql", "run3_trace.txt", "run3_export.txt", "run3_records.txt", 0},
};

TEST(GoldenCompany, RunsWriteTheListingTraceAndRecordsWorkedOutByHand) {
    Workspace w("kolt3_golden");
    ASSERT_NO_FATAL_FAILURE(initDatabase(w, "golden.db"));

    int step = 0;
    for (const GoldenRun& run : kRuns) {
        SCOPED_TRACE(run.name);
        applySqlFile(w.path("golden.db"), goldenDir() / run.sql);
        const std::string traceName = "run" + std::to_string(++step) + ".trace";
        const Outcome o = w.run({"run", "--db", "golden.db", "--concept", "RF01", "--from", "2025-07-01", "--to",
                                 "2026-06-30", "--web", "--user", "GOLD", "--pathbase", ".", "--trace", traceName});
        EXPECT_EQ(o.exitCode, run.exitCode) << o.err;

        const std::string exported = readFile(w.path("KOLT3GOLD.txt"));
        std::vector<std::string> exportLines;
        for (const std::string& line : splitLines(exported, "\r\n", "KOLT3GOLD.txt")) {
            exportLines.push_back(cp1252ToUtf8(line));
        }
        expectSameLines(fixtureLines(run.expectedExport), exportLines, run.expectedExport);
        expectSameLines(fixtureLines(run.expectedTrace),
                        splitLines(readFile(w.path(traceName)), "\n", traceName), run.expectedTrace);
        expectSameLines(fixtureLines(run.expectedRecords), records(w, "golden.db"), run.expectedRecords);
    }
}

}  // namespace
}  // namespace kolt3::cli
