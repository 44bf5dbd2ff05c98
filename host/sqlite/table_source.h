// The tables of an open SQLite database read as texts, to copy them into
// another database: integers and reals in their shortest exact form, texts
// as stored, NULL as nothing.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "host/backend.h"

namespace kolt3::sqlite {

class FileTables final : public host::TableSource {
public:
    // The connection stays the caller's and must outlive the rows read.
    explicit FileTables(sqlite3* db) : db_(db) {}
    std::unique_ptr<host::TableRows> rows(const std::string& table) override;

private:
    sqlite3* db_;
};

}  // namespace kolt3::sqlite
