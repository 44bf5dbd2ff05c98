#include "host/history/run_history.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <tuple>

#include "base/encoding.h"
#include "base/number_text.h"
#include "base/text.h"
#include "host/records.h"

namespace kolt3::host {

namespace {

struct OutcomeWord {
    RowOutcome outcome;
    const char* word;
};
constexpr OutcomeWord kOutcomes[] = {
    {RowOutcome::PassedOver, "PASADO_POR_ALTO"},
    {RowOutcome::NotCalculated, "NO_CALCULADO"},
    {RowOutcome::Listed, "LISTADO"},
    {RowOutcome::Updated, "ACTUALIZADO"},
    {RowOutcome::Restored, "RESTAURADO"},
    {RowOutcome::LeftAlone, "NO_RESTAURADO"},
};

RowOutcome rowOutcome(EmployeeOutcome outcome) {
    switch (outcome) {
        case EmployeeOutcome::PassedOver: return RowOutcome::PassedOver;
        case EmployeeOutcome::NotCalculated: return RowOutcome::NotCalculated;
        case EmployeeOutcome::Listed: return RowOutcome::Listed;
        case EmployeeOutcome::Updated: return RowOutcome::Updated;
    }
    return RowOutcome::PassedOver;
}

bool changedValues(const std::string& procBefore, double porcBefore, const std::string& procAfter,
                   double porcAfter) {
    return rtrim(procBefore) != rtrim(procAfter) || porcBefore != porcAfter;
}

std::string number(std::int64_t n) { return std::to_string(n); }

using EmpName = RunHistoryStore::EmpName;

std::string joinNames(const std::string& surnames, const std::string& names) {
    return std::string(ltrim(std::string(rtrim(surnames)) + " " + std::string(rtrim(names))));
}

std::pair<std::string, std::string> entry(const EmpName& e) {
    return {std::string(rtrim(e.code)), joinNames(e.surnames, e.names)};
}

// Whether a text of the run's records is the database's own, converted
// without loss: no "?" (a character Windows-1252 lacks, or a "?" of its
// own), and shorter than its field by two places or more, so not cut at
// the field's width (a longer one may have been cut at a blank there).
template <typename Field> bool wholeText(const std::string& text) {
    return text.find('?') == std::string::npos && text.size() + 2 <= Field::width;
}

// The database's own code and name of each employee the run fetched, one
// after another in the order fetched. A record whose code and names came
// from the database whole (wholeText) names the employee itself: its texts
// in UTF-8 are the database's, trailing blanks aside. The others are asked
// of the store, as the run's records hold the codes in Windows-1252: a code
// the code page can show is found as it is (asked for a block of codes at
// a time, or all at once), any other one among the rows whose code reads
// the same in Windows-1252, in table order.
class DatabaseNames {
public:
    using Find =
        std::function<std::vector<std::optional<EmpName>>(const std::vector<std::string>&)>;
    using All = std::function<std::vector<EmpName>()>;

    DatabaseNames(Find find, All all) : find_(std::move(find)), all_(std::move(all)) {}

    static bool named(const EmployeeRecord& e) {
        return wholeText<decltype(EmpRecord::EMPLEADO)>(e.code) &&
               wholeText<decltype(EmpRecord::APELLIDOS)>(e.surnames) &&
               wholeText<decltype(EmpRecord::NOMBRES)>(e.names);
    }
    static bool exact(const EmployeeRecord& e) {
        return !named(e) && e.code.find('?') == std::string::npos;
    }

    // The records whose names come next; those asked for before are used up.
    template <typename Records> void lookUp(const Records& forEach) {
        std::vector<std::string> exactCodes;
        forEach([&](const EmployeeRecord& e) {
            if (exact(e)) exactCodes.push_back(cp1252ToUtf8(e.code));
        });
        found_ = exactCodes.empty() ? std::vector<std::optional<EmpName>>{} : find_(exactCodes);
        next_ = 0;
    }

