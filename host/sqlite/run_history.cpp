/*
 * Keeps the record of the payroll runs and of what each did to each employee in two SQLite tables,
 * and reads and writes the employee master EMP for undoing a run. A run goes in as one row whose
 * new id its employee rows then carry; its counts can be rewritten later. Reads join the employee
 * rows back to their run and go through one pair of row readers, whose column order has to match
 * the insert's. An undo runs between beginUndo and commitUndo or rollbackUndo, using the lookups
 * by code near the end and then restore. The methods share the connection and prepare their own
 * statements at each call.
 */
#include "host/sqlite/run_history.h"

#include <initializer_list>
#include <string_view>

#include "base/text.h"
#include "host/sqlite/database.h"
#include "host/sqlite/database_error.h"
#include "host/sqlite/schema_sql.h"

namespace kolt3::sqlite {

using host::kRowColumns;
using host::kRowsWithRun;
using host::kRunColumns;
using host::RunKind;
using host::RunSettings;
using host::RunSummary;

namespace {

// An empty optional goes in as NULL, so that a value which was absent stays distinct from a real 0
// or an empty text when the row is read back.
void bindOptional(Statement& s, int index, const std::optional<double>& value) {
    if (value) s.bind(index, *value);
    else s.bindNull(index);
}
void bindOptional(Statement& s, int index, const std::optional<std::string>& value) {
    if (value) s.bind(index, std::string_view(*value));
    else s.bindNull(index);
}
void bindOptional(Statement& s, int index, const std::optional<std::int64_t>& value) {
    if (value) s.bind(index, *value);
    else s.bindNull(index);
}

// NULL has to be tested before the value is read: SQLite converts a NULL column to 0 when asked
// for a number, which would pass for a stored zero.
std::optional<double> optionalReal(const Statement& s, int column) {
    if (s.isNull(column)) return std::nullopt;
    return s.real(column);
}
std::optional<std::string> optionalText(const Statement& s, int column) {
    if (s.isNull(column)) return std::nullopt;
    return s.text(column);
}
std::optional<std::int64_t> optionalWhole(const Statement& s, int column) {
    if (s.isNull(column)) return std::nullopt;
    return sqlite3_column_int64(s.get(), column);
}

// An EMP row by its code without trailing blanks, in a form the index of a
// key in the default collation serves: the codes from ?N up to ?N with "!"
// after it hold every blank-padded spelling, and the last test keeps those.
std::string empCode(int n) {
    // With N bound to "AB", the range takes in "AB" and "AB  " but not "ABC", since "!" is the
    // character right after the blank and "C" sorts past it. A code such as "AB" followed by a tab
    // also falls in the range, and the RTRIM test drops it. The code must be bound without
    // trailing blanks: "AB " as the lower bound would leave out a row stored as "AB".
    const std::string p = "?" + std::to_string(n);
    return "EMPLEADO >= " + p + " AND EMPLEADO < " + p + " || '!' AND EMPLEADO = " + p +
           " COLLATE RTRIM";
}

const std::string kInsertRow =
    "INSERT INTO KOLT3_RUN_EMPLOYEE (" + host::kEmployeeColumns +
    ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)";

// The run id comes from the argument, not from r.runId, so rows built before their run had an id
// can be passed. The run's start and kind in r are not written here: readRow gets them from the
// joined run.
void insertRow(Statement& insert, std::int64_t runId, const EmployeeRow& r) {
    insert.reset();
    insert.bind(1, runId).bind(2, static_cast<std::int64_t>(r.seq));
    insert.bind(3, std::string_view(r.code)).bind(4, std::string_view(r.name));
    insert.bind(5, host::outcomeWord(r.outcome));
    insert.bind(6, std::string_view(r.procedureBefore)).bind(7, r.percentageBefore);
    insert.bind(8, std::string_view(r.procedureAfter)).bind(9, r.percentageAfter);
    // Stored as exactly 1 or 0; laterChanges looks for CHANGED = 1.
    insert.bind(10, static_cast<std::int64_t>(r.changed ? 1 : 0));
    bindOptional(insert, 11, r.procedureListed);
    bindOptional(insert, 12, r.percentageListed);
    bindOptional(insert, 13, r.monthlyBase);
    bindOptional(insert, 14, r.baseUvt);
    insert.bind(15, std::string_view(r.reason));
    bindOptional(insert, 16, r.listingLine);
    bindOptional(insert, 17, r.traceLine);
    insert.run();
}

// The columns are taken by position in the order of kRunColumns, the same order insertRun binds
// them in. A field added to settingTexts or summaryCounts moves each column after it, so the
// column list, the insert's placeholders and this reader must change together.
RunSummary readRun(const Statement& s) {
    RunSummary r;
    r.id = sqlite3_column_int64(s.get(), 0);
    r.kind = host::kindOfWord(s.text(1));
    r.undoes = optionalWhole(s, 2);
    int column = 3;
    // settingTexts and summaryCounts give pointers into r itself, so these loops fill the fields
    // in place.
    for (std::string* text : host::settingTexts(r.settings)) *text = s.text(column++);
    r.settings.exitCode = s.whole(column++);
    for (long* n : host::summaryCounts(r)) *n = s.whole(column++);
    r.settings.listingFile = s.text(column++);
    r.settings.traceFile = s.text(column++);
    r.settings.traceStart = optionalWhole(s, column++);
    r.settings.traceEnd = optionalWhole(s, column++);
    r.settings.traceDigest = s.text(column++);
    r.traceWalkEnd = optionalWhole(s, column++);
    return r;
}

// Columns 0 to 16 are the ones insertRow binds as 1 to 17; 17 and 18 come from the joined run. A
// change in kRowColumns has to be followed here index by index.
EmployeeRow readRow(const Statement& s) {
    EmployeeRow r;
    r.runId = sqlite3_column_int64(s.get(), 0);
    r.seq = s.whole(1);
    r.code = s.text(2);
    r.name = s.text(3);
    r.outcome = host::outcomeOfWord(s.text(4));
    r.procedureBefore = s.text(5);
    r.percentageBefore = s.real(6);
    r.procedureAfter = s.text(7);
    r.percentageAfter = s.real(8);
    r.changed = s.whole(9) != 0;
    r.procedureListed = optionalText(s, 10);
    r.percentageListed = optionalReal(s, 11);
    r.monthlyBase = optionalReal(s, 12);
    r.baseUvt = optionalReal(s, 13);
    r.reason = s.text(14);
    r.listingLine = optionalText(s, 15);
    r.traceLine = optionalWhole(s, 16);
    r.runStarted = s.text(17);
    r.runKind = host::kindOfWord(s.text(18));
    // The values an undo puts back, as stored: a NULL or a text that is
    // not a number read above as "" or 0.
    const auto numberText = [&s](int column) -> std::optional<std::string_view> {
        // Only a stored text is handed on for a number column. A NULL is reported by the separate
        // isNull argument, and a real number needs no note.
        if (sqlite3_column_type(s.get(), column) != SQLITE_TEXT) return std::nullopt;
        // The text is fetched before its byte count, the order SQLite asks for, so that the length
        // is that of the UTF-8 form. The view points into SQLite's own memory and lasts no longer
        // than the statement's stay on this row.
        return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), column)),
                                static_cast<std::size_t>(sqlite3_column_bytes(s.get(), column)));
    };
    host::noteUnreadableText(r, "PROCEDURE_BEFORE", s.isNull(5));
    host::noteUnreadableNumber(r, "PERCENTAGE_BEFORE", s.isNull(6), numberText(6));
    host::noteUnreadableText(r, "PROCEDURE_AFTER", s.isNull(7));
    host::noteUnreadableNumber(r, "PERCENTAGE_AFTER", s.isNull(8), numberText(8));
    return r;
}

}  // namespace

