/*
 * Turns a finished run into history rows and works out how a recorded run is undone. recordRun
 * takes the run's records, looks up the database's own code and name for each employee, counts the
 * outcomes and stores the summary before its rows. undoRun reads such rows back, compares them
 * with the current values and later history, lets undoDecision judge each employee, and then
 * writes the restored values together with a new history entry that points to the undone run. The
 * store's own queries and writes are reached through the class's other methods, while the free
 * functions here hold the rules and the outcome words.
 */
#include "host/run_history.h"

#include <deque>
#include <functional>
#include <tuple>

#include "base/encoding.h"
#include "base/number_text.h"
#include "base/text.h"

namespace kolt3::host {

namespace {

struct OutcomeWord {
    RowOutcome outcome;
    const char* word;
};
// outcomeWord and outcomeOfWord both search this table, so one entry serves both directions and
// the two cannot disagree about a word.
constexpr OutcomeWord kOutcomes[] = {
    {RowOutcome::PassedOver, "PASADO_POR_ALTO"},
    {RowOutcome::NotCalculated, "NO_CALCULADO"},
    {RowOutcome::Listed, "LISTADO"},
    {RowOutcome::Updated, "ACTUALIZADO"},
    {RowOutcome::Restored, "RESTAURADO"},
    {RowOutcome::LeftAlone, "NO_RESTAURADO"},
};

// Widens the run's four outcomes to the history's enumeration, which also has the two outcomes of
// an undo. With no default label, a compiler can warn when a new outcome has no case here.
RowOutcome rowOutcome(EmployeeOutcome outcome) {
    switch (outcome) {
        case EmployeeOutcome::PassedOver: return RowOutcome::PassedOver;
        case EmployeeOutcome::NotCalculated: return RowOutcome::NotCalculated;
        case EmployeeOutcome::Listed: return RowOutcome::Listed;
        case EmployeeOutcome::Updated: return RowOutcome::Updated;
    }
    return RowOutcome::PassedOver;
}

// Trailing blanks in the procedure do not count as a change, but the percentages are compared
// exactly: "1 " with 10.0 equals "1" with 10.0, while 10.0 against 10.01 is a change.
bool changedValues(const std::string& procBefore, double porcBefore, const std::string& procAfter,
                   double porcAfter) {
    return rtrim(procBefore) != rtrim(procAfter) || porcBefore != porcAfter;
}

std::string number(std::int64_t n) { return std::to_string(n); }

using EmpName = RunHistoryStore::EmpName;

// The left trim removes the joining blank when there are no surnames: "" and "ANA " give "ANA",
// while "PEREZ  " and "ANA" give "PEREZ ANA".
std::string joinNames(const std::string& surnames, const std::string& names) {
    return std::string(ltrim(std::string(rtrim(surnames)) + " " + std::string(rtrim(names))));
}

std::pair<std::string, std::string> entry(const EmpName& e) {
    return {std::string(rtrim(e.code)), joinNames(e.surnames, e.names)};
}

// The database's own code and name of each employee the run fetched. The
// run's records hold the codes in Windows-1252; a code the code page can
// show is found as it is, any other one among the rows whose code reads the
// same in Windows-1252, in table order.
std::vector<std::pair<std::string, std::string>> databaseNames(
    const std::vector<EmployeeRecord>& employees,
    const std::function<std::vector<std::optional<EmpName>>(const std::vector<std::string>&)>& find,
    const std::function<std::vector<EmpName>()>& all) {
    // A '?' may stand for a character the code page could not show, so codes with one are kept out
    // of the exact lookup and matched further down instead.
    std::vector<std::string> exact;
    for (const EmployeeRecord& e : employees)
        if (e.code.find('?') == std::string::npos) exact.push_back(cp1252ToUtf8(e.code));
    const std::vector<std::optional<EmpName>> found = find(exact);
    // Position in found, which has entries just for the codes without '?'. It must advance under
    // the same test that filled exact: for A1, B?2, C3 the lookup gets A1 and C3, and C3 is read
    // at position 1, not 2.
    std::size_t next = 0;
    bool scanned = false;
    std::map<std::string, std::deque<std::pair<std::string, std::string>>> others;
    std::vector<std::pair<std::string, std::string>> result;
    for (const EmployeeRecord& e : employees) {
        if (e.code.find('?') == std::string::npos) {
            const std::optional<EmpName>& exactRow = found.at(next++);
            if (exactRow) {
                result.push_back(entry(*exactRow));
                continue;
            }
        }
        // The whole table is read at most once, and not at all when every code was found exactly.
        if (!scanned) {
            scanned = true;
            for (const EmpName& row : all())
                others[std::string(rtrim(utf8ToCp1252(rtrim(row.code))))].push_back(entry(row));
        }
        auto other = others.find(e.code);
        if (other != others.end() && !other->second.empty()) {
            result.push_back(other->second.front());
            // Rows that read the same are handed out in turn, and the last one stays for further
            // employees: with two rows under "A?1", the first employee gets the first row, the
            // second and a third both get the second.
            if (other->second.size() > 1) other->second.pop_front();
            continue;
        }
        // No row matches, so the run's own code and name are kept, converted to UTF-8. Each
        // employee thus adds exactly one entry, which recordRun needs because it reads the result
        // by position.
        result.emplace_back(cp1252ToUtf8(e.code),
                            joinNames(cp1252ToUtf8(e.surnames), cp1252ToUtf8(e.names)));
    }
    return result;
}

// Why the undo of a run leaves an employee alone (empty when it may be put
// back): the run was already undone for it, or a later run changed it and
// that change was not undone.
std::string refusal(std::optional<std::int64_t> undoneBy, std::optional<std::int64_t> later,
                    std::int64_t runId) {
    // Tested before the later run, so an employee whose change was already undone gets that answer
    // even when a later id is passed too.
    if (undoneBy)
        return "la corrida " + number(runId) + " ya se deshizo para este empleado (reversión " +
               number(*undoneBy) + ")";
    // Runs are undone from the newest back: if runs 5 and 7 both updated an employee, undoing 5 is
    // refused and the text asks for 7 to be undone first.
    if (later)
        return "la corrida " + number(runId) + " no es la última que lo cambió: la corrida " +
               number(*later) + " también lo actualizó (deshaga primero la corrida " +
               number(*later) + ")";
    return {};
}

}  // namespace

// Notes gather in one text, parted by "; ", so a row with several bad columns names each of them.
// A text that is not empty makes undoDecision leave the employee alone.
void noteUnreadableText(EmployeeRow& row, std::string_view column, bool isNull) {
    if (!isNull) return;
    if (!row.unreadable.empty()) row.unreadable += "; ";
    row.unreadable += std::string(column) + " está vacío (NULL)";
}

void noteUnreadableNumber(EmployeeRow& row, std::string_view column, bool isNull,
                          std::optional<std::string_view> text) {
    if (isNull) return noteUnreadableText(row, column, true);
    // Without a text to check there is nothing to note; a null was already handled above and gets
    // the same wording as a null text column.
    if (!text || isNumberText(*text)) return;
    if (!row.unreadable.empty()) row.unreadable += "; ";
    row.unreadable += std::string(column) + " '" + std::string(*text) + "' no es un número";
}

// Builds the undo's row from the run's row, with before and after exchanged. If the run changed 1
// and 0.00 to 2 and 10.50 and the employee still has the latter, the undo goes from 2 and 10.50 to
// 1 and 0.00. The force flag overrides just the check for values changed since the run, not an
// unreadable row, an earlier undo, a later run or a missing employee.
EmployeeRow undoDecision(const EmployeeRow& row, std::int64_t runId, const std::optional<EmpValues>& now,
                         std::optional<std::int64_t> undoneBy, std::optional<std::int64_t> later, bool force) {
    EmployeeRow undo = row;
    // The listed values, bases and line positions describe the run's calculation and listing,
    // which an undo does not have, so they are not carried into its row.
    undo.unreadable.clear();
    undo.procedureListed.reset();
    undo.percentageListed.reset();
    undo.monthlyBase.reset();
    undo.baseUvt.reset();
    undo.listingLine.reset();
    undo.traceLine.reset();
    const std::string procNow = now ? std::string(rtrim(now->procedure)) : "";
    const double porcNow = now ? now->percentage : 0.0;
    // The before values are what the employee has now, not what the run left, so that with force
    // the history shows what was really overwritten.
    undo.procedureBefore = procNow;
    undo.percentageBefore = porcNow;
    if (!row.unreadable.empty()) {
        undo.reason = "su fila de la corrida " + number(runId) + " no se puede leer (" + row.unreadable +
                      "); no se escribe nada para este empleado";
    }
    if (undo.reason.empty()) undo.reason = refusal(undoneBy, undoneBy ? std::nullopt : later, runId);
    if (undo.reason.empty() && !now) undo.reason = "ya no está en EMP";
    // Compared with what the run wrote, not with what it found. A missing employee gives false
    // here, having been refused just above.
    const bool changedSince = now && changedValues(procNow, porcNow, row.procedureAfter, row.percentageAfter);
    if (undo.reason.empty() && changedSince && !force) {
        undo.reason = "su registro cambió después de la corrida " + number(runId) + " (ahora procedimiento " +
                      procNow + ", porcentaje " + twoDecimals(porcNow) + "; la corrida dejó " +
                      row.procedureAfter + " y " + twoDecimals(row.percentageAfter) +
                      "); use --force para restaurarlo";
    }
    // A reason at this point means refusal. Before and after are then both the current values, so
    // the row records that nothing was written.
    if (!undo.reason.empty()) {
        undo.outcome = RowOutcome::LeftAlone;
        undo.procedureAfter = procNow;
        undo.percentageAfter = porcNow;
        undo.changed = false;
        return undo;
    }
    // From here on the reason no longer refuses; it explains a forced restore and must be set
    // after the test above, which would otherwise take it for a refusal.
    if (changedSince) {
        undo.reason = "restaurado con --force: su registro había cambiado después de la corrida " + number(runId) +
                      " (procedimiento " + procNow + ", porcentaje " + twoDecimals(porcNow) + ")";
    }
    undo.outcome = RowOutcome::Restored;
    undo.procedureAfter = row.procedureBefore;
    undo.percentageAfter = row.percentageBefore;
    // Can be false for a restored employee: if someone already put the old values back by hand, a
    // forced undo writes the same values again.
    undo.changed = changedValues(procNow, porcNow, undo.procedureAfter, undo.percentageAfter);
    return undo;
}

const char* outcomeWord(RowOutcome outcome) {
    for (const auto& o : kOutcomes)
        if (o.outcome == outcome) return o.word;
    return "";
}

const char* kindWord(RunKind kind) { return kind == RunKind::Undo ? "REVERSION" : "CORRIDA"; }

RowOutcome outcomeOfWord(std::string_view word) {
    for (const auto& o : kOutcomes)
        if (word == o.word) return o.outcome;
    // An unknown word reads as passed over, an outcome undoRun does not select, so such a row is
    // not restored.
    return RowOutcome::PassedOver;
}

RunKind kindOfWord(std::string_view word) {
    return word == "REVERSION" ? RunKind::Undo : RunKind::Run;
}

// Stores one row per employee in the run's order and returns the new run's id. Texts are converted
// here from Windows-1252 to UTF-8.
std::int64_t RunHistoryStore::recordRun(const RunSettings& settings, const RunRecord& record) {
    createTables();
    const auto names = databaseNames(
        record.employees,
        [this](const std::vector<std::string>& codes) { return findEmployees(codes); },
        [this] { return allEmployees(); });
    std::vector<EmployeeRow> rows;
    RunSummary counts;
    long seq = 0;
    for (const EmployeeRecord& e : record.employees) {
        EmployeeRow r;
        // seq still counts from zero here and is the index into names; the next line raises it, so
        // stored rows are numbered from 1.
        std::tie(r.code, r.name) = names[static_cast<std::size_t>(seq)];
        r.seq = ++seq;
        r.outcome = rowOutcome(e.outcome);
        r.procedureBefore = cp1252ToUtf8(e.procedureBefore);
        r.percentageBefore = e.percentageBefore;
        r.procedureAfter = cp1252ToUtf8(e.procedureAfter);
        r.percentageAfter = e.percentageAfter;
        // An update that wrote the same values is recorded as updated but not changed, and undoRun
        // later passes it by.
        r.changed =
            r.outcome == RowOutcome::Updated && changedValues(r.procedureBefore, r.percentageBefore,
                                                              r.procedureAfter, r.percentageAfter);
        if (e.procedureListed) r.procedureListed = cp1252ToUtf8(*e.procedureListed);
        r.percentageListed = e.percentageListed;
        r.monthlyBase = e.monthlyBase;
        r.baseUvt = e.baseUvt;
        r.reason = cp1252ToUtf8(e.reason);
        if (e.listingLine) r.listingLine = cp1252ToUtf8(*e.listingLine);
        r.traceLine = e.traceLine;
        ++counts.selected;
        // Updated employees count as listed too. With one passed over, one not calculated, one
        // listed and two updated, one of them with equal values, the counts are selected 5, listed
        // 3, updated 2, changed 1.
        if (r.outcome == RowOutcome::Listed || r.outcome == RowOutcome::Updated) ++counts.listed;
        if (r.outcome == RowOutcome::Updated) ++counts.updated;
        if (r.changed) ++counts.changed;
        if (r.outcome == RowOutcome::NotCalculated) ++counts.notCalculated;
        if (r.outcome == RowOutcome::PassedOver) ++counts.passedOver;
        rows.push_back(std::move(r));
    }
    if (record.traceLinesAtWalkEnd) counts.traceWalkEnd = *record.traceLinesAtWalkEnd;
    const std::int64_t id = insertRun(RunKind::Run, std::nullopt, settings, counts);
    insertRows(id, rows);
    return id;
}

std::map<std::string, std::vector<EmployeeRow>> RunHistoryStore::runSeries(std::int64_t runId) {
    // Codes that differ only in trailing blanks are one employee's, as the
    // stores compare them.
    std::map<std::string, std::vector<EmployeeRow>, std::less<>> byCode;
    std::vector<std::string> runCodes;
    for (EmployeeRow& row : seriesRows(runId)) {
        // The code is copied before the row is moved into its group on the next line.
        if (row.runId == runId) runCodes.push_back(row.code);
        byCode[std::string(rtrim(row.code))].push_back(std::move(row));
    }
    std::map<std::string, std::vector<EmployeeRow>> series;
    // The lookup cannot miss, as each of these codes came from a row grouped above. The series is
    // copied, not moved, because two spellings of one code may both need it.
    for (const std::string& code : runCodes)
        series.try_emplace(code, byCode.find(rtrim(code))->second);
    return series;
}

// Works between beginUndo and commitUndo; an exception rolls back and is passed on. Employees that
// cannot be restored do not stop the others.
UndoResult RunHistoryStore::undoRun(std::int64_t runId, bool force, const RunSettings& settings) {
    UndoResult result;
    beginUndo();
    try {
        std::vector<EmployeeRow> changed;
        for (EmployeeRow& row : runEmployees(runId))
            if (row.outcome == RowOutcome::Updated && row.changed)
                changed.push_back(std::move(row));
        std::vector<std::string> codes;
        for (const EmployeeRow& row : changed) codes.push_back(row.code);
        const std::map<std::string, EmpValues> now = currentValues(codes);
        const std::map<std::string, std::int64_t> undoneFor = undoneBy(runId, codes);
        const std::map<std::string, std::int64_t> later = laterChanges(runId, codes);
        // Absence from these maps means there is no such undo or later change, which undoDecision
        // expects as an empty optional.
        const auto of = [](const std::map<std::string, std::int64_t>& ids,
                           const std::string& code) -> std::optional<std::int64_t> {
            const auto found = ids.find(code);
            if (found == ids.end()) return std::nullopt;
            return found->second;
        };
        std::vector<std::pair<std::string, EmpValues>> restores;
        for (const EmployeeRow& row : changed) {
            const auto current = now.find(row.code);
            EmployeeRow undo = undoDecision(
                row, runId, current != now.end() ? std::optional(current->second) : std::nullopt,
                of(undoneFor, row.code), of(later, row.code), force);
            // Numbers the rows in the run's order across both lists, before the row joins either.
            // If the second of three is left alone, the restored ones are 1 and 3.
            undo.seq = static_cast<long>(result.restored.size() + result.leftAlone.size() + 1);
            if (undo.outcome == RowOutcome::LeftAlone) {
                result.leftAlone.push_back(std::move(undo));
                continue;
            }
            restores.push_back({row.code, {undo.procedureAfter, undo.percentageAfter}});
            result.restored.push_back(std::move(undo));
        }
        // With nothing to restore no undo is recorded and undoId stays unset, but the caller still
        // gets the employees left alone with their reasons.
        if (result.restored.empty()) {
            rollbackUndo();
            return result;
        }
        restore(restores);
        const RunSummary run = findRun(runId).value_or(RunSummary{});
        // Concept, period, year and company come from the undone run, since the undo concerns
        // those; the other settings are the ones of the command now running.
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
        const std::int64_t id = insertRun(RunKind::Undo, runId, s, counts);
        std::vector<EmployeeRow> all = result.restored;
        all.insert(all.end(), result.leftAlone.begin(), result.leftAlone.end());
        insertRows(id, all);
        commitUndo();
        // Set after the commit, so an id in the result stands for an undo that was saved.
        result.undoId = id;
    } catch (...) {
        rollbackUndo();
        throw;
    }
    return result;
}

}  // namespace kolt3::host
