// What the tests of the kolt3 command share: the built binary run as a
// user runs it, in a temporary folder of its own, and direct access to the
// files and databases it reads and writes.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace kolt3::cli::test_support {

// tests/cli/golden in the source tree: the golden company and its runs.
std::filesystem::path goldenDir();

// A file the test needs (a fixture, a file the command must have written);
// throws naming it when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// A file the command may have written, or "(missing NAME)" when it did
// not, so that a comparison shows the file is absent and the test goes on.
std::string readOutput(const std::filesystem::path& path);

void writeFile(const std::filesystem::path& path, const std::string& text);

// The lines of a text split at "\n", which they lose (a "\r" stays).
std::vector<std::string> lines(const std::string& text);

// What one run of the command left: its exit code (-1 when it did not
// exit), its standard output and its standard error.
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The built command with its arguments, made ready before a fork: the
// child of a process with other threads must not allocate, as the locks
// those threads held stay taken in its copy of the memory.
class CommandLine {
public:
    explicit CommandLine(const std::vector<std::string>& args);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // In the forked child whose streams are set up: becomes the command;
    // exits with 127 when it cannot.
    [[noreturn]] void exec() const;

private:
    std::vector<std::string> words_;
    std::vector<char*> argv_;
};

// A temporary folder, removed with everything in it at the end; the command
// runs inside it.
class Workspace {
public:
    explicit Workspace(const std::string& prefix = "kolt3_cli");
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    std::filesystem::path path(const std::string& name) const { return dir_ / name; }

    // Runs the built command here, stdin from /dev/null.
    Outcome run(const std::vector<std::string>& args) const;

    // Runs the built command here (its streams on /dev/null) and kills it
    // outright (SIGKILL) the moment a file of that name appears here; true
    // when it appeared (within ten seconds).
    bool killWhenFileAppears(const std::vector<std::string>& args, const std::string& name) const;

    // The names of the files here. The capture files of `run` are gone by
    // the time it returns, so they never show.
    std::set<std::string> files() const;

private:
    std::filesystem::path dir_;
};

// Direct access to a database file, for preparing and checking.
class Db {
public:
    explicit Db(const std::filesystem::path& path);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs the statements; a failure throws, naming `what` (the statements
    // themselves when it is empty) and the database's message.
    void exec(const std::string& sql, const std::string& what = "") const;

    // Every row of the query, its columns joined by "|"; NULL reads "NULL".
    std::vector<std::string> rows(const std::string& sql) const;

    // Every row of the query, column by column; the query's ?1, ?2...
    // take as many of the texts as it names.
    std::vector<std::vector<std::string>> table(const std::string& sql,
                                                const std::vector<std::string>& params = {}) const;
    // The first column of the first row ("" when there is none), and that
    // value as a count.
    std::string value(const std::string& sql, const std::vector<std::string>& params = {}) const;
    long long count(const std::string& sql, const std::vector<std::string>& params = {}) const;

    sqlite3* handle() const { return db_; }

    // Every row of every table but the run history's, "TABLE|values", sorted.
    std::vector<std::string> dump() const;
    // Every row of the run history's tables (KOLT3_RUN...), the same way.
    std::vector<std::string> history() const;

private:
    sqlite3* db_ = nullptr;
};

// Applies a file of SQL statements to a database; a failure throws, naming
// the file.
void applySqlFile(const std::filesystem::path& db, const std::filesystem::path& sqlFile);

// `kolt3 init NAME` in the workspace, asserting that it succeeds.
void initDatabase(const Workspace& w, const std::string& name);

}  // namespace kolt3::cli::test_support