void SqliteRunHistory::createTables() { execute(db_, createSql(host::historySchema()).c_str()); }

std::int64_t SqliteRunHistory::insertRun(RunKind kind, std::optional<std::int64_t> undoes,
                                         const RunSettings& s, const RunSummary& counts) {
    // A run id is never used twice: one past every id either table holds
    // and, on a file whose table counts its ids (AUTOINCREMENT), past every
    // id it ever gave, so rows of a deleted run left behind never clash.
    // Files made before the tables counted their ids keep working: the
    // largest id of either table is taken (an id of a run deleted with all
    // its rows may then come again).
    const bool counted =
        Statement(db_, "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'").step();
    // With 4 the largest id among the runs, 6 among the employee rows and 9 in sqlite_sequence,
    // the new id is 10; without the sequence table it is 7, and with no rows at all 1. Each ifnull
    // is needed because max over several arguments is NULL as soon as one of them is. The sequence
    // table is named only when it exists, as preparing a query on a missing table fails.
    Statement next(db_, std::string("SELECT max(ifnull((SELECT max(RUN_ID) FROM KOLT3_RUN), 0),"
                                    " ifnull((SELECT max(RUN_ID) FROM KOLT3_RUN_EMPLOYEE), 0)") +
                            (counted ? ", ifnull((SELECT max(seq) FROM sqlite_sequence WHERE name "
                                       "= 'KOLT3_RUN'), 0)"
                                     : ", 0") +
                            ") + 1");
    next.step();
    const std::int64_t id = sqlite3_column_int64(next.get(), 0);
    // The id has the number ?29 though its column comes first, which leaves ?1 to ?28 to run in
    // step with the remaining columns of kRunColumns.
    Statement
        insert(db_,
               std::string("INSERT INTO KOLT3_RUN (") + kRunColumns +
                   ") VALUES (?29, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                   "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28)");
    insert.bind(1, host::kindWord(kind));
    bindOptional(insert, 2, undoes);
    // From here the order of the binds is what ties values to columns: twelve texts take 3 to 14,
    // the exit code 15, the seven counts 16 to 22, the two file names 23 and 24, and the trace's
    // start, end, digest and walk end 25 to 28.
    int index = 3;
    for (const std::string* text : host::settingTexts(s))
        insert.bind(index++, std::string_view(*text));
    insert.bind(index++, static_cast<std::int64_t>(s.exitCode));
    for (const long* n : host::summaryCounts(counts))
        insert.bind(index++, static_cast<std::int64_t>(*n));
    insert.bind(index++, std::string_view(s.listingFile));
    insert.bind(index++, std::string_view(s.traceFile));
    bindOptional(insert, index++, s.traceStart);
    bindOptional(insert, index++, s.traceEnd);
    insert.bind(index++, std::string_view(s.traceDigest));
    bindOptional(insert, index++, counts.traceWalkEnd);
    insert.bind(29, id);
    insert.run();
    return id;
}

