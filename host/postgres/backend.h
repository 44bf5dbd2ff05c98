// A PostgreSQL database as the command's database: its run host, history
// and administrative operations.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/backend.h"
#include "host/postgres/connection.h"

namespace kolt3::postgres {

class PgHost;

class PgBackend final : public host::Backend {
public:
    // Connects to nothing yet: each use connects as it needs.
    explicit PgBackend(std::string url);
    ~PgBackend() override;

    // The URL without its password.
    const std::string& name() const override { return name_; }

    host::DatabaseHost& openHost(host::WaitBudget* wait) override;
    bool superuser() const override;
    // A server refuses a write when it is made: always writable here.
    host::WriteCheck checkWritable() override;
    std::unique_ptr<host::RunHistoryStore> runHistory() override;

    host::RunHistoryStore& history() override;
    host::ParameterStore& params() override;

    void openEmpty() override;
    void init() override;
    void fill(host::InitialRows& rows) override;

private:
    PgHost& host();
    Connection& existing();
    Connection& empty();

    std::string url_;
    std::string name_;
    std::unique_ptr<PgHost> host_;
    std::optional<Connection> server_;  // history, params, init and demo
    bool schemaChecked_ = false;
    std::unique_ptr<host::RunHistoryStore> history_;
    std::unique_ptr<host::ParameterStore> params_;
};

}  // namespace kolt3::postgres
