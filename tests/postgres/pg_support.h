// What the PostgreSQL tests share: the private cluster scripts/test.sh
// starts (KOLT3_PG_URL, KOLT3_PG_DIR), a database of their own for each
// test, and loading rows into it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/postgres/connection.h"

namespace kolt3::postgres::test_support {

// The server's URL; empty when no cluster was started for the tests.
std::string serverUrl();

// Skips the test when no cluster was started (scripts/test.sh starts one).
#define KOLT3_REQUIRE_SERVER()                                                                     \
    if (::kolt3::postgres::test_support::serverUrl().empty())                                      \
    GTEST_SKIP() << "KOLT3_PG_URL is not set: scripts/test.sh starts a private PostgreSQL cluster"

// A new empty database on the server, dropped with everything in it at the
// end.
class ScratchDatabase {
public:
    ScratchDatabase();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const std::string& url() const { return url_; }
    Connection connect() const { return Connection::open(url_); }

private:
    std::string name_;
    std::string url_;
};

// Every row of the query, its columns joined by "|", NULL as "NULL", reals
// in their shortest form (as the SQLite side prints them for comparison).
std::vector<std::string> rows(Connection& db, const std::string& sql);

// The schema and a copy of an SQLite file's rows on a server database, in
// one transaction.
void copyFileToServer(const std::filesystem::path& file, const std::string& url);

}  // namespace kolt3::postgres::test_support
