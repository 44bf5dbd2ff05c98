#include "host/sqlite/run_history.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <tuple>
#include <string_view>

#include "base/encoding.h"
#include "base/text.h"
#include "host/sqlite/database.h"
#include "host/sqlite/database_error.h"

namespace kolt3::sqlite {

namespace {

constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS KOLT3_RUN ("
    " RUN_ID INTEGER PRIMARY KEY, KIND TEXT NOT NULL, UNDOES INTEGER,"
    " STARTED TEXT, ENDED TEXT, USER_CODE TEXT, CONCEPT TEXT, PERIOD_FROM TEXT, PERIOD_TO TEXT,"
    " YEAR TEXT, MODE TEXT, DESTINATION TEXT, FILTER TEXT, COMPANY TEXT, VERSION TEXT,"
    " EXIT_CODE INTEGER, SELECTED INTEGER, LISTED INTEGER, UPDATED INTEGER, CHANGED INTEGER,"
    " NOT_CALCULATED INTEGER, PASSED_OVER INTEGER, LEFT_ALONE INTEGER,"
    " LISTING_FILE TEXT, TRACE_FILE TEXT, TRACE_START INTEGER, TRACE_END INTEGER, TRACE_DIGEST TEXT,"
    " TRACE_WALK_END INTEGER);"
    "CREATE TABLE IF NOT EXISTS KOLT3_RUN_EMPLOYEE ("
    " RUN_ID INTEGER NOT NULL REFERENCES KOLT3_RUN (RUN_ID), SEQ INTEGER NOT NULL,"
    " EMPLEADO TEXT COLLATE RTRIM NOT NULL, NAME TEXT, OUTCOME TEXT NOT NULL,"
    " PROCEDURE_BEFORE TEXT, PERCENTAGE_BEFORE REAL, PROCEDURE_AFTER TEXT, PERCENTAGE_AFTER REAL,"
    " CHANGED INTEGER, PROCEDURE_LISTED TEXT, PERCENTAGE_LISTED REAL, MONTHLY_BASE REAL,"
    " BASE_UVT REAL, REASON TEXT, LISTING_LINE TEXT, TRACE_LINE INTEGER, PRIMARY KEY (RUN_ID, SEQ));"
    "CREATE INDEX IF NOT EXISTS KOLT3_RUN_EMPLOYEE_EMP ON KOLT3_RUN_EMPLOYEE (EMPLEADO COLLATE RTRIM, RUN_ID);";

constexpr const char* kRunColumns =
    "RUN_ID, KIND, UNDOES, STARTED, ENDED, USER_CODE, CONCEPT, PERIOD_FROM, PERIOD_TO, YEAR, MODE,"
    " DESTINATION, FILTER, COMPANY, VERSION, EXIT_CODE, SELECTED, LISTED, UPDATED, CHANGED,"
    " NOT_CALCULATED, PASSED_OVER, LEFT_ALONE, LISTING_FILE, TRACE_FILE, TRACE_START, TRACE_END,"
    " TRACE_DIGEST, TRACE_WALK_END";

constexpr const char* kRowColumns =
    "e.RUN_ID, e.SEQ, e.EMPLEADO, e.NAME, e.OUTCOME, e.PROCEDURE_BEFORE, e.PERCENTAGE_BEFORE,"
    " e.PROCEDURE_AFTER, e.PERCENTAGE_AFTER, e.CHANGED, e.PROCEDURE_LISTED, e.PERCENTAGE_LISTED,"
    " e.MONTHLY_BASE, e.BASE_UVT, e.REASON, e.LISTING_LINE, r.STARTED, r.KIND, e.TRACE_LINE";

struct OutcomeWord {
    RowOutcome outcome;
    const char* word;
};
constexpr OutcomeWord kOutcomes[] = {
    {RowOutcome::PassedOver, "PASADO_POR_ALTO"}, {RowOutcome::NotCalculated, "NO_CALCULADO"},
    {RowOutcome::Listed, "LISTADO"},             {RowOutcome::Updated, "ACTUALIZADO"},
    {RowOutcome::Restored, "RESTAURADO"},        {RowOutcome::LeftAlone, "NO_RESTAURADO"},
};

RowOutcome outcomeOf(std::string_view word) {
    for (const auto& o : kOutcomes)
        if (word == o.word) return o.outcome;
    return RowOutcome::PassedOver;
}

RowOutcome rowOutcome(host::EmployeeOutcome outcome) {
    switch (outcome) {
        case host::EmployeeOutcome::PassedOver: return RowOutcome::PassedOver;
        case host::EmployeeOutcome::NotCalculated: return RowOutcome::NotCalculated;
        case host::EmployeeOutcome::Listed: return RowOutcome::Listed;
        case host::EmployeeOutcome::Updated: return RowOutcome::Updated;
    }
    return RowOutcome::PassedOver;
}

RunKind kindOf(std::string_view word) { return word == "REVERSION" ? RunKind::Undo : RunKind::Run; }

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

// The database's own code and name of each employee the run fetched. The
// run's records hold the codes in Windows-1252; a code the code page can
// show is found as it is, any other one among the rows whose code reads the
// same in Windows-1252, in table order.
class EmployeeNames {
public:
    explicit EmployeeNames(sqlite3* db)
        : db_(db), exact_(db, "SELECT EMPLEADO, APELLIDOS, NOMBRES FROM EMP WHERE EMPLEADO = ?1 COLLATE RTRIM LIMIT 1") {}

    std::pair<std::string, std::string> find(const host::EmployeeRecord& e) {
        const std::string utf8 = cp1252ToUtf8(e.code);
        exact_.reset();
        exact_.bind(1, std::string_view(utf8));
        if (e.code.find('?') == std::string::npos && exact_.step()) return entry(exact_);
        if (!scanned_) scan();
        auto found = others_.find(e.code);
        if (found != others_.end() && !found->second.empty()) {
            auto value = found->second.front();
            if (found->second.size() > 1) found->second.pop_front();
            return value;
        }
        return {utf8, join(cp1252ToUtf8(e.surnames), cp1252ToUtf8(e.names))};
    }

private:
    static std::string join(const std::string& surnames, const std::string& names) {
        return std::string(ltrim(std::string(rtrim(surnames)) + " " + std::string(rtrim(names))));
    }
    static std::pair<std::string, std::string> entry(const Statement& s) {
        return {std::string(rtrim(s.text(0))), join(s.text(1), s.text(2))};
    }
    void scan() {
        scanned_ = true;
        Statement all(db_, "SELECT EMPLEADO, APELLIDOS, NOMBRES FROM EMP");
        while (all.step()) {
            const std::string key(rtrim(utf8ToCp1252(rtrim(all.text(0)))));
            others_[key].push_back(entry(all));
        }
    }

    sqlite3* db_;
    Statement exact_;
    bool scanned_ = false;
    std::map<std::string, std::deque<std::pair<std::string, std::string>>> others_;
};

std::int64_t insertRun(sqlite3* db, RunKind kind, std::optional<std::int64_t> undoes,
                       const RunSettings& s, const RunSummary& counts) {
    Statement insert(db, std::string("INSERT INTO KOLT3_RUN (") + kRunColumns +
                             ") VALUES (NULL, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                             "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28)");
    insert.bind(1, kindWord(kind));
    bindOptional(insert, 2, undoes);
    const std::string* texts[] = {&s.started, &s.ended,       &s.user,   &s.conceptCode, &s.from,
                                  &s.to,      &s.year,        &s.mode,   &s.destination, &s.filter,
                                  &s.company, &s.version};
    int index = 3;
    for (const std::string* text : texts) insert.bind(index++, std::string_view(*text));
    insert.bind(index++, static_cast<std::int64_t>(s.exitCode));
    for (long n : {counts.selected, counts.listed, counts.updated, counts.changed, counts.notCalculated,
                   counts.passedOver, counts.leftAlone})
        insert.bind(index++, static_cast<std::int64_t>(n));
    insert.bind(index++, std::string_view(s.listingFile));
    insert.bind(index++, std::string_view(s.traceFile));
    bindOptional(insert, index++, s.traceStart);
    bindOptional(insert, index++, s.traceEnd);
    insert.bind(index++, std::string_view(s.traceDigest));
    bindOptional(insert, index++, counts.traceWalkEnd);
    insert.run();
    return sqlite3_last_insert_rowid(db);
}

void insertRow(Statement& insert, std::int64_t runId, const EmployeeRow& r) {
    insert.reset();
    insert.bind(1, runId).bind(2, static_cast<std::int64_t>(r.seq));
    insert.bind(3, std::string_view(r.code)).bind(4, std::string_view(r.name));
    insert.bind(5, outcomeWord(r.outcome));
    insert.bind(6, std::string_view(r.procedureBefore)).bind(7, r.percentageBefore);
    insert.bind(8, std::string_view(r.procedureAfter)).bind(9, r.percentageAfter);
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

constexpr const char* kInsertRow =
    "INSERT INTO KOLT3_RUN_EMPLOYEE (RUN_ID, SEQ, EMPLEADO, NAME, OUTCOME, PROCEDURE_BEFORE,"
    " PERCENTAGE_BEFORE, PROCEDURE_AFTER, PERCENTAGE_AFTER, CHANGED, PROCEDURE_LISTED,"
    " PERCENTAGE_LISTED, MONTHLY_BASE, BASE_UVT, REASON, LISTING_LINE, TRACE_LINE)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)";

bool changedValues(const std::string& procBefore, double porcBefore, const std::string& procAfter,
                   double porcAfter) {
    return rtrim(procBefore) != rtrim(procAfter) || porcBefore != porcAfter;
}

RunSummary readRun(const Statement& s) {
    RunSummary r;
    r.id = sqlite3_column_int64(s.get(), 0);
    r.kind = kindOf(s.text(1));
    r.undoes = optionalWhole(s, 2);
    std::string* texts[] = {&r.settings.started, &r.settings.ended,       &r.settings.user,
                            &r.settings.conceptCode, &r.settings.from,    &r.settings.to,
                            &r.settings.year,    &r.settings.mode,        &r.settings.destination,
                            &r.settings.filter,  &r.settings.company,     &r.settings.version};
    int column = 3;
    for (std::string* text : texts) *text = s.text(column++);
    r.settings.exitCode = s.whole(column++);
    for (long* n : {&r.selected, &r.listed, &r.updated, &r.changed, &r.notCalculated, &r.passedOver,
                    &r.leftAlone})
        *n = s.whole(column++);
    r.settings.listingFile = s.text(column++);
    r.settings.traceFile = s.text(column++);
    r.settings.traceStart = optionalWhole(s, column++);
    r.settings.traceEnd = optionalWhole(s, column++);
    r.settings.traceDigest = s.text(column++);
    r.traceWalkEnd = optionalWhole(s, column++);
    return r;
}

EmployeeRow readRow(const Statement& s) {
    EmployeeRow r;
    r.runId = sqlite3_column_int64(s.get(), 0);
    r.seq = s.whole(1);
    r.code = s.text(2);
    r.name = s.text(3);
    r.outcome = outcomeOf(s.text(4));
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
    r.runStarted = s.text(16);
    r.runKind = kindOf(s.text(17));
    r.traceLine = optionalWhole(s, 18);
    return r;
}

std::string percentText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string number(std::int64_t n) { return std::to_string(n); }

// Why the undo of a run leaves an employee alone (empty when it may be put
// back): the run was already undone for it, or a later run changed it and
// that change was not undone.
class Refusals {
public:
    explicit Refusals(sqlite3* db)
        : undone_(db, "SELECT u.RUN_ID FROM KOLT3_RUN u JOIN KOLT3_RUN_EMPLOYEE ue ON ue.RUN_ID = u.RUN_ID "
                      "WHERE u.UNDOES = ?1 AND ue.EMPLEADO = ?2 AND ue.OUTCOME = 'RESTAURADO' LIMIT 1"),
          later_(db, "SELECT e.RUN_ID FROM KOLT3_RUN_EMPLOYEE e WHERE e.EMPLEADO = ?1 AND e.RUN_ID > ?2 "
                     "AND e.OUTCOME = 'ACTUALIZADO' AND e.CHANGED = 1 AND NOT EXISTS ("
                     " SELECT 1 FROM KOLT3_RUN u JOIN KOLT3_RUN_EMPLOYEE ue ON ue.RUN_ID = u.RUN_ID"
                     " WHERE u.UNDOES = e.RUN_ID AND ue.EMPLEADO = e.EMPLEADO AND ue.OUTCOME = 'RESTAURADO')"
                     " ORDER BY e.RUN_ID DESC LIMIT 1") {}

    std::string of(std::int64_t runId, const EmployeeRow& row) {
        undone_.reset();
        undone_.bind(1, runId).bind(2, std::string_view(row.code));
        if (undone_.step())
            return "la corrida " + number(runId) + " ya se deshizo para este empleado (reversión " +
                   number(sqlite3_column_int64(undone_.get(), 0)) + ")";
        later_.reset();
        later_.bind(1, std::string_view(row.code)).bind(2, runId);
        if (later_.step()) {
            const auto laterId = sqlite3_column_int64(later_.get(), 0);
            return "la corrida " + number(runId) + " no es la última que lo cambió: la corrida " +
                   number(laterId) + " también lo actualizó (deshaga primero la corrida " + number(laterId) + ")";
        }
        return {};
    }

private:
    Statement undone_;
    Statement later_;
};

}  // namespace

const char* outcomeWord(RowOutcome outcome) {
    for (const auto& o : kOutcomes)
        if (o.outcome == outcome) return o.word;
    return "";
}

const char* kindWord(RunKind kind) { return kind == RunKind::Undo ? "REVERSION" : "CORRIDA"; }

bool hasHistory(sqlite3* db) {
    Statement q(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                    "('KOLT3_RUN', 'KOLT3_RUN_EMPLOYEE')");
    return q.step() && q.whole(0) == 2;
}

std::int64_t recordRun(sqlite3* db, const RunSettings& settings, const host::RunRecord& record) {
    execute(db, kCreateTables);
    std::vector<EmployeeRow> rows;
    RunSummary counts;
    EmployeeNames names(db);
    long seq = 0;
    for (const host::EmployeeRecord& e : record.employees) {
        EmployeeRow r;
        r.seq = ++seq;
        std::tie(r.code, r.name) = names.find(e);
        r.outcome = rowOutcome(e.outcome);
        r.procedureBefore = cp1252ToUtf8(e.procedureBefore);
        r.percentageBefore = e.percentageBefore;
        r.procedureAfter = cp1252ToUtf8(e.procedureAfter);
        r.percentageAfter = e.percentageAfter;
        r.changed = r.outcome == RowOutcome::Updated &&
                    changedValues(r.procedureBefore, r.percentageBefore, r.procedureAfter, r.percentageAfter);
        if (e.procedureListed) r.procedureListed = cp1252ToUtf8(*e.procedureListed);
        r.percentageListed = e.percentageListed;
        r.monthlyBase = e.monthlyBase;
        r.baseUvt = e.baseUvt;
        r.reason = cp1252ToUtf8(e.reason);
        if (e.listingLine) r.listingLine = cp1252ToUtf8(*e.listingLine);
        r.traceLine = e.traceLine;
        ++counts.selected;
        if (r.outcome == RowOutcome::Listed || r.outcome == RowOutcome::Updated) ++counts.listed;
        if (r.outcome == RowOutcome::Updated) ++counts.updated;
        if (r.changed) ++counts.changed;
        if (r.outcome == RowOutcome::NotCalculated) ++counts.notCalculated;
        if (r.outcome == RowOutcome::PassedOver) ++counts.passedOver;
        rows.push_back(std::move(r));
    }
    if (record.traceLinesAtWalkEnd) counts.traceWalkEnd = *record.traceLinesAtWalkEnd;
    const std::int64_t id = insertRun(db, RunKind::Run, std::nullopt, settings, counts);
    Statement insert(db, kInsertRow);
    for (const EmployeeRow& r : rows) insertRow(insert, id, r);
    return id;
}

std::vector<RunSummary> listRuns(sqlite3* db) {
    Statement q(db, std::string("SELECT ") + kRunColumns + " FROM KOLT3_RUN ORDER BY RUN_ID DESC");
    std::vector<RunSummary> runs;
    while (q.step()) runs.push_back(readRun(q));
    return runs;
}

std::optional<RunSummary> findRun(sqlite3* db, std::int64_t id) {
    Statement q(db, std::string("SELECT ") + kRunColumns + " FROM KOLT3_RUN WHERE RUN_ID = ?1");
    q.bind(1, id);
    if (!q.step()) return std::nullopt;
    return readRun(q);
}

std::optional<std::int64_t> latestRun(sqlite3* db) {
    Statement q(db, "SELECT max(RUN_ID) FROM KOLT3_RUN WHERE KIND = 'CORRIDA'");
    if (!q.step() || q.isNull(0)) return std::nullopt;
    return sqlite3_column_int64(q.get(), 0);
}

std::vector<EmployeeRow> runEmployees(sqlite3* db, std::int64_t runId) {
    Statement q(db, std::string("SELECT ") + kRowColumns +
                        " FROM KOLT3_RUN_EMPLOYEE e JOIN KOLT3_RUN r ON r.RUN_ID = e.RUN_ID"
                        " WHERE e.RUN_ID = ?1 ORDER BY e.SEQ");
    q.bind(1, runId);
    std::vector<EmployeeRow> rows;
    while (q.step()) rows.push_back(readRow(q));
    return rows;
}

std::vector<EmployeeRow> employeeSeries(sqlite3* db, const std::string& code) {
    Statement q(db, std::string("SELECT ") + kRowColumns +
                        " FROM KOLT3_RUN_EMPLOYEE e JOIN KOLT3_RUN r ON r.RUN_ID = e.RUN_ID"
                        " WHERE e.EMPLEADO = ?1 ORDER BY e.RUN_ID, e.SEQ");
    q.bind(1, std::string_view(rtrim(code)));
    std::vector<EmployeeRow> rows;
    while (q.step()) rows.push_back(readRow(q));
    return rows;
}

std::map<std::string, std::vector<EmployeeRow>> runSeries(sqlite3* db, std::int64_t runId) {
    Statement q(db, std::string("SELECT ") + kRowColumns +
                        " FROM KOLT3_RUN_EMPLOYEE e JOIN KOLT3_RUN r ON r.RUN_ID = e.RUN_ID"
                        " WHERE e.EMPLEADO IN (SELECT EMPLEADO FROM KOLT3_RUN_EMPLOYEE WHERE RUN_ID = ?1)"
                        " ORDER BY e.RUN_ID, e.SEQ");
    q.bind(1, runId);
    // Codes that differ only in trailing blanks are one employee's, as the
    // column's collation compares them.
    std::map<std::string, std::vector<EmployeeRow>, std::less<>> byCode;
    std::vector<std::string> runCodes;
    while (q.step()) {
        EmployeeRow row = readRow(q);
        if (row.runId == runId) runCodes.push_back(row.code);
        byCode[std::string(rtrim(row.code))].push_back(std::move(row));
    }
    std::map<std::string, std::vector<EmployeeRow>> series;
    for (const std::string& code : runCodes) series.try_emplace(code, byCode.find(rtrim(code))->second);
    return series;
}

UndoResult undoRun(sqlite3* db, std::int64_t runId, bool force, const RunSettings& settings) {
    UndoResult result;
    execute(db, "BEGIN IMMEDIATE");
    try {
        Statement current(db, "SELECT PROCEDIMTO, PORC_RET FROM EMP WHERE EMPLEADO = ?1 COLLATE RTRIM LIMIT 1");
        Statement restore(db, "UPDATE EMP SET PROCEDIMTO = ?1, PORC_RET = ?2 WHERE EMPLEADO = ?3 COLLATE RTRIM");
        Refusals refusals(db);
        for (const EmployeeRow& row : runEmployees(db, runId)) {
            if (row.outcome != RowOutcome::Updated || !row.changed) continue;
            EmployeeRow undo = row;
            undo.seq = static_cast<long>(result.restored.size() + result.leftAlone.size() + 1);
            undo.procedureListed.reset();
            undo.percentageListed.reset();
            undo.monthlyBase.reset();
            undo.baseUvt.reset();
            undo.listingLine.reset();
            undo.traceLine.reset();
            undo.reason = refusals.of(runId, row);
            current.reset();
            current.bind(1, std::string_view(row.code));
            const bool exists = current.step();
            const std::string procNow = exists ? std::string(rtrim(current.text(0))) : "";
            const double porcNow = exists ? current.real(1) : 0.0;
            undo.procedureBefore = procNow;
            undo.percentageBefore = porcNow;
            if (undo.reason.empty() && !exists) undo.reason = "ya no está en EMP";
            const bool changedSince = exists && changedValues(procNow, porcNow, row.procedureAfter, row.percentageAfter);
            if (undo.reason.empty() && changedSince && !force) {
                undo.reason = "su registro cambió después de la corrida " + number(runId) +
                              " (ahora procedimiento " + procNow + ", porcentaje " + percentText(porcNow) +
                              "; la corrida dejó " + row.procedureAfter + " y " +
                              percentText(row.percentageAfter) + "); use --force para restaurarlo";
            }
            if (!undo.reason.empty()) {
                undo.outcome = RowOutcome::LeftAlone;
                undo.procedureAfter = procNow;
                undo.percentageAfter = porcNow;
                undo.changed = false;
                result.leftAlone.push_back(std::move(undo));
                continue;
            }
            if (changedSince) {
                undo.reason = "restaurado con --force: su registro había cambiado después de la corrida " +
                              number(runId) + " (procedimiento " + procNow + ", porcentaje " +
                              percentText(porcNow) + ")";
            }
            restore.reset();
            restore.bind(1, std::string_view(row.procedureBefore)).bind(2, row.percentageBefore);
            restore.bind(3, std::string_view(row.code));
            restore.run();
            undo.outcome = RowOutcome::Restored;
            undo.procedureAfter = row.procedureBefore;
            undo.percentageAfter = row.percentageBefore;
            undo.changed = changedValues(procNow, porcNow, undo.procedureAfter, undo.percentageAfter);
            result.restored.push_back(std::move(undo));
        }
        if (result.restored.empty()) {
            execute(db, "ROLLBACK");
            return result;
        }
        const RunSummary run = findRun(db, runId).value_or(RunSummary{});
        RunSettings s = settings;
        s.conceptCode = run.settings.conceptCode;
        s.from = run.settings.from;
        s.to = run.settings.to;
        s.year = run.settings.year;
        s.company = run.settings.company;
        RunSummary counts;
        counts.selected = static_cast<long>(result.restored.size() + result.leftAlone.size());
        counts.updated = static_cast<long>(result.restored.size());
        for (const EmployeeRow& r : result.restored) counts.changed += r.changed ? 1 : 0;
        counts.leftAlone = static_cast<long>(result.leftAlone.size());
        const std::int64_t id = insertRun(db, RunKind::Undo, runId, s, counts);
        std::vector<EmployeeRow> all = result.restored;
        all.insert(all.end(), result.leftAlone.begin(), result.leftAlone.end());
        Statement insert(db, kInsertRow);
        for (const EmployeeRow& r : all) insertRow(insert, id, r);
        execute(db, "COMMIT");
        result.undoId = id;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return result;
}

}  // namespace kolt3::sqlite
