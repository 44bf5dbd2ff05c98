// On a server too, a run's listing takes its name only after the commit:
// killed the moment the listing appears, the run is found saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/postgres/connection.h"
#include "tests/cli/command_runner.h"
#include "tests/postgres/pg_support.h"

namespace kolt3::postgres {
namespace {

using cli::test_support::Workspace;
using test_support::ScratchDatabase;

// Prepares a company on the server, starts a real run as a separate command and kills it when its
// listing shows up, then asks the database what was saved.
TEST(ServerPublication, AKillTheMomentTheListingAppearsFindsTheRunSaved) {
    KOLT3_REQUIRE_SERVER();
    Workspace w("kolt3_pg_publication");
    ScratchDatabase server;
    ASSERT_EQ(w.run({"init", server.url()}).exitCode, 0);
    ASSERT_EQ(w.run({"demo", server.url(), "--employees", "300"}).exitCode, 0);
    // No transaction is opened on this connection, so each query sees the latest commits,
    // including those made by the run after the first read.
    Connection db = server.connect();
    const std::vector<std::string> before =
        test_support::rows(db, "SELECT EMPLEADO, PORC_RET FROM EMP ORDER BY 1");
    const std::vector<std::string> run{"run",    "--db",       server.url(), "--concept",  "RF01",
                                       "--from", "2025-07-01", "--to",       "2026-06-30", "--user",
                                       "ANA",    "--web",      "--pathbase", "."};
    ASSERT_TRUE(w.killWhenFileAppears(run, "KOLT3ANA.txt")) << "the listing never appeared";
    // The single row is this run's own, since init and demo are the only commands before it.
    EXPECT_EQ(test_support::rows(db, "SELECT count(*) FROM KOLT3_RUN"),
              (std::vector<std::string>{"1"}))
        << "the listing appeared before the run was saved";
    // The run's record alone would not prove enough: the employees' rates must have been committed
    // with it.
    EXPECT_NE(test_support::rows(db, "SELECT EMPLEADO, PORC_RET FROM EMP ORDER BY 1"), before);
}

}  // namespace
}  // namespace kolt3::postgres
