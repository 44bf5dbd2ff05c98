// The reference host on one SQLite database file: the data library and the
// payroll functions of a run. The runtime and the device dialog come from
// the command's console runtime.
//
// Texts are Windows-1252 in the records and UTF-8 in the database. Codes
// are compared without trailing blanks. The writes of a run form one
// transaction (beginRun .. commitRun), the writes of one employee a
// savepoint inside it.
//
// Error codes left by the data library (the memory host uses the same):
//    5 write error ("Error de escritura"), 30 read error ("Error de
//   lectura"), 35 record not found, 40 duplicate key, 80 operation the file
//   does not have, 90 SQL error of a selection ("Error de SQL").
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

#include "host/data_library.h"
#include "host/payroll_functions.h"
#include "host/sqlite/database.h"
#include "host/sqlite/trace_sink.h"

namespace kolt3::sqlite {

class SqliteHost final : public host::DataLibrary, public host::PayrollFunctions {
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
    host::Globals& globals() override { return globals_; }
    host::EmpRecord& emp() override { return emp_; }
    host::PrfRecord& prf() override { return prf_; }
    host::VsyRecord& vsy() override { return vsy_; }
    host::CptRecord& cpt() override { return cpt_; }
    host::TimRecord& tim() override { return tim_; }
    host::EmvRecord& emv() override { return emv_; }
    host::TnmRecord& tnm() override { return tnm_; }
    Text<1500>& rru() override { return rru_; }
    void setSelection(host::File file, std::string_view sql) override;
    bool next(host::File file) override;
    void clear(host::File file) override;
    void get(host::File file) override;
    void add(host::File file) override;
    void put(host::File file) override;
    void append(host::File file) override;
    std::string errorText() const override { return errorText_; }
    int errorCode() const override { return errorCode_; }
    std::string fileInError() const override { return fileInError_; }
    std::string dataSourceMessage() const override { return dataSourceMessage_; }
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
    std::string FNSQLFMT(std::string_view text) override;

private:
    // An EMP row of the selection as read: the record the buffer is
    // compared with on put, and the stored code that finds the row.
    struct EmpRow {
        host::EmpRecord stored;
        std::optional<std::string> key;  // EMPLEADO in UTF-8; none when not selected
    };

    explicit SqliteHost(Database db);

    void ok();
    void fail(host::File file, std::string text, int code, std::string message);
    Statement& cached(std::string_view sql);
    // The single read-only query of a selection text, or the message that
    // refuses it.
    std::optional<std::string> prepareQuery(std::string_view utf8Sql, Statement& query);

    void selectEmployees(std::string_view utf8Sql);
    void selectPolicy(std::string_view utf8Sql);
    void putEmployee();
    void getEmv();
    void addEmv();
    void putEmv();
    void getTnm();
    bool emvExists(const std::string& employee, const std::string& variable);
    double sumInRange(Statement& query, std::int32_t first, std::int32_t last);
    void execute(const char* sql);

    Database db_;
    std::map<std::string, Statement, std::less<>> statements_;
    TraceSink* traceSink_ = nullptr;

    host::Globals globals_;
    host::EmpRecord emp_;
    host::PrfRecord prf_;
    host::VsyRecord vsy_;
    host::CptRecord cpt_;
    host::TimRecord tim_;
    host::EmvRecord emv_;
    host::TnmRecord tnm_;
    Text<1500> rru_;

    std::string errorText_;
    int errorCode_ = 0;
    std::string fileInError_;
    std::string dataSourceMessage_;

    std::vector<EmpRow> empRows_;
    std::size_t empCursor_ = 0;
    std::optional<std::size_t> empCurrent_;
    std::optional<host::PrfRecord> prfRow_;
    bool prfFetched_ = true;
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
