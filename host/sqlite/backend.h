// An SQLite file as the command's database: its run host, history and
// administrative operations.
#pragma once

#include <memory>
#include <string>

#include "host/backend.h"
#include "host/sqlite/database.h"

namespace kolt3::sqlite {

class SqliteHost;

class SqliteBackend final : public host::Backend {
public:
    // Opens nothing yet: each use opens the file as it needs it.
    explicit SqliteBackend(std::string path);
    ~SqliteBackend() override;

    const std::string& name() const override { return path_; }

    host::DatabaseHost& openHost(host::WaitBudget* wait) override;
    // A file has no users.
    bool superuser() const override { return false; }
    host::WriteCheck checkWritable() override;
    std::unique_ptr<host::RunHistoryStore> runHistory() override;

    host::RunHistoryStore& history() override;
    host::ParameterStore& params() override;

    void openEmpty() override;
    void init() override;
    void fill(host::InitialRows& rows) override;

private:
    SqliteHost& host();
    // The file opened as an existing database whose schema was checked.
    sqlite3* existing();

    std::string path_;
    std::unique_ptr<SqliteHost> host_;
    Database file_;  // history, params, init and demo
    std::unique_ptr<host::RunHistoryStore> history_;
    std::unique_ptr<host::ParameterStore> params_;
};

}  // namespace kolt3::sqlite
