// Golden runs of the kolt3 command on a tiny company, one folder of
// tests/cli/golden/ a case, found when the tests start (README.md there
// says how to add one). A case's folder holds:
//   input.sql    applied to the database before the run
//   after        optional: the case whose final database this one starts
//                from (that case's own start, input and command, replayed)
//   command      the command's arguments after `kolt3`, on one line, on
//                the database golden.db in the case's own folder
//   listing.txt  the text file the run writes (*.txt), in UTF-8 here
//   trace.txt    the trace file it writes (*.trace)
//   records.txt  the employee records and variables afterwards
//   exit-code    optional: the exit code expected (0 without it)
// Every expected value is worked out by hand in the fixtures' comments
// (lines starting with "#"). The driver runs the built command as a user
// would and compares what the run wrote, line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// A fixture's lines without its comment lines (those starting with "#").
std::vector<std::string> fixtureLines(const fs::path& file) {
    std::vector<std::string> result;
    for (const std::string& line : lines(readFile(file))) {
        if (!line.starts_with('#')) result.push_back(line);
    }
    return result;
}

// Lines of a file whose every line ends with `end`; a line without it (or
// a missing last end) is reported as a failure.
std::vector<std::string> splitLines(const std::string& text, const std::string& end,
                                    const std::string& what) {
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

void expectSameLines(const std::vector<std::string>& expected,
                     const std::vector<std::string>& actual, const std::string& what) {
    EXPECT_EQ(expected.size(), actual.size()) << what << ": number of lines";
    int reported = 0;
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()) && reported < 8; ++i) {
        const std::string e = i < expected.size() ? expected[i] : "(no line)";
        const std::string a = i < actual.size() ? actual[i] : "(no line)";
        if (e == a) continue;
        ++reported;
        ADD_FAILURE() << what << " line " << i + 1 << "\n expected: [" << e << "]\n      got: ["
                      << a << "]";
    }
}

// The employee records and employee variables, in the form of the
// records fixtures.
std::vector<std::string> records(const Workspace& w) {
    return Db(w.path("golden.db"))
        .rows("SELECT 'EMP|' || EMPLEADO || '|' || PORC_RET || '|' || PROCEDIMTO FROM EMP "
              "UNION ALL SELECT 'EMV|' || EMPLEADO || '|' || VARIABLE || '|' || VALOR || '|' || "
              "DATO_EMP FROM EMV "
              "ORDER BY 1");
}

// The names of the case folders, in order.
std::vector<std::string> goldenCases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(goldenDir()))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The first line of a case's file that is not a comment; "" when there is
// none or no file.
std::string firstLine(const fs::path& file) {
    if (!fs::exists(file)) return "";
    for (const std::string& line : fixtureLines(file))
        if (!line.empty()) return line;
    return "";
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

// Brings golden.db to the state before the case's run: the case it starts
// after, replayed, then its input. Files the replayed runs wrote go.
void prepare(const Workspace& w, const std::string& name, int depth = 0) {
    ASSERT_LT(depth, 20) << name << ": the cases' `after` files go round in a circle";
    const fs::path dir = goldenDir() / name;
    const std::string after = firstLine(dir / "after");
    if (after.empty()) {
        ASSERT_NO_FATAL_FAILURE(initDatabase(w, "golden.db"));
    } else {
        ASSERT_TRUE(fs::is_directory(goldenDir() / after))
            << name << " starts after a case that is not there: " << after;
        ASSERT_NO_FATAL_FAILURE(prepare(w, after, depth + 1));
        const Outcome replay = w.run(words(firstLine(goldenDir() / after / "command")));
        ASSERT_NE(replay.exitCode, -1) << "replaying " << after << ": " << replay.err;
        for (const std::string& file : w.files())
            if (file != "golden.db") fs::remove(w.path(file));
    }
    applySqlFile(w.path("golden.db"), dir / "input.sql");
}

// The one file of the workspace with this extension, or "" when there is
// not exactly one.
std::string written(const Workspace& w, const std::string& extension) {
    std::vector<std::string> found;
    for (const std::string& file : w.files())
        if (fs::path(file).extension() == extension) found.push_back(file);
    if (found.size() == 1) return found[0];
    ADD_FAILURE() << found.size() << " files " << extension << " written";
    return "";
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, WritesTheListingTraceAndRecordsWorkedOutByHand) {
    const std::string name = GetParam();
    const fs::path dir = goldenDir() / name;
    Workspace w("kolt3_golden");
    ASSERT_NO_FATAL_FAILURE(prepare(w, name));

    const std::vector<std::string> command = words(firstLine(dir / "command"));
    ASSERT_FALSE(command.empty()) << dir / "command";
    const Outcome o = w.run(command);
    const std::string exitCode = firstLine(dir / "exit-code");
    EXPECT_EQ(o.exitCode, exitCode.empty() ? 0 : std::stoi(exitCode)) << o.err;

    const std::string listing = written(w, ".txt");
    std::vector<std::string> listingLines;
    if (!listing.empty()) {
        for (const std::string& line : splitLines(readFile(w.path(listing)), "\r\n", listing))
            listingLines.push_back(cp1252ToUtf8(line));
    }
    expectSameLines(fixtureLines(dir / "listing.txt"), listingLines, name + "/listing.txt");
    const std::string trace = written(w, ".trace");
    expectSameLines(fixtureLines(dir / "trace.txt"),
                    trace.empty() ? std::vector<std::string>{}
                                  : splitLines(readFile(w.path(trace)), "\n", trace),
                    name + "/trace.txt");
    expectSameLines(fixtureLines(dir / "records.txt"), records(w), name + "/records.txt");
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRun, ::testing::ValuesIn(goldenCases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string id;
                             for (const char ch : info.param)
                                 id += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return "case_" + id;
                         });

}  // namespace
}  // namespace kolt3::cli
