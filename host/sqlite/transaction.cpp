/*
 * Keeps a write transaction until COMMIT succeeds; a COMMIT that throws leaves open_ set, so the
 * destructor rolls back.
 */
#include "host/sqlite/transaction.h"

#include "host/sqlite/database.h"

namespace kolt3::sqlite {

Transaction::Transaction(sqlite3* db) : db_(db) { execute(db_, "BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    execute(db_, "COMMIT");
    open_ = false;
}

}  // namespace kolt3::sqlite