// Rewrites the counts alone and leaves the settings and trace fields as insertRun stored them. The
// columns named must follow the order of summaryCounts, whose seven values fill ?1 to ?7. A run id
// that is not in the table changes nothing and raises no SQL error.
void SqliteRunHistory::updateRunCounts(std::int64_t runId, const RunSummary& counts) {
    Statement update(db_, "UPDATE KOLT3_RUN SET SELECTED = ?1, LISTED = ?2, UPDATED = ?3, "
                          "CHANGED = ?4, NOT_CALCULATED = ?5, PASSED_OVER = ?6, LEFT_ALONE = ?7 "
                          "WHERE RUN_ID = ?8");
    int index = 1;
    for (const long* n : host::summaryCounts(counts))
        update.bind(index++, static_cast<std::int64_t>(*n));
    update.bind(8, runId);
    update.run();
}

// One prepared statement serves all the rows. No transaction is opened here, so unless the caller
// has one open each row is committed by itself, and a failure midway leaves the earlier rows in
// place.
void SqliteRunHistory::insertRows(std::int64_t runId, const std::vector<EmployeeRow>& rows) {
    Statement insert(db_, kInsertRow);
    for (const EmployeeRow& r : rows) insertRow(insert, runId, r);
}

std::vector<std::optional<SqliteRunHistory::EmpName>>
SqliteRunHistory::findEmployees(const std::vector<std::string>& codes) {
    // Several rows of EMP may differ only in trailing blanks; the one with the lowest rowid is
    // taken. The plus sign keeps SQLite from walking the whole table in rowid order to satisfy the
    // ORDER BY, so the index on the code can serve the range.
    Statement exact(db_, "SELECT EMPLEADO, APELLIDOS, NOMBRES FROM EMP WHERE " + empCode(1) +
                             " ORDER BY +rowid LIMIT 1");
    std::vector<std::optional<EmpName>> found;
    // The result has one entry for each code asked for, at the same position; a code not in EMP
    // gets an empty one, and a repeated code is looked up again.
    for (const std::string& code : codes) {
        exact.reset();
        exact.bind(1, std::string_view(code));
        if (exact.step()) found.push_back(EmpName{exact.text(0), exact.text(1), exact.text(2)});
        else found.emplace_back();
    }
    return found;
}

