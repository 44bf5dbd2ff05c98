// The reference host on one SQLite database file: the data library and the
// payroll functions of a run. The runtime and the device dialog come from
// the command's console runtime.
//
// Texts are Windows-1252 in the records and UTF-8 in the database. Codes
// are compared without trailing blanks. The writes of a run form one
// transaction (beginRun .. commitRun), the writes of one employee a
// savepoint inside it.
// The error state follows the host core (host/host_error.h).
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_core.h"
#include "host/sqlite/database.h"
#include "host/sqlite/trace_sink.h"

namespace kolt3::sqlite {

class SqliteHost final : public host::HostCore {
public:
    // Opens an existing database for a run. Throws DatabaseError naming the
    // file when it does not exist, is not an SQLite database or lacks a
    // table or column of the schema. Never makes a file.
    static std::unique_ptr<SqliteHost> open(const std::string& path);
    // An unfinished run is rolled back: it changes nothing.
    ~SqliteHost() override;
    SqliteHost(const SqliteHost&) = delete;
    SqliteHost& operator=(const SqliteHost&) = delete;

    sqlite3* handle() const { return db_.get(); }
    const std::string& path() const { return db_.path(); }

    // CPT:RECORD of the run's concept (code in UTF-8). Throws DatabaseError
    // "la base de datos F: el concepto X no existe en CPT".
    void loadConcept(std::string_view utf8Code);
    // VSY:RECORD from the first row of VSY (zeros when it has none).
    void loadSystemValues();
    // Where RRU appends go; nullptr (the default): they are dropped.
    void setTraceSink(TraceSink* sink) { traceSink_ = sink; }

    // One transaction per run. Throw DatabaseError when the database
    // refuses (a busy file, a full disk).
    void beginRun();
    void commitRun();
    void rollbackRun();  // nothing when no run is open

    // What the command reports.
    long empSelections() const { return empSelections_; }
    long empRowsFetched() const { return empRowsFetched_; }
    long empRowsUpdated() const { return empRowsUpdated_; }
    // Employee records written back, whether or not a value changed.
    long empPuts() const { return empPuts_; }
    // Rows of the current employee selection, for the command's progress.
    std::size_t empRowsSelected() const { return empRows_.size(); }

    // ---- DataLibrary --------------------------------------------------
    // Savepoints; they throw DatabaseError when the database refuses.
    void beginEmployee() override;
    void keepEmployee() override;
    void discardEmployee() override;

    // ---- PayrollFunctions ---------------------------------------------
    // They throw DatabaseError when a query fails.
    std::string VARCPTGEN(std::string_view name, std::string_view d1, std::string_view d2,
                          std::string_view key, std::optional<std::uint8_t> b) override;
    double O_SALPRO(std::string_view id2, std::string_view type, std::string_view emp,
                    std::string_view grouping, std::int32_t first, std::int32_t last,
                    std::uint8_t option) override;
    std::uint8_t O_TABIMP(std::string_view tableClass, double base) override;
    double LEERESSO_P(std::string_view key, std::string_view year, std::uint8_t a,
                      std::uint8_t b) override;
    double LEERVRBTRB(std::uint8_t n) override;
    double O_REVAPE(std::string_view grouping, std::int32_t first, std::int32_t last,
                    std::string_view type, std::uint8_t trace) override;

private:
    // An EMP row of the selection as read: the record the buffer is
    // compared with on put, and the stored code that finds the row.
    struct EmpRow {
        host::EmpRecord stored;
        std::optional<std::string> key;  // EMPLEADO in UTF-8; none when not selected
    };

    explicit SqliteHost(Database db);

    Statement& cached(std::string_view sql);

    // ---- how the SQLite host reads and writes --------------------------
    // EMP and PRF: selections come as Windows-1252 and run as UTF-8; the
    // whole EMP selection is read at once.
    void selectEmployees(std::string_view sql) override;
    void selectPolicy(std::string_view sql) override;
    // The single read-only query of a selection text, or the message that
    // refuses it.
    std::optional<std::string> prepareQuery(std::string_view utf8Sql, Statement& query);
    bool nextEmployee() override;
    // Writes the fields that differ from the row as read.
    void putEmployee() override;
    // EMV and TNM are found by their keys without trailing blanks.
    void getVariable() override;
    void addVariable() override;
    // Writes the fields that differ from the row as last read or written.
    void putVariable() override;
    bool emvExists(const std::string& employee, const std::string& variable);
    void getPayrollType() override;
    // RRU: to the trace sink.
    void appendTrace() override;
    double sumInRange(Statement& query, std::int32_t first, std::int32_t last);
    void execute(const char* sql);

    Database db_;
    std::map<std::string, Statement, std::less<>> statements_;
    TraceSink* traceSink_ = nullptr;

    std::vector<EmpRow> empRows_;
    std::size_t empCursor_ = 0;
    std::optional<std::size_t> empCurrent_;
    std::optional<host::EmvRecord> emvStored_;  // the EMV row as last read or written

    // The employee unit: rows whose stored record a put changed, and the
    // updates counted, undone by discardEmployee().
    bool inEmployee_ = false;
    std::vector<std::pair<std::size_t, EmpRow>> unitSaved_;
    long unitUpdates_ = 0;

    long empSelections_ = 0;
    long empPuts_ = 0;
    long empRowsFetched_ = 0;
    long empRowsUpdated_ = 0;
};

}  // namespace kolt3::sqlite
