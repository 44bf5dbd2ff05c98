/*
 * Gives each test a database of its own on the server named by KOLT3_PG_URL. The constructor
 * creates it over a short-lived admin connection and derives its URL, and the destructor drops it
 * the same way. Rows are read back as plain text lines, and an SQLite file can be copied in whole.
 */
#include "tests/postgres/pg_support.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "cli/database_url.h"
#include "host/postgres/schema.h"
#include "host/sqlite/database.h"

namespace kolt3::postgres::test_support {

std::string serverUrl() {
    const char* url = std::getenv("KOLT3_PG_URL");
    return url != nullptr ? url : "";
}

namespace {

std::string withDatabase(const std::string& url, const std::string& name) {
    // Only the database name changes: ".../postgres?x=1" with name t becomes ".../t?x=1".
    const auto slash = url.rfind('/');
    const auto query = url.find('?', slash);
    return url.substr(0, slash + 1) + name + (query == std::string::npos ? "" : url.substr(query));
}

}  // namespace

ScratchDatabase::ScratchDatabase() {
    // The process id and this counter keep names apart between processes and within one.
    static std::atomic<int> made{0};
    name_ = "kolt3_t" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    Connection admin = Connection::open(serverUrl());
    admin.command("DROP DATABASE IF EXISTS " + name_);
    admin.command("CREATE DATABASE " + name_);
    url_ = withDatabase(serverUrl(), name_);
}

ScratchDatabase::~ScratchDatabase() {
    try {
        Connection admin = Connection::open(serverUrl());
        // FORCE ends sessions still open, which would otherwise block the drop.
        admin.command("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {}
}

std::vector<std::string> rows(Connection& db, const std::string& sql) {
    Result r = db.exec(sql);
    std::vector<std::string> out;
    for (int i = 0; i < r.rows(); ++i) {
        std::string line;
        for (int c = 0; c < r.columns(); ++c) {
            if (c > 0) line += "|";
            line += r.isNull(i, c) ? "NULL" : r.text(i, c);
        }
        out.push_back(line);
    }
    return out;
}

void copyFileToServer(const std::filesystem::path& file, const std::string& url) {
    sqlite::Database from = sqlite::Database::open(file.string(), sqlite::Database::Mode::Existing);
    Connection to = Connection::open(url);
    // A failure before COMMIT leaves neither tables nor rows.
    to.command("BEGIN");
    createSchema(to);
    cli::copyToServer(from.get(), to);
    to.command("COMMIT");
}

}  // namespace kolt3::postgres::test_support
