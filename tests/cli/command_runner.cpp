/*
 * Runs the built command in a forked child inside a temporary folder, reads back what it left, and
 * opens SQLite databases to prepare and check them. A run goes from the argument array made before
 * the fork, through two capture files in the folder, to an Outcome put together after the child
 * has ended. On the database side table() does the reading: rows and value reshape its result,
 * count converts value's text, and dump and history gather what rows returns for each table.
 */
#include "tests/cli/command_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "tests/support/file_content.h"

namespace kolt3::cli::test_support {

namespace fs = std::filesystem;

fs::path goldenDir() { return fs::path(KOLT3_SOURCE_DIR) / "tests" / "cli" / "golden"; }

std::string readFile(const fs::path& path) {
    const auto text = kolt3::test_support::fileContent(path);
    if (!text) throw std::runtime_error("cannot read " + path.string());
    return *text;
}

std::string readOutput(const fs::path& path) {
    return kolt3::test_support::fileContent(path).value_or("(missing " + path.filename().string() +
                                                           ")");
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    // A final newline adds no empty line: "a\nb\n" gives two lines, "a\n\nb" three, and an empty
    // text none.
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// ---- Workspace -------------------------------------------------------------

Workspace::Workspace(const std::string& prefix) {
    // mkdtemp needs the six X at the end and overwrites them in place, so dir_ can take the name
    // only after the call.
    std::string pattern = (fs::temp_directory_path() / (prefix + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
}

Workspace::~Workspace() {
    // The error code keeps a failed removal from throwing out of a destructor, which would end the
    // test program.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

CommandLine::CommandLine(const std::vector<std::string>& args) : words_{KOLT3_BINARY} {
    words_.insert(words_.end(), args.begin(), args.end());
    // Pointers are taken only once every word is in place: a later growth of words_ would move the
    // strings and leave argv_ dangling. Two arguments make three words and four pointers, the last
    // one null as execv requires.
    for (std::string& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
}

// execv returns only on failure. _exit then leaves without the exit handlers and buffered output
// that the child copied from the test program.
void CommandLine::exec() const {
    ::execv(argv_[0], argv_.data());
    ::_exit(127);
}

// The capture files have fixed names, so runs in one workspace must follow one another; two at
// once would truncate each other's output.
Outcome Workspace::run(const std::vector<std::string>& args) const {
    const fs::path outPath = dir_ / ".stdout";
    const fs::path errPath = dir_ / ".stderr";
    const CommandLine command(args);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The child only sets up its streams and replaces itself; 126 and
        // 127 tell a failed set-up from the command's own exit codes.
        if (::chdir(dir_.c_str()) != 0) ::_exit(126);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // Does not return, so the child cannot fall through into the parent's code below.
        command.exec();
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome o;
    // A command ended by a signal gives -1.
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A child that failed at chdir never opened its files: the outcome is then 126 with "(missing
    // .stdout)" as output, and the removals below accept the absent files.
    o.out = readOutput(outPath);
    o.err = readOutput(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return o;
}

bool Workspace::killWhenFileAppears(const std::vector<std::string>& args,
                                    const std::string& name) const {
    // The watch stands before the fork, so a file made in the child's first moments is not missed.
    // IN_MOVED_TO also catches a file written under another name and renamed.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, dir_.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        throw std::runtime_error("inotify failed");
    }
    const CommandLine command(args);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (::chdir(dir_.c_str()) != 0 || null < 0) ::_exit(126);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        command.exec();
    }
    bool seen = false;
    alignas(inotify_event) char buffer[4096];
    while (!seen) {
        pollfd p{watch, POLLIN, 0};
        // The ten seconds start again with each batch of events. A timeout (0) or an error (-1)
        // leaves `seen` false, also when the command has long ended without making the file.
        if (::poll(&p, 1, 10000) <= 0) break;
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        // One read can bring several events of different lengths: a header of 16 bytes with a
        // padded name of 16 moves `at` by 32.
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && name == e->name) seen = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    ::kill(pid, SIGKILL);
    // Reaps the child, so the command has stopped writing when the caller looks at the folder.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(watch);
    return seen;
}

std::set<std::string> Workspace::files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
        names.insert(entry.path().filename().string());
    return names;
}

// ---- Db --------------------------------------------------------------------

Db::Db(const fs::path& path) {
    // Without the create flag a missing file is an error, not a new empty database. SQLite may
    // hand out a handle even on failure, and it is closed here because no destructor runs for an
    // object whose constructor throws.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path.string());
    }
}

Db::~Db() { sqlite3_close(db_); }

void Db::exec(const std::string& sql, const std::string& what) const {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    if (rc != SQLITE_OK) throw std::runtime_error((what.empty() ? sql : what) + ": " + text);
}

std::vector<std::vector<std::string>> Db::table(const std::string& sql,
                                                const std::vector<std::string>& params) const {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    }
    const auto named = static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt));
    // Texts beyond the statement's highest parameter number are ignored, and parameters without a
    // text stay NULL.
    for (std::size_t i = 0; i < std::min(named, params.size()); ++i) {
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    std::vector<std::vector<std::string>> result;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const auto* text = sqlite3_column_text(stmt, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        result.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return result;
}

std::vector<std::string> Db::rows(const std::string& sql) const {
    std::vector<std::string> result;
    for (const auto& columns : table(sql)) {
        std::string row;
        for (std::size_t c = 0; c < columns.size(); ++c) row += (c > 0 ? "|" : "") + columns[c];
        result.push_back(row);
    }
    return result;
}

std::string Db::value(const std::string& sql, const std::vector<std::string>& params) const {
    const auto r = table(sql, params);
    return r.empty() || r[0].empty() ? "" : r[0][0];
}

long long Db::count(const std::string& sql, const std::vector<std::string>& params) const {
    // stoll throws on the "" of a query without rows, so the query must yield one, as COUNT(*)
    // does.
    return std::stoll(value(sql, params));
}

// The underscore is a wildcard of LIKE, hence the escape. Sorting makes two databases compare by
// content, whatever order their rows were stored in.
std::vector<std::string> Db::dump() const {
    std::vector<std::string> all;
    // The run history's own tables change with every run, and so does
    // SQLite's count of their run ids; their tests read them.
    for (const std::string& table : rows("SELECT name FROM sqlite_master WHERE type = 'table' "
                                         "AND name NOT LIKE 'KOLT3\\_RUN%' ESCAPE '\\' "
                                         "AND name <> 'sqlite_sequence' ORDER BY name")) {
        for (const std::string& row : rows("SELECT * FROM " + table))
            all.push_back(table + "|" + row);
    }
    std::sort(all.begin(), all.end());
    return all;
}

std::vector<std::string> Db::history() const {
    std::vector<std::string> all;
    for (const std::string& table :
         rows("SELECT name FROM sqlite_master WHERE type = 'table' "
              "AND name LIKE 'KOLT3\\_RUN%' ESCAPE '\\' ORDER BY name")) {
        for (const std::string& row : rows("SELECT * FROM " + table))
            all.push_back(table + "|" + row);
    }
    std::sort(all.begin(), all.end());
    return all;
}

// ---- databases made by the command -----------------------------------------

void applySqlFile(const fs::path& db, const fs::path& sqlFile) {
    Db(db).exec(readFile(sqlFile), sqlFile.filename().string());
}

void initDatabase(const Workspace& w, const std::string& name) {
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
    // failure.
    const Outcome init = w.run({"init", name});
    ASSERT_EQ(init.exitCode, 0) << init.err;
}

}  // namespace kolt3::cli::test_support
