/*
 * Keeps the history of runs in PostgreSQL: it writes a run and its employee rows, reads them back
 * in blocks or series, and finds and restores the EMP values an undo touches. Blocks of rows or
 * codes travel as text arrays, one array for each column, which the server unfolds with unnest, so
 * a block costs a few statements instead of one for each employee. Results are read by column
 * position, so the readers, the writers and the shared column lists must keep one order. An undo
 * runs from beginUndo, which takes the run lock before the snapshot, to commitUndo or
 * rollbackUndo, which give it back.
 */
#include "host/postgres/run_history.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <string_view>

#include "base/text.h"
#include "host/engine/wait_budget.h"
#include "host/postgres/schema_sql.h"

namespace kolt3::postgres {

using host::EmployeeRow;
using host::kRowColumns;
using host::kRowsWithRun;
using host::kRunColumns;
using host::RunKind;
using host::RunSettings;
using host::RunSummary;

namespace {

// Must stay above kInsertRows, which reads it while the file's constants are initialized; within
// one source file that happens in order of definition.
const std::string kInsertInto = "INSERT INTO KOLT3_RUN_EMPLOYEE (" + host::kEmployeeColumns + ")";
// Many rows at once, each column an array of the column's type.
const std::string kInsertRows = [] {
    // unnest over several arrays makes one row for each position and one column for each array, so
    // SELECT * matches the INSERT's column list only while the schema and kEmployeeColumns keep
    // the same order. The cast gives the server the element type, since the arrays are sent as
    // text.
    std::string sql = kInsertInto + " SELECT * FROM unnest(";
    const auto& columns = host::historySchema().table("KOLT3_RUN_EMPLOYEE").columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql += (i > 0 ? ", $" : "$") + std::to_string(i + 1) + "::" + columnType(columns[i].type) +
               "[]";
    return sql + ")";
}();

// The three overloads keep an empty value empty, which textArray then writes as NULL, so an
// unknown number is not stored as 0.
std::optional<std::string> param(const std::optional<std::string>& v) { return v; }
std::optional<std::string> param(const std::optional<double>& v) {
    if (!v) return std::nullopt;
    return realText(*v);
}
std::optional<std::string> param(const std::optional<std::int64_t>& v) {
    if (!v) return std::nullopt;
    return std::to_string(*v);
}

// This and the next two readers test for NULL before they convert, so a missing value stays apart
// from a stored 0 or an empty text.
std::optional<double> optionalReal(const Result& q, int row, int column) {
    if (q.isNull(row, column)) return std::nullopt;
    return q.real(row, column);
}
std::optional<std::string> optionalText(const Result& q, int row, int column) {
    if (q.isNull(row, column)) return std::nullopt;
    return q.text(row, column);
}
std::optional<std::int64_t> optionalWhole(const Result& q, int row, int column) {
    if (q.isNull(row, column)) return std::nullopt;
    return q.whole64(row, column);
}

// An array parameter: {"a","b",NULL} with " and \ escaped.
template <typename Value> std::string textArray(const std::vector<Value>& values) {
    std::string array = "{";
    for (const Value& value : values) {
        // The size is 1 only while the opening brace stands alone, so the comma precedes each
        // element but the first; an empty list gives {}.
        if (array.size() > 1) array += ',';
        // Binds to an optional element directly, or to a temporary made from a plain string, which
        // lives as long as the reference; one body thus serves both kinds of vector.
        const std::optional<std::string>& v = value;
        if (!v) {
            // Unquoted, NULL is the array's null; a value whose text happens to be NULL is quoted
            // below and stays text.
            array += "NULL";
            continue;
        }
        // The quotes keep commas, braces, blanks and empty text inside the value: a"b goes out as
        // "a\"b".
        array += '"';
        for (const char ch : *v) {
            if (ch == '"' || ch == '\\') array += '\\';
            array += ch;
        }
        array += '"';
    }
    return array + "}";
}

// The parameters of one KOLT3_RUN_EMPLOYEE row, in the table's column order.
Params rowParams(std::int64_t runId, const EmployeeRow& r) {
    // Seventeen values, in the order in which readRow takes columns 0 to 16. insertRows uses the
    // position as an index into the schema's columns, so a value added here needs its column at
    // the same place in the schema.
    return {std::to_string(runId),
            std::to_string(r.seq),
            r.code,
            r.name,
            host::outcomeWord(r.outcome),
            r.procedureBefore,
            realText(r.percentageBefore),
            r.procedureAfter,
            realText(r.percentageAfter),
            r.changed ? "1" : "0",
            param(r.procedureListed),
            param(r.percentageListed),
            param(r.monthlyBase),
            param(r.baseUvt),
            r.reason,
            param(r.listingLine),
            param(r.traceLine)};
}

// Apart from the id in front, the order is the one in which insertRun binds its values, so a
// change to one needs the same change in the other.
RunSummary readRun(const Result& q, int i) {
    RunSummary r;
    r.id = q.whole64(i, 0);
    r.kind = host::kindOfWord(q.view(i, 1));
    r.undoes = optionalWhole(q, i, 2);
    int column = 3;
    // settingTexts gives pointers into r.settings, so the loop fills the fields in place. The
    // running column number lets the later fields move along when that list or summaryCounts
    // grows.
    for (std::string* text : host::settingTexts(r.settings)) *text = q.text(i, column++);
    r.settings.exitCode = static_cast<int>(q.whole64(i, column++));
    for (long* n : host::summaryCounts(r)) *n = static_cast<long>(q.whole64(i, column++));
    r.settings.listingFile = q.text(i, column++);
    r.settings.traceFile = q.text(i, column++);
    r.settings.traceStart = optionalWhole(q, i, column++);
    r.settings.traceEnd = optionalWhole(q, i, column++);
    r.settings.traceDigest = q.text(i, column++);
    r.traceWalkEnd = optionalWhole(q, i, column++);
    return r;
}

// Columns 0 to 16 come from the employee row, 17 and 18 from its run; a new column in kRowColumns
// shifts the fixed numbers here.
EmployeeRow readRow(const Result& q, int i) {
    EmployeeRow r;
    r.runId = q.whole64(i, 0);
    r.seq = static_cast<long>(q.whole64(i, 1));
    r.code = q.text(i, 2);
    r.name = q.text(i, 3);
    r.outcome = host::outcomeOfWord(q.view(i, 4));
    r.procedureBefore = q.text(i, 5);
    r.percentageBefore = q.real(i, 6);
    r.procedureAfter = q.text(i, 7);
    r.percentageAfter = q.real(i, 8);
    r.changed = q.whole64(i, 9) != 0;
    r.procedureListed = optionalText(q, i, 10);
    r.percentageListed = optionalReal(q, i, 11);
    r.monthlyBase = optionalReal(q, i, 12);
    r.baseUvt = optionalReal(q, i, 13);
    r.reason = q.text(i, 14);
    r.listingLine = optionalText(q, i, 15);
    r.traceLine = optionalWhole(q, i, 16);
    r.runStarted = q.text(i, 17);
    r.runKind = host::kindOfWord(q.view(i, 18));
    // The values an undo puts back, as stored: a NULL read above as "" or 0.
    host::noteUnreadableText(r, "PROCEDURE_BEFORE", q.isNull(i, 5));
    host::noteUnreadableNumber(r, "PERCENTAGE_BEFORE", q.isNull(i, 6), std::nullopt);
    host::noteUnreadableText(r, "PROCEDURE_AFTER", q.isNull(i, 7));
    host::noteUnreadableNumber(r, "PERCENTAGE_AFTER", q.isNull(i, 8), std::nullopt);
    return r;
}

std::vector<RunSummary> readRuns(const Result& q) {
    std::vector<RunSummary> runs;
    for (int i = 0; i < q.rows(); ++i) runs.push_back(readRun(q, i));
    return runs;
}

// max() over no rows still returns one row, holding NULL, so both an empty result and a NULL mean
// that there is no id.
std::optional<std::int64_t> firstId(const Result& q) {
    if (q.rows() == 0 || q.isNull(0, 0)) return std::nullopt;
    return q.whole64(0, 0);
}

}  // namespace

bool PgRunHistory::hasHistory() {
    // to_regclass gives NULL for a table that does not exist instead of raising an error, so
    // asking does not abort a transaction that is open.
    const Result q = db_.exec("SELECT to_regclass('kolt3_run') IS NOT NULL AND "
                              "to_regclass('kolt3_run_employee') IS NOT NULL");
    return q.rows() == 1 && q.view(0, 0) == "t";
}

void PgRunHistory::createTables() {
    if (hasHistory()) return;
    // Two sessions creating the tables take turns here. The lock lasts until the transaction ends,
    // so this needs an open transaction: outside one it would end with this very statement.
    db_.exec("SELECT pg_advisory_xact_lock(hashtext('kolt3_run_history'))");
    const host::SchemaSpec& schema = host::historySchema();
    std::string sql = createTablesSql(schema);
    for (const host::IndexDef* index : serverIndexes(schema))
        sql += createIndexSql(schema, *index) + ";";
    db_.command(sql);
}

// The values are bound in the schema's column order without RUN_ID, which the server assigns and
// RETURNING hands back.
std::int64_t PgRunHistory::insertRun(RunKind kind, std::optional<std::int64_t> undoes,
                                     const RunSettings& s, const RunSummary& counts) {
    Params values{host::kindWord(kind), param(undoes)};
    for (const std::string* text : host::settingTexts(s)) values.emplace_back(*text);
    values.emplace_back(std::to_string(s.exitCode));
    for (const long* n : host::summaryCounts(counts)) values.emplace_back(std::to_string(*n));
    values.emplace_back(s.listingFile);
    values.emplace_back(s.traceFile);
    values.push_back(param(s.traceStart));
    values.push_back(param(s.traceEnd));
    values.emplace_back(s.traceDigest);
    values.push_back(param(counts.traceWalkEnd));
    std::string sql = "INSERT INTO KOLT3_RUN (" +
                      host::columnNames(host::historySchema().table("KOLT3_RUN"), {}, false) +
                      ") VALUES (";
    for (std::size_t i = 1; i <= values.size(); ++i)
        sql += (i > 1 ? ", $" : "$") + std::to_string(i);
    const Result q = db_.exec(sql + ") RETURNING RUN_ID", values);
    db_.witnessRun(q.whole64(0, 0));
    return q.whole64(0, 0);
}

void PgRunHistory::insertRows(std::int64_t runId, const std::vector<EmployeeRow>& rows) {
    if (rows.empty()) return;
    // Turns the rows into columns: rows 1 and 2 of run 7 become the arrays {"7","7"}, {"1","2"}
    // and so on, one for each column.
    std::vector<Params> columns(host::historySchema().table("KOLT3_RUN_EMPLOYEE").columns.size());
    for (const EmployeeRow& r : rows) {
        Params values = rowParams(runId, r);
        for (std::size_t i = 0; i < values.size(); ++i) columns[i].push_back(std::move(values[i]));
    }
    Params arrays;
    for (const Params& column : columns) arrays.emplace_back(textArray(column));
    // libpq does not allow synchronous calls such as PQexec in pipeline mode, so there the insert
    // is queued as a named statement instead. The name can be reused because its text is constant,
    // whatever the number of rows.
    if (!db_.pipelined()) {
        db_.exec(kInsertRows, arrays);
        return;
    }
    // One statement a block: the server checks and indexes the rows as one
    // insert, not as one statement each.
    db_.defer("kolt3_historia_filas", kInsertRows.c_str(), arrays);
    db_.sync();
}

// summaryCounts must give exactly these seven counts in this order, since the run's id is taken as
// $8; a count added there needs its column here.
void PgRunHistory::updateRunCounts(std::int64_t runId, const RunSummary& counts) {
    Params values;
    for (const long* n : host::summaryCounts(counts)) values.emplace_back(std::to_string(*n));
    values.emplace_back(std::to_string(runId));
    db_.exec("UPDATE KOLT3_RUN SET SELECTED = $1, LISTED = $2, UPDATED = $3, CHANGED = $4, "
             "NOT_CALCULATED = $5, PASSED_OVER = $6, LEFT_ALONE = $7 WHERE RUN_ID = $8",
             values);
}

// Answers each code at its own position, empty when EMP has no such employee, and gives the code
// as EMP stores it. Codes go first through the index with the widths known so far, then the rest
// by one pass over EMP that also learns widths. A code A1 stored with three trailing blanks is
// missed by the first block's probe and found by the pass; width 5 is then known, and later blocks
// find such codes by the index.
std::vector<std::optional<PgRunHistory::EmpName>>
PgRunHistory::findEmployees(const std::vector<std::string>& codes) {
    std::vector<std::optional<EmpName>> found(codes.size());
    if (codes.empty()) return found;
    std::vector<std::string> trimmed;
    trimmed.reserve(codes.size());
    for (const std::string& code : codes) trimmed.emplace_back(rtrim(code));
    // Without an index on EMPLEADO (EMP's key) each lookup below would read
    // EMP whole: every code of the block goes to the one pass further down.
    if (keyIndex()) {
        // Each code through EMP's key, as given and padded to each width learned
        // below: a lateral lookup with LIMIT is an index probe whatever the
        // planner thinks of the table's size.
        std::string key = "EMPLEADO = c.code";
        Params params{textArray(trimmed)};
        if (!paddedWidths_.empty()) {
            // Width 0 stands for the code as given, since repeat() with a negative count yields
            // empty text. With width 5 learned the array is {0,5}, and A1 is looked up as it is
            // and with three blanks added.
            std::string widths = "{0";
            for (const long width : paddedWidths_) widths += "," + std::to_string(width);
            params.emplace_back(widths + "}");
            key = "EMPLEADO = ANY (ARRAY(SELECT c.code || repeat(' ', w - length(c.code)) FROM "
                  "unnest($2::int[]) AS w)) AND rtrim(EMPLEADO) = c.code";
        }
        // When several stored codes differ only in trailing blanks, the first in physical order
        // (ctid) is taken; the pass below chooses the same way.
        const std::string sql =
            "SELECT c.i, e.EMPLEADO, e.APELLIDOS, e.NOMBRES FROM unnest($1::text[]) WITH "
            "ORDINALITY AS c (code, i), LATERAL (SELECT EMPLEADO, APELLIDOS, NOMBRES FROM EMP "
            "WHERE " +
            key + " ORDER BY ctid LIMIT 1) AS e";
        const Result q = db_.exec(sql, params);
        // WITH ORDINALITY counts from 1, the vector from 0.
        for (int row = 0; row < q.rows(); ++row)
            found.at(static_cast<std::size_t>(q.whole64(row, 0) - 1)) =
                EmpName{q.text(row, 1), q.text(row, 2), q.text(row, 3)};
    }
    std::vector<std::string> missing;
    // Leads from a position in missing back to one in codes: if of four codes the first and third
    // were found, at holds 1 and 3, and ordinal 2 of the pass belongs to found[3].
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (!found[i]) {
            missing.push_back(trimmed[i]);
            at.push_back(i);
        }
    // Spares the pass over the whole of EMP when the index has answered every code.
    if (missing.empty()) return found;
    // Codes stored with trailing blanks of a width not seen yet (or missing
    // from EMP): one pass over EMP for them, compared without the blanks.
    // The widths found there serve the next blocks through the key.
    const Result rest = db_.exec(
        "SELECT DISTINCT ON (c.i) c.i, e.EMPLEADO, e.APELLIDOS, e.NOMBRES, length(e.EMPLEADO) "
        "FROM unnest($1::text[]) WITH ORDINALITY AS c (code, i) JOIN EMP e ON rtrim(e.EMPLEADO) "
        "= c.code ORDER BY c.i, e.ctid",
        {textArray(missing)});
    for (int row = 0; row < rest.rows(); ++row) {
        const std::size_t i = at.at(static_cast<std::size_t>(rest.whole64(row, 0) - 1));
        found[i] = EmpName{rest.text(row, 1), rest.text(row, 2), rest.text(row, 3)};
        // The length as stored, blanks included. Each width is kept once and no more than
        // kPaddedWidths of them; codes of a further width keep coming by the pass.
        const long width = static_cast<long>(rest.whole64(row, 4));
        if (paddedWidths_.size() < kPaddedWidths &&
            std::find(paddedWidths_.begin(), paddedWidths_.end(), width) == paddedWidths_.end())
            paddedWidths_.push_back(width);
    }
    return found;
}

// Looks for a valid index whose leading column is EMPLEADO; indkey counts from 0. The catalog is
// asked once and the answer kept, so an index created or dropped later is not noticed by this
// object.
bool PgRunHistory::keyIndex() {
    if (!keyIndex_)
        keyIndex_ = db_.exec("SELECT 1 FROM pg_index i JOIN pg_attribute a ON a.attrelid = "
                             "i.indrelid AND a.attnum = i.indkey[0] WHERE i.indrelid = "
                             "'emp'::regclass AND a.attname = 'empleado' AND i.indisvalid AND "
                             "i.indexprs IS NULL LIMIT 1")
                        .rows() > 0;
    return *keyIndex_;
}

// Gives the width array for keyedCode, or nothing when the caller must compare by rtrim over the
// whole of EMP: without the index, or with more than kCodeWidths widths. Unlike paddedWidths_,
// which grows as codes are met, this covers every padding EMP holds, so a lookup through it needs
// no second pass.
std::optional<std::string> PgRunHistory::codeWidths() {
    if (!keyIndex()) return std::nullopt;
    if (!codeWidths_) {
        // One row beyond the limit is enough to tell that there are too many widths.
        const Result q = db_.exec("SELECT DISTINCT length(EMPLEADO) FROM EMP WHERE EMPLEADO LIKE "
                                  "'% ' LIMIT " +
                                  std::to_string(kCodeWidths + 1));
        if (q.rows() > static_cast<int>(kCodeWidths)) {
            // Empty text records that the question was asked and the widths were too many; an
            // unset codeWidths_ means it has not been asked yet.
            codeWidths_ = "";
        } else {
            // Codes stored without blanks are covered by the 0; stored widths 8 and 10 give
            // {0,8,10}.
            std::string widths = "{0";
            for (int i = 0; i < q.rows(); ++i) widths += "," + q.text(i, 0);
            codeWidths_ = widths + "}";
        }
    }
    if (codeWidths_->empty()) return std::nullopt;
    return codeWidths_;
}

// Builds a condition on EMP in which code is an SQL expression, such as c.code, and widths the
// number of the parameter holding the width array. The code goes into the statement's text
// unquoted, so it must be a column reference and not a value. Blanks are only added: the code is
// matched as given and padded out to each greater width.
std::string PgRunHistory::keyedCode(const std::string& code, int widths) {
    return "EMPLEADO = ANY (ARRAY(SELECT " + code + " || repeat(' ', w - length(" + code +
           ")) FROM unnest($" + std::to_string(widths) +
           "::int[]) AS w)) AND rtrim(EMPLEADO) = rtrim(" + code + ")";
}

std::vector<PgRunHistory::EmpName> PgRunHistory::allEmployees() {
    const Result q = db_.exec("SELECT EMPLEADO, APELLIDOS, NOMBRES FROM EMP ORDER BY ctid");
    std::vector<EmpName> rows;
    for (int i = 0; i < q.rows(); ++i) rows.push_back({q.text(i, 0), q.text(i, 1), q.text(i, 2)});
    return rows;
}

std::vector<RunSummary> PgRunHistory::listRuns() {
    return readRuns(
        db_.exec(std::string("SELECT ") + kRunColumns + " FROM KOLT3_RUN ORDER BY RUN_ID DESC"));
}

std::optional<RunSummary> PgRunHistory::findRun(std::int64_t id) {
    auto runs = readRuns(
        db_.exec(std::string("SELECT ") + kRunColumns + " FROM KOLT3_RUN WHERE RUN_ID = $1",
                 {std::to_string(id)}));
    if (runs.empty()) return std::nullopt;
    return runs.front();
}

// Runs of another kind are passed over, so an undo does not count as the latest run.
std::optional<std::int64_t> PgRunHistory::latestRun() {
    return firstId(db_.exec("SELECT max(RUN_ID) FROM KOLT3_RUN WHERE KIND = 'CORRIDA'"));
}

// The condition is appended to the statement as it stands and numbers its parameters from $1;
// values belong in params. It names the employee row's columns through the alias e.
std::vector<EmployeeRow> PgRunHistory::rows(const std::string& where, const Params& params) {
    const Result q = db_.exec(std::string("SELECT ") + kRowColumns + kRowsWithRun + where, params);
    std::vector<EmployeeRow> rows;
    for (int i = 0; i < q.rows(); ++i) rows.push_back(readRow(q, i));
    return rows;
}

std::vector<EmployeeRow> PgRunHistory::runEmployees(std::int64_t runId) {
    // A block of rows a statement, through the key: libpq holds a result
    // whole, and the whole run's beside the rows made of it was twice the
    // run's rows in memory.
    constexpr std::size_t kRowsAtOnce = 2000;
    std::vector<EmployeeRow> all;
    // Blocks ask for a SEQ above this one, so starting at the lowest 32-bit number lets in 0 and
    // negative numbers too.
    long after = std::numeric_limits<std::int32_t>::min();
    for (;;) {
        std::vector<EmployeeRow> block = runEmployeesAfter(runId, after, kRowsAtOnce);
        if (block.empty()) break;
        after = block.back().seq;
        // A short block is the last one: 4,500 rows come as 2,000, 2,000 and 500. With exactly
        // 4,000 a third, empty block ends the loop.
        const bool last = block.size() < kRowsAtOnce;
        all.insert(all.end(), std::make_move_iterator(block.begin()),
                   std::make_move_iterator(block.end()));
        if (last) break;
    }
    return all;
}

std::vector<EmployeeRow> PgRunHistory::runEmployeesAfter(std::int64_t runId, long after,
                                                         std::size_t limit) {
    // Before the server has gathered statistics on a run's new rows (which
    // `view` may well be asked for first), the planner guesses few rows
    // after the block's start and reads them all through a bitmap to sort
    // them, so each block cost as much as the rest of the run: the key's
    // index, read in order, stops at the block's end.
    db_.command("SET enable_bitmapscan = off");
    std::vector<EmployeeRow> found =
        rows(" WHERE e.RUN_ID = $1 AND e.SEQ > $2 ORDER BY e.SEQ LIMIT $3",
             {std::to_string(runId), std::to_string(after), std::to_string(limit)});
    // A plain SET outside a transaction lasts for the session; without the RESET later queries on
    // this connection would be planned without bitmap scans.
    db_.command("RESET enable_bitmapscan");
    return found;
}

// Gives the rows of updated employees whose values changed, and those an undo restored. The limit
// applies after this filter, so a block shorter than it means that the run has no more such rows.
std::vector<EmployeeRow> PgRunHistory::changingRowsAfter(std::int64_t runId, long after,
                                                         std::size_t limit) {
    // Through the key's index, read in order, as runEmployeesAfter.
    db_.command("SET enable_bitmapscan = off");
    std::vector<EmployeeRow> found =
        rows(" WHERE e.RUN_ID = $1 AND e.SEQ > $2 AND ((e.OUTCOME = 'ACTUALIZADO' AND e.CHANGED "
             "<> 0) OR e.OUTCOME = 'RESTAURADO') ORDER BY e.SEQ LIMIT $3",
             {std::to_string(runId), std::to_string(after), std::to_string(limit)});
    db_.command("RESET enable_bitmapscan");
    return found;
}

// Both sides are compared without trailing blanks, so the series holds together when the stored
// padding differs between runs.
std::vector<EmployeeRow> PgRunHistory::employeeSeries(const std::string& code) {
    return rows(" WHERE rtrim(e.EMPLEADO) = $1 ORDER BY e.RUN_ID, e.SEQ",
                {std::string(rtrim(code))});
}

// The range leaves out after and takes in upTo, so the blocks 0 to 100 and 100 to 200 do not
// overlap. The run only supplies the codes: the rows come from every run that has them, ordered by
// run, so one employee's rows are not adjacent.
std::vector<EmployeeRow> PgRunHistory::seriesRows(std::int64_t runId, long after, long upTo) {
    // The block's codes as one array, read first: matched against it, the
    // code's index serves every block. As a subquery (IN), a planner without
    // statistics on the run's new rows hashed the block's codes and read the
    // whole table for each block.
    return rows(" WHERE rtrim(e.EMPLEADO) = ANY (ARRAY(SELECT rtrim(EMPLEADO) FROM "
                "KOLT3_RUN_EMPLOYEE WHERE RUN_ID = $1 AND SEQ > $2 AND SEQ <= $3))"
                " ORDER BY e.RUN_ID, e.SEQ",
                {std::to_string(runId), std::to_string(after), std::to_string(upTo)});
}

// The advisory lock belongs to the session, not to the transaction, so it outlives the COMMIT or
// ROLLBACK and has to be given back separately. The SET LOCAL settings end with the transaction.
void PgRunHistory::beginUndo() {
    // A run of the same database writing now is waited for (it holds the
    // lock while it writes), before the undo's snapshot is taken.
    if (db_.exec(std::string("SELECT pg_try_advisory_lock(") + kRunLockKey + ")").view(0, 0) !=
        "t") {
        // This budget only announces the wait; lock_timeout is what limits it, as pg_advisory_lock
        // alone would wait without end.
        host::WaitBudget(kLockWaitSeconds).sayWaiting(db_.name());
        db_.command("SET lock_timeout = '" + std::to_string(kLockWaitSeconds) + "s'");
        db_.exec(std::string("SELECT pg_advisory_lock(") + kRunLockKey + ")");
        db_.command("RESET lock_timeout");
    }
    // Set only once the lock is held: if the wait above fails, releaseRunLock finds nothing to
    // give back.
    runLock_ = true;
    // EMP may have changed since the widths were read, so the next codeWidths() call asks again,
    // inside the undo's snapshot.
    codeWidths_.reset();
    // The undo's statements are index lookups, one per employee: without
    // statistics on new history rows the planner prices them high enough to
    // compile them, which took longer than running them (0.23 of 0.25 s for
    // 2,200 employees).
    db_.command("BEGIN ISOLATION LEVEL REPEATABLE READ; SET LOCAL lock_timeout = '" +
                std::to_string(kLockWaitSeconds) + "s'; SET LOCAL jit = off");
}

void PgRunHistory::commitUndo() {
    db_.commit();
    if (db_.commitReplyLost())
        std::cerr << "kolt3: se perdió la respuesta de " << db_.name()
                  << " al confirmar; una nueva conexión comprobó que la reversión se guardó\n";
    // Released after the commit, so a run waiting for the lock starts with the restored values
    // already visible.
    releaseRunLock();
}

void PgRunHistory::rollbackUndo() {
    // The ROLLBACK must come before the unlock: in a failed transaction the server refuses other
    // statements until it is rolled back. Its result is dropped unread.
    if (db_.get() != nullptr && db_.inTransaction()) PQclear(PQexec(db_.get(), "ROLLBACK"));
    releaseRunLock();
}

// The flag is cleared first, so a second call does nothing.
void PgRunHistory::releaseRunLock() {
    if (!runLock_) return;
    runLock_ = false;
    // With the connection gone there is nothing to send; the server frees a session's advisory
    // locks when the session ends.
    if (db_.get() == nullptr || PQstatus(db_.get()) != CONNECTION_OK) return;
    PQclear(
        PQexec(db_.get(), (std::string("SELECT pg_advisory_unlock(") + kRunLockKey + ")").c_str()));
}

// Runs lookup as a scalar subquery for each code. It sees the code as c.code, the run as $2 and
// the values of more from $3 on, and must give at most one row, hence the LIMIT 1 in both callers,
// or the server fails the statement. Codes for which it finds nothing are left out of the map.
std::map<std::string, std::int64_t> PgRunHistory::idsByCode(const std::string& lookup,
                                                            std::int64_t runId,
                                                            const std::vector<std::string>& codes,
                                                            const Params& more) {
    std::map<std::string, std::int64_t> ids;
    if (codes.empty()) return ids;
    Params params{textArray(codes), std::to_string(runId)};
    params.insert(params.end(), more.begin(), more.end());
    const Result q =
        db_.exec("SELECT c.code, (" + lookup + ") FROM unnest($1::text[]) AS c (code)", params);
    for (int i = 0; i < q.rows(); ++i)
        if (!q.isNull(i, 1)) ids.try_emplace(q.text(i, 0), q.whole64(i, 1));
    return ids;
}

// Maps a code to a run that undid runId for that employee; rows of the run given as besides do not
// count.
std::map<std::string, std::int64_t> PgRunHistory::undoneBy(std::int64_t runId,
                                                           const std::vector<std::string>& codes,
                                                           std::int64_t besides) {
    return idsByCode(
        "SELECT u.RUN_ID FROM KOLT3_RUN u JOIN KOLT3_RUN_EMPLOYEE ue ON ue.RUN_ID = u.RUN_ID"
        " WHERE u.UNDOES = $2 AND rtrim(ue.EMPLEADO) = rtrim(c.code) AND ue.OUTCOME = 'RESTAURADO'"
        " AND u.RUN_ID <> $3::bigint LIMIT 1",
        runId, codes, {std::to_string(besides)});
}

// Maps a code to the latest run after runId whose change to the employee still stands. If runs 5,
// 6 and 7 changed an employee and run 8 undid 7, asking for run 5 gives 6.
std::map<std::string, std::int64_t>
PgRunHistory::laterChanges(std::int64_t runId, const std::vector<std::string>& codes) {
    return idsByCode(
        "SELECT e.RUN_ID FROM KOLT3_RUN_EMPLOYEE e WHERE rtrim(e.EMPLEADO) = rtrim(c.code)"
        " AND e.RUN_ID > $2 AND e.OUTCOME = 'ACTUALIZADO' AND e.CHANGED = 1 AND NOT EXISTS ("
        " SELECT 1 FROM KOLT3_RUN u JOIN KOLT3_RUN_EMPLOYEE ue ON ue.RUN_ID = u.RUN_ID"
        " WHERE u.UNDOES = e.RUN_ID AND rtrim(ue.EMPLEADO) = rtrim(e.EMPLEADO) AND"
        " ue.OUTCOME = 'RESTAURADO')"
        " ORDER BY e.RUN_ID DESC LIMIT 1",
        runId, codes);
}

// FOR UPDATE holds the rows until the transaction ends, so no other session can change them
// between this reading and restore. Under REPEATABLE READ the server raises an error for a row
// changed since the snapshot. The map is keyed by the code as given, and codes EMP lacks are
// absent.
std::map<std::string, PgRunHistory::EmpValues>
PgRunHistory::currentValues(const std::vector<std::string>& codes) {
    std::map<std::string, EmpValues> values;
    if (codes.empty()) return values;
    // Each code through EMP's key, as stored and with each padding EMP
    // holds: a lateral lookup an index probe however few codes the block
    // has. Without the key, or with too many paddings, one pass over EMP.
    const std::optional<std::string> widths = codeWidths();
    const Result q =
        widths
            ? db_.exec("SELECT c.code, e.PROCEDIMTO, e.PORC_RET FROM unnest($1::text[]) WITH "
                       "ORDINALITY AS c (code, i), LATERAL (SELECT PROCEDIMTO, PORC_RET FROM EMP "
                       "WHERE " +
                           keyedCode("c.code", 2) + " ORDER BY ctid FOR UPDATE) AS e ORDER BY c.i",
                       {textArray(codes), *widths})
            : db_.exec("SELECT c.code, e.PROCEDIMTO, e.PORC_RET FROM unnest($1::text[]) "
                       "WITH ORDINALITY AS c (code, i)"
                       " JOIN EMP e ON rtrim(e.EMPLEADO) = rtrim(c.code) ORDER BY c.i, "
                       "e.ctid FOR UPDATE OF e",
                       {textArray(codes)});
    // Several EMP rows can match one code through their padding; all are locked, and the first by
    // ctid gives the values.
    for (int i = 0; i < q.rows(); ++i)
        values.try_emplace(q.text(i, 0), EmpValues{q.text(i, 1), q.real(i, 2)});
    return values;
}

// Writes the values to every EMP row whose code matches but for trailing blanks, in one statement
// for the block; a code that matches no row raises no error. In the keyed form the inner query
// finds the stored codes and the UPDATE joins on them exactly. Its OFFSET 0 keeps the planner from
// merging that query into the outer one, so the lookup stays one for each code.
void PgRunHistory::restore(const std::vector<std::pair<std::string, EmpValues>>& values) {
    std::vector<std::string> codes, procedures, percentages;
    for (const auto& [code, v] : values) {
        codes.push_back(code);
        procedures.push_back(v.procedure);
        percentages.push_back(realText(v.percentage));
    }
    const std::optional<std::string> widths = codeWidths();
    if (!widths) {
        db_.exec("UPDATE EMP SET PROCEDIMTO = v.p, PORC_RET = v.r"
                 " FROM unnest($1::text[], $2::text[], $3::double precision[]) AS v (code, p, r)"
                 " WHERE rtrim(EMP.EMPLEADO) = rtrim(v.code)",
                 {textArray(codes), textArray(procedures), textArray(percentages)});
        return;
    }
    // The rows found through the key, as currentValues finds them.
    db_.exec("UPDATE EMP SET PROCEDIMTO = x.p, PORC_RET = x.r FROM (SELECT e.k, v.p, v.r FROM "
             "unnest($1::text[], $2::text[], $3::double precision[]) AS v (code, p, r), LATERAL "
             "(SELECT EMPLEADO AS k FROM EMP WHERE " +
                 keyedCode("v.code", 4) + " OFFSET 0) AS e) AS x WHERE EMP.EMPLEADO = x.k",
             {textArray(codes), textArray(procedures), textArray(percentages), *widths});
}

}  // namespace kolt3::postgres
