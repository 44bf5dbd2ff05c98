// Golden runs of the kolt3 command on a tiny company: the fixtures in
// tests/cli/golden/ hold the company (an .sql file applied to a database
// made by `kolt3 init`) and, for each run, the expected text file, trace
// file and records, all worked out by hand (each fixture explains its
// values in its comments). The driver runs the built command as a user
// would and compares what the run wrote, line by line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/encoding.h"

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(KOLT3_SOURCE_DIR) / "tests" / "cli" / "golden";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fixture's lines without its comment lines (those starting with "#").
std::vector<std::string> fixtureLines(const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(readFile(kGoldenDir / name));
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with('#')) lines.push_back(line);
    }
    return lines;
}

// Lines of a file whose every line ends with `end`; a line without it (or
// a missing last end) is reported as a failure.
std::vector<std::string> splitLines(const std::string& text, const std::string& end, const std::string& what) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = text.find(end, start);
        if (stop == std::string::npos) {
            ADD_FAILURE() << what << ": last line not ended by the line end";
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, stop - start));
        start = stop + end.size();
    }
    return lines;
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

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built command in `dir`, stdin from /dev/null, as a user would.
Outcome runKolt3(const fs::path& dir, const std::vector<std::string>& args) {
    const fs::path outPath = dir / ".stdout";
    const fs::path errPath = dir / ".stderr";
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        std::string binary = KOLT3_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome o;
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = readFile(outPath);
    o.err = readFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return o;
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kolt3_golden_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void applySql(const fs::path& db, const std::string& fixture) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(handle, readFile(kGoldenDir / fixture).c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(handle);
    ASSERT_EQ(rc, SQLITE_OK) << fixture << ": " << text;
}

// The employee records and employee variables, in the form of the
// records fixtures.
std::vector<std::string> records(const fs::path& db) {
    sqlite3* handle = nullptr;
    std::vector<std::string> lines;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << db;
        sqlite3_close(handle);
        return lines;
    }
    const char* sql =
        "SELECT 'EMP|' || EMPLEADO || '|' || PORC_RET || '|' || PROCEDIMTO FROM EMP "
        "UNION ALL SELECT 'EMV|' || EMPLEADO || '|' || VARIABLE || '|' || VALOR || '|' || DATO_EMP FROM EMV "
        "ORDER BY 1";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(stmt, 0);
            lines.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
    } else {
        ADD_FAILURE() << sqlite3_errmsg(handle);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return lines;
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
    TempDir dir;
    const fs::path db = dir.path() / "golden.db";
    const Outcome init = runKolt3(dir.path(), {"init", "golden.db"});
    ASSERT_EQ(init.exitCode, 0) << init.err;

    int step = 0;
    for (const GoldenRun& run : kRuns) {
        SCOPED_TRACE(run.name);
        applySql(db, run.sql);
        const std::string traceName = "run" + std::to_string(++step) + ".trace";
        const Outcome o = runKolt3(dir.path(), {"run", "--db", "golden.db", "--concept", "RF01", "--from",
                                                "2025-07-01", "--to", "2026-06-30", "--web", "--user", "GOLD",
                                                "--pathbase", ".", "--trace", traceName});
        EXPECT_EQ(o.exitCode, run.exitCode) << o.err;

        const std::string exported = readFile(dir.path() / "KOLT3GOLD.txt");
        std::vector<std::string> exportLines;
        for (const std::string& line : splitLines(exported, "\r\n", "KOLT3GOLD.txt")) {
            exportLines.push_back(cp1252ToUtf8(line));
        }
        expectSameLines(fixtureLines(run.expectedExport), exportLines, run.expectedExport);
        expectSameLines(fixtureLines(run.expectedTrace),
                        splitLines(readFile(dir.path() / traceName), "\n", traceName), run.expectedTrace);
        expectSameLines(fixtureLines(run.expectedRecords), records(db), run.expectedRecords);
    }
}

}  // namespace
}  // namespace kolt3::cli
