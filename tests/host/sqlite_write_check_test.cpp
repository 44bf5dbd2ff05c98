// The check a run makes before it starts: can the database take its writes?
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "host/sqlite/database.h"
#include "host/sqlite/schema.h"

namespace kolt3::sqlite {
namespace {

// A connection of the test's own, closed at the end.
struct Connection {
    sqlite3* db = nullptr;
    Connection(const std::string& path, int flags) {
        sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    }
    // Closing a connection rolls back a transaction still open on it, which is how the writer in
    // the busy case gives up its lock.
    ~Connection() { sqlite3_close(db); }
};

TEST(SqliteWriteCheck, SaysWhyADatabaseCannotTakeTheRunsWrites) {
    using Result = WriteCheck::Result;
    struct Case {
        const char* what;
        int flags;
        // Prepares the folder; may return a connection held during the check.
        std::function<std::unique_ptr<Connection>(const std::string& path)> prepare;
        Result expected;
    };
    // A null pointer: there is no other connection to keep open while the check runs.
    const auto nothing = [](const std::string&) { return std::unique_ptr<Connection>(); };
    const Case cases[] = {
        {"a database that can be written", SQLITE_OPEN_READWRITE, nothing, Result::Writable},
        {"a database opened read-only", SQLITE_OPEN_READONLY, nothing, Result::ReadOnly},
        {"a folder where the journal cannot be made", SQLITE_OPEN_READWRITE,
         [](const std::string& path) {
             // SQLite puts its rollback journal at this path. A directory already standing there
             // keeps the file from being created, although the database itself can be opened for
             // writing.
             std::filesystem::create_directory(path + "-journal");
             return std::unique_ptr<Connection>();
         },
         Result::ReadOnly},
        {"a database another connection is writing", SQLITE_OPEN_READWRITE,
         [](const std::string& path) {
             auto writer = std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE);
             // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first change,
             // so the file stays as it was while others are kept from writing.
             sqlite3_exec(writer->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
             return writer;
         },
         Result::Busy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Not const, because mkdtemp writes the name it chose over the XXXXXX in place.
        std::string folder =
            (std::filesystem::temp_directory_path() / "kolt3-write-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        const std::string path = folder + "/nomina.db";
        {
            // The block closes this connection before the size is taken and before any case sets
            // up its obstacle.
            Database db = Database::open(path, Database::Mode::CreateIfMissing);
            createSchema(db.get());
        }
        const auto size = std::filesystem::file_size(path);
        {
            // Lives until the end of the block, so a writer's lock outlasts the check and is gone
            // when the file is opened again below.
            const auto held = c.prepare(path);
            Connection checked(path, c.flags);
            const WriteCheck check = checkWritable(checked.db);
            EXPECT_EQ(check.result, c.expected) << check.reason;
            // A reason must be given exactly when the result is not Writable.
            EXPECT_EQ(check.reason.empty(), c.expected == Result::Writable) << check.reason;
            // The check leaves no transaction open and nothing written.
            EXPECT_NE(sqlite3_get_autocommit(checked.db), 0);
        }
        // Takes away the directory made by the journal case before the database is opened again;
        // where nothing is there, remove simply returns false.
        std::filesystem::remove(path + "-journal");
        Database db = Database::open(path, Database::Mode::Existing);
        // Read through a new connection, so the count shows what is in the file: nothing named
        // kolt3_write_check may remain.
        Statement q(db.get(),
                    "SELECT count(*) FROM sqlite_master WHERE name = 'kolt3_write_check'");
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.whole(0), 0);
        EXPECT_EQ(std::filesystem::file_size(path), size);
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
}  // namespace kolt3::sqlite