std::vector<SqliteRunHistory::EmpName> SqliteRunHistory::allEmployees() {
    // No order is asked for, and the codes come as stored, with any trailing blanks they have.
    Statement all(db_, "SELECT EMPLEADO, APELLIDOS, NOMBRES FROM EMP");
    std::vector<EmpName> rows;
    while (all.step()) rows.push_back({all.text(0), all.text(1), all.text(2)});
    return rows;
}

bool SqliteRunHistory::hasHistory() {
    Statement q(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                     "('KOLT3_RUN', 'KOLT3_RUN_EMPLOYEE')");
    // Both tables must be there; one alone counts as no history.
    return q.step() && q.whole(0) == 2;
}

std::vector<RunSummary> SqliteRunHistory::listRuns() {
    Statement q(db_, std::string("SELECT ") + kRunColumns + " FROM KOLT3_RUN ORDER BY RUN_ID DESC");
    std::vector<RunSummary> runs;
    while (q.step()) runs.push_back(readRun(q));
    return runs;
}

std::optional<RunSummary> SqliteRunHistory::findRun(std::int64_t id) {
    Statement q(db_, std::string("SELECT ") + kRunColumns + " FROM KOLT3_RUN WHERE RUN_ID = ?1");
    q.bind(1, id);
    if (!q.step()) return std::nullopt;
    return readRun(q);
}

std::optional<std::int64_t> SqliteRunHistory::latestRun() {
    Statement q(db_, "SELECT max(RUN_ID) FROM KOLT3_RUN WHERE KIND = 'CORRIDA'");
    // max over no rows still yields one row, holding NULL, so the isNull test is what tells that
    // there is no such run.
    if (!q.step() || q.isNull(0)) return std::nullopt;
    return sqlite3_column_int64(q.get(), 0);
}

namespace {

// The run rows a query of the rows with their run finds, in its order;
// where: the rest of the query, after the joined tables.
std::vector<EmployeeRow> rowsWhere(sqlite3* db, const char* where,
                                   std::initializer_list<std::int64_t> numbers) {
    Statement q(db, std::string("SELECT ") + kRowColumns + kRowsWithRun + where);
    int index = 1;
    // The numbers are bound in list order, the first as ?1, so a caller's list must follow the
    // numbering in its where text.
    for (const std::int64_t n : numbers) q.bind(index++, n);
    std::vector<EmployeeRow> rows;
    while (q.step()) rows.push_back(readRow(q));
    return rows;
}

}  // namespace

