// A write transaction on an open database: begun at once, committed by
// commit(), rolled back when it is left any other way, so nothing is ever
// half-written.
#pragma once

#include <sqlite3.h>

namespace kolt3::sqlite {

class Transaction {
public:
    // BEGIN IMMEDIATE; throws DatabaseError when the database refuses.
    explicit Transaction(sqlite3* db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws DatabaseError when the database refuses; the transaction is
    // then rolled back.
    void commit();

private:
    sqlite3* db_;
    bool open_ = true;
};

}  // namespace kolt3::sqlite