    std::pair<std::string, std::string> next(const EmployeeRecord& e) {
        if (named(e)) return own(e);
        if (exact(e)) {
            std::optional<EmpName>& exactRow = found_.at(next_++);
            if (exactRow) {
                auto named = entry(*exactRow);
                exactRow.reset();  // each is asked for once
                return named;
            }
        }
        if (!scanned_) {
            scanned_ = true;
            for (const EmpName& row : all_())
                others_[std::string(rtrim(utf8ToCp1252(rtrim(row.code))))].push_back(entry(row));
        }
        auto other = others_.find(e.code);
        if (other != others_.end() && !other->second.empty()) {
            auto named = other->second.front();
            if (other->second.size() > 1) other->second.pop_front();
            return named;
        }
        return own(e);
    }

private:
    static std::pair<std::string, std::string> own(const EmployeeRecord& e) {
        return {cp1252ToUtf8(e.code), joinNames(cp1252ToUtf8(e.surnames), cp1252ToUtf8(e.names))};
    }

    Find find_;
    All all_;
    std::vector<std::optional<EmpName>> found_;
    std::size_t next_ = 0;
    bool scanned_ = false;
    std::map<std::string, std::deque<std::pair<std::string, std::string>>> others_;
};

// The history's rows are written a block at a time.
constexpr std::size_t kRowsABlock = 1000;

// Why the undo of a run leaves an employee alone (empty when it may be put
// back): the run was already undone for it, or a later run changed it and
// that change was not undone.
std::string refusal(std::optional<std::int64_t> undoneBy, std::optional<std::int64_t> later,
                    std::int64_t runId) {
    if (undoneBy)
        return "la corrida " + number(runId) + " ya se deshizo para este empleado (reversión " +
               number(*undoneBy) + ")";
    if (later)
        return "la corrida " + number(runId) + " no es la última que lo cambió: la corrida " +
               number(*later) + " también lo actualizó (deshaga primero la corrida " +
               number(*later) + ")";
    return {};
}

}  // namespace

void noteUnreadableText(EmployeeRow& row, std::string_view column, bool isNull) {
    if (!isNull) return;
    if (!row.unreadable.empty()) row.unreadable += "; ";
    row.unreadable += std::string(column) + " está vacío (NULL)";
}

void noteUnreadableNumber(EmployeeRow& row, std::string_view column, bool isNull,
                          std::optional<std::string_view> text) {
    if (isNull) return noteUnreadableText(row, column, true);
    if (!text || isNumberText(*text)) return;
    if (!row.unreadable.empty()) row.unreadable += "; ";
    row.unreadable += std::string(column) + " '" + std::string(*text) + "' no es un número";
}

EmployeeRow undoDecision(const EmployeeRow& row, std::int64_t runId,
                         const std::optional<EmpValues>& now, std::optional<std::int64_t> undoneBy,
                         std::optional<std::int64_t> later, bool force) {
    EmployeeRow undo = row;
    undo.unreadable.clear();
    undo.procedureListed.reset();
    undo.percentageListed.reset();
    undo.monthlyBase.reset();
    undo.baseUvt.reset();
    undo.listingLine.reset();
    undo.traceLine.reset();
    const std::string procNow = now ? std::string(rtrim(now->procedure)) : "";
    const double porcNow = now ? now->percentage : 0.0;
    undo.procedureBefore = procNow;
    undo.percentageBefore = porcNow;
    if (!row.unreadable.empty()) {
        undo.reason = "su fila de la corrida " + number(runId) + " no se puede leer (" +
                      row.unreadable + "); no se escribe nada para este empleado";
    }
    if (undo.reason.empty())
        undo.reason = refusal(undoneBy, undoneBy ? std::nullopt : later, runId);
    if (undo.reason.empty() && !now) undo.reason = "ya no está en EMP";
    const bool changedSince =
        now && changedValues(procNow, porcNow, row.procedureAfter, row.percentageAfter);
    if (undo.reason.empty() && changedSince && !force) {
        undo.reason = "su registro cambió después de la corrida " + number(runId) +
                      " (ahora procedimiento " + procNow + ", porcentaje " + twoDecimals(porcNow) +
                      "; la corrida dejó " + row.procedureAfter + " y " +
                      twoDecimals(row.percentageAfter) + "); use --force para restaurarlo";
    }
    if (!undo.reason.empty()) {
        undo.outcome = RowOutcome::LeftAlone;
        undo.procedureAfter = procNow;
        undo.percentageAfter = porcNow;
        undo.changed = false;
        return undo;
    }
    if (changedSince) {
        undo.reason = "restaurado con --force: su registro había cambiado después de la corrida " +
                      number(runId) + " (procedimiento " + procNow + ", porcentaje " +
                      twoDecimals(porcNow) + ")";
    }
    undo.outcome = RowOutcome::Restored;
    undo.procedureAfter = row.procedureBefore;
    undo.percentageAfter = row.percentageBefore;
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
    return RowOutcome::PassedOver;
}

RunKind kindOfWord(std::string_view word) {
    return word == "REVERSION" ? RunKind::Undo : RunKind::Run;
}

std::int64_t RunHistoryStore::recordRun(const RunSettings& settings, const RunRecord& record) {
    createTables();
    DatabaseNames names([this](
                            const std::vector<std::string>& codes) { return findEmployees(codes); },
                        [this] { return allEmployees(); });
    const std::size_t block = codesAtOnce();
    if (block == 0) names.lookUp([&](const auto& visit) { record.employees.forEach(visit); });
    RunSummary counts;
    counts.selected = record.counts.selected;
    counts.listed = record.counts.listed;
    counts.updated = record.counts.updated;
    counts.changed = record.counts.changed;
    counts.notCalculated = record.counts.notCalculated;
    counts.passedOver = record.counts.passedOver;
    if (record.traceLinesAtWalkEnd) counts.traceWalkEnd = *record.traceLinesAtWalkEnd;
    const std::int64_t id = insertRun(RunKind::Run, std::nullopt, settings, counts);
    // The rows go out a block at a time, as they are read back from the
    // recorder's spool: a store that finds names a block at a time holds
    // no more than a block of them.
    std::vector<EmployeeRecord> pending;
    std::vector<EmployeeRow> rows;
    long seq = 0;
    const auto write = [&] {
        if (block != 0)
            names.lookUp([&](const auto& visit) {
                for (const EmployeeRecord& e : pending) visit(e);
            });
        for (const EmployeeRecord& e : pending) {
            EmployeeRow r;
            std::tie(r.code, r.name) = names.next(e);
            r.seq = ++seq;
            r.outcome = rowOutcome(e.outcome);
            r.procedureBefore = cp1252ToUtf8(e.procedureBefore);
            r.percentageBefore = e.percentageBefore;
            r.procedureAfter = cp1252ToUtf8(e.procedureAfter);
            r.percentageAfter = e.percentageAfter;
            r.changed = r.outcome == RowOutcome::Updated &&
                        changedValues(r.procedureBefore, r.percentageBefore, r.procedureAfter,
                                      r.percentageAfter);
            if (e.procedureListed) r.procedureListed = cp1252ToUtf8(*e.procedureListed);
            r.percentageListed = e.percentageListed;
            r.monthlyBase = e.monthlyBase;
            r.baseUvt = e.baseUvt;
            r.reason = cp1252ToUtf8(e.reason);
            if (e.listingLine) r.listingLine = cp1252ToUtf8(*e.listingLine);
            r.traceLine = e.traceLine;
            rows.push_back(std::move(r));
        }
        if (!rows.empty()) insertRows(id, rows);
        rows.clear();
        pending.clear();
    };
    record.employees.forEach([&](const EmployeeRecord& e) {
        pending.push_back(e);
        if (pending.size() == kRowsABlock) write();
    });
    write();
    return id;
}

std::map<std::string, std::vector<EmployeeRow>> RunHistoryStore::runSeries(std::int64_t runId) {
    return runSeries(runId, std::numeric_limits<long>::min(), std::numeric_limits<long>::max());
}

std::map<std::string, std::vector<EmployeeRow>> RunHistoryStore::runSeries(std::int64_t runId,
                                                                           long after, long upTo) {
    // Codes that differ only in trailing blanks are one employee's, as the
    // stores compare them.
    std::map<std::string, std::vector<EmployeeRow>, std::less<>> byCode;
    std::vector<std::string> runCodes;
    for (EmployeeRow& row : seriesRows(runId, after, upTo)) {
        if (row.runId == runId && row.seq > after && row.seq <= upTo) runCodes.push_back(row.code);
        byCode[std::string(rtrim(row.code))].push_back(std::move(row));
    }
    std::map<std::string, std::vector<EmployeeRow>> series;
    for (const std::string& code : runCodes)
        series.try_emplace(code, byCode.find(rtrim(code))->second);
    return series;
}

std::vector<EmployeeRow> RunHistoryStore::decideUndo(std::int64_t runId, bool force,
                                                     std::vector<EmployeeRow> block, long& seq,
                                                     std::int64_t undoId) {
    std::vector<EmployeeRow> changed;
    for (EmployeeRow& row : block)
        if (row.outcome == RowOutcome::Updated && row.changed) changed.push_back(std::move(row));
    std::vector<EmployeeRow> undo;
    if (changed.empty()) return undo;
    std::vector<std::string> codes;
    for (const EmployeeRow& row : changed) codes.push_back(row.code);
    const std::map<std::string, EmpValues> now = currentValues(codes);
    const std::map<std::string, std::int64_t> undoneFor = undoneBy(runId, codes, undoId);
    const std::map<std::string, std::int64_t> later = laterChanges(runId, codes);
    const auto of = [](const std::map<std::string, std::int64_t>& ids,
                       const std::string& code) -> std::optional<std::int64_t> {
        const auto found = ids.find(code);
        if (found == ids.end()) return std::nullopt;
        return found->second;
    };
    for (const EmployeeRow& row : changed) {
        const auto current = now.find(row.code);
        EmployeeRow decided =
            undoDecision(row, runId,
                         current != now.end() ? std::optional(current->second) : std::nullopt,
                         of(undoneFor, row.code), of(later, row.code), force);
        decided.seq = ++seq;
        undo.push_back(std::move(decided));
    }
    return undo;
}

UndoResult RunHistoryStore::undoRun(std::int64_t runId, bool force, const RunSettings& settings,
                                    const UndoRowSeen& seen, std::size_t rowsAtOnce) {
    rowsAtOnce = std::max<std::size_t>(rowsAtOnce, 1);
    UndoResult result;
    beginUndo();
    try {
        const RunSummary run = findRun(runId).value_or(RunSummary{});
        RunSettings s = settings;
        s.conceptCode = run.settings.conceptCode;
        s.from = run.settings.from;
        s.to = run.settings.to;
        s.year = run.settings.year;
        s.company = run.settings.company;
        RunSummary counts;
        // Nothing is written until some employee is put back: the undo's
        // KOLT3_RUN row is made then, and the blocks before, all left alone,
        // are decided again to be written. EMP is written last, from the
        // undo's own rows, so that what EMP and the history hold when each
        // block is decided is what they held when the undo began.
        std::optional<std::int64_t> id;
        long after = 0;     // the run's rows read, by seq
        long seq = 0;       // the undo's rows decided
        long toldUpTo = 0;  // the run's rows whose undo rows seen was told
        for (;;) {
            std::vector<EmployeeRow> block = changingRowsAfter(runId, after, rowsAtOnce);
            if (block.empty()) break;
            const bool last = block.size() < rowsAtOnce;
            const long blockStart = after;
            after = block.back().seq;
            std::vector<EmployeeRow> undo =
                decideUndo(runId, force, std::move(block), seq, id.value_or(0));
            if (after > toldUpTo) {
                toldUpTo = after;
                for (const EmployeeRow& r : undo) {
                    if (r.outcome == RowOutcome::LeftAlone) {
                        ++counts.leftAlone;
                    } else {
                        ++counts.updated;
                        counts.changed += r.changed ? 1 : 0;
                    }
                    if (seen) seen(r);
                }
            }
            if (!id) {
                const bool restores = std::any_of(undo.begin(), undo.end(), [](const auto& r) {
                    return r.outcome == RowOutcome::Restored;
                });
                if (restores) {
                    id = insertRun(RunKind::Undo, runId, s, RunSummary{});
                    if (blockStart > 0) {
                        after = 0;
                        seq = 0;
                        continue;
                    }
                }
            }
            if (id && !undo.empty()) insertRows(*id, undo);
            if (last) break;
        }
        counts.selected = counts.updated + counts.leftAlone;
        result.restored = counts.updated;
        result.leftAlone = counts.leftAlone;
        if (!id) {
            rollbackUndo();
            return result;
        }
        // The values put back, in the order decided, a block at a time.
        for (long written = 0;;) {
            const std::vector<EmployeeRow> block = changingRowsAfter(*id, written, rowsAtOnce);
            if (block.empty()) break;
            written = block.back().seq;
            std::vector<std::pair<std::string, EmpValues>> restores;
            for (const EmployeeRow& r : block)
                if (r.outcome == RowOutcome::Restored)
                    restores.push_back({r.code, {r.procedureAfter, r.percentageAfter}});
            if (!restores.empty()) restore(restores);
            if (block.size() < rowsAtOnce) break;
        }
        updateRunCounts(*id, counts);
        commitUndo();
        result.undoId = id;
    } catch (...) {
        rollbackUndo();
        throw;
    }
    return result;
}

}  // namespace kolt3::host