std::vector<EmployeeRow> SqliteRunHistory::runEmployees(std::int64_t runId) {
    return rowsWhere(db_, " WHERE e.RUN_ID = ?1 ORDER BY e.SEQ", {runId});
}

// Reads a run in pages: the caller passes the seq of the last row it got as after. With after 200
// and limit 100 it returns at most 100 rows, starting at the first SEQ above 200, so gaps in the
// numbering do no harm.
std::vector<EmployeeRow> SqliteRunHistory::runEmployeesAfter(std::int64_t runId, long after,
                                                             std::size_t limit) {
    return rowsWhere(db_, " WHERE e.RUN_ID = ?1 AND e.SEQ > ?2 ORDER BY e.SEQ LIMIT ?3",
                     {runId, after, static_cast<std::int64_t>(limit)});
}

// Pages like runEmployeesAfter, but the limit counts only matching rows. An updated row must also
// be marked as changed, while a restored one is returned whatever its CHANGED holds.
std::vector<EmployeeRow> SqliteRunHistory::changingRowsAfter(std::int64_t runId, long after,
                                                             std::size_t limit) {
    return rowsWhere(db_,
                     " WHERE e.RUN_ID = ?1 AND e.SEQ > ?2 AND ((e.OUTCOME = 'ACTUALIZADO' AND "
                     "e.CHANGED <> 0) OR e.OUTCOME = 'RESTAURADO') ORDER BY e.SEQ LIMIT ?3",
                     {runId, after, static_cast<std::int64_t>(limit)});
}

std::vector<EmployeeRow> SqliteRunHistory::employeeSeries(const std::string& code) {
    Statement q(db_, std::string("SELECT ") + kRowColumns + kRowsWithRun +
                         " WHERE e.EMPLEADO = ?1 ORDER BY e.RUN_ID, e.SEQ");
    // The stored code is compared as it is, without the range empCode uses, so the blanks are cut
    // from the code asked for instead.
    q.bind(1, std::string_view(rtrim(code)));
    std::vector<EmployeeRow> rows;
    while (q.step()) rows.push_back(readRow(q));
    return rows;
}

// The window of SEQ picks employees of the given run, but the rows returned are theirs from all
// runs, ordered by run and not grouped by employee. after is left out and upTo included, so
// windows 0 to 50 and 50 to 100 share no SEQ.
std::vector<EmployeeRow> SqliteRunHistory::seriesRows(std::int64_t runId, long after, long upTo) {
    return rowsWhere(db_,
                     " WHERE e.EMPLEADO IN (SELECT EMPLEADO FROM KOLT3_RUN_EMPLOYEE WHERE RUN_ID = "
                     "?1 AND SEQ > ?2 AND SEQ <= ?3) ORDER BY e.RUN_ID, e.SEQ",
                     {runId, after, upTo});
}

// IMMEDIATE takes the write lock at once rather than at the first write, so what is read after it
// cannot be changed by another connection before the undo writes. SQLite does not nest
// transactions: this fails when one is already open.
void SqliteRunHistory::beginUndo() { execute(db_, "BEGIN IMMEDIATE"); }

void SqliteRunHistory::commitUndo() { execute(db_, "COMMIT"); }

// The result is dropped on purpose of the call's form: SQLite may already have rolled back by
// itself after a serious error, and ROLLBACK then fails with nothing left to undo.
void SqliteRunHistory::rollbackUndo() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

namespace {

// The id the query (?1 the run, ?2 a code) finds for each code, by code.
std::map<std::string, std::int64_t> idsByCode(Statement& q, std::int64_t runId,
                                              const std::vector<std::string>& codes,
                                              std::int64_t besides = 0) {
    std::map<std::string, std::int64_t> ids;
    for (const std::string& code : codes) {
        q.reset();
        q.bind(1, runId).bind(2, std::string_view(code));
        // With besides 0, ?3 stays unbound and so NULL, and "RUN_ID IS NOT NULL" lets each run
        // through. The query of laterChanges has no ?3, so it must leave besides at 0.
        if (besides != 0) q.bind(3, besides);
        // A code for which the query finds nothing gets no entry, so callers must look a code up
        // rather than expect one for each.
        if (q.step()) ids.try_emplace(code, sqlite3_column_int64(q.get(), 0));
    }
    return ids;
}

}  // namespace

std::map<std::string, std::int64_t>
SqliteRunHistory::undoneBy(std::int64_t runId, const std::vector<std::string>& codes,
                           std::int64_t besides) {
    // Only an undo that restored this very employee counts, so an undo of part of a run leaves the
    // others free. besides leaves one undo run out of the search.
    Statement
        q(db_,
          "SELECT u.RUN_ID FROM KOLT3_RUN u JOIN KOLT3_RUN_EMPLOYEE ue ON ue.RUN_ID = u.RUN_ID "
          "WHERE u.UNDOES = ?1 AND ue.EMPLEADO = ?2 AND ue.OUTCOME = 'RESTAURADO' AND "
          "u.RUN_ID IS NOT ?3 LIMIT 1");
    return idsByCode(q, runId, codes, besides);
}

std::map<std::string, std::int64_t>
SqliteRunHistory::laterChanges(std::int64_t runId, const std::vector<std::string>& codes) {
    // Changes that were themselves undone for the employee are passed over. Asked about run 5,
    // when runs 7 and 9 both changed the employee and 9 was undone for them, it gives 7; were 7
    // undone too, the code would have no entry.
    Statement
        q(db_,
          "SELECT e.RUN_ID FROM KOLT3_RUN_EMPLOYEE e WHERE e.EMPLEADO = ?2 AND e.RUN_ID > ?1 "
          "AND e.OUTCOME = 'ACTUALIZADO' AND e.CHANGED = 1 AND NOT EXISTS ("
          " SELECT 1 FROM KOLT3_RUN u JOIN KOLT3_RUN_EMPLOYEE ue ON ue.RUN_ID = u.RUN_ID"
          " WHERE u.UNDOES = e.RUN_ID AND ue.EMPLEADO = e.EMPLEADO AND ue.OUTCOME = 'RESTAURADO')"
          " ORDER BY e.RUN_ID DESC LIMIT 1");
    return idsByCode(q, runId, codes);
}

std::map<std::string, SqliteRunHistory::EmpValues>
SqliteRunHistory::currentValues(const std::vector<std::string>& codes) {
    Statement current(db_, "SELECT PROCEDIMTO, PORC_RET FROM EMP WHERE " + empCode(1) +
                               " ORDER BY +rowid LIMIT 1");
    std::map<std::string, EmpValues> values;
    for (const std::string& code : codes) {
        current.reset();
        current.bind(1, std::string_view(code));
        // Keyed by the code as the caller spelled it, not as EMP stores it; a code not in EMP is
        // left out. Among spellings that differ in trailing blanks the lowest rowid is read, as in
        // findEmployees.
        if (current.step()) values[code] = {current.text(0), current.real(1)};
    }
    return values;
}

void SqliteRunHistory::restore(const std::vector<std::pair<std::string, EmpValues>>& values) {
    // The code is ?3 because the two values take the first numbers. There is no limit to one row:
    // each spelling of the code that differs only in trailing blanks is updated, and a code not in
    // EMP updates nothing.
    Statement restore(db_, "UPDATE EMP SET PROCEDIMTO = ?1, PORC_RET = ?2 WHERE " + empCode(3));
    for (const auto& [code, v] : values) {
        restore.reset();
        restore.bind(1, std::string_view(v.procedure))
            .bind(2, v.percentage)
            .bind(3, std::string_view(code));
        restore.run();
    }
}

}  // namespace kolt3::sqlite
