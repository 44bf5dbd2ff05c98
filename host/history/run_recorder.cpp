#include "host/history/run_recorder.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "base/text.h"
#include "host/forwarding_data_library.h"
#include "host/forwarding_runtime.h"
#include "host/listing_columns.h"
#include "host/log_lines.h"
#include "host/trace_sink.h"

namespace kolt3::host {

namespace {

// A listed value's column in a listing line, or in the report's detail
// band, which leaves out the columns it does not print.
std::optional<std::size_t> listedColumn(ListedValue value, bool fromDetail) {
    return fromDetail ? detailIndex(value) : lineIndex(value);
}

// The columns of a listing line as views of it, split as listingColumns
// splits them.
std::vector<std::string_view> columnViews(std::string_view line) {
    std::vector<std::string_view> columns;
    std::size_t start = 0;
    for (std::size_t bar = line.find('|'); bar != std::string_view::npos;
         bar = line.find('|', start)) {
        columns.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    return columns;
}

// A numeric column as listingAmount reads it.
std::optional<double> amountOf(std::string_view column) {
    std::string digits;
    for (const char ch : column) {
        if (ch != ',' && ch != ' ') digits += ch;
    }
    if (digits.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

long RunRecord::count(EmployeeOutcome outcome) const {
    switch (outcome) {
        case EmployeeOutcome::PassedOver: return counts.passedOver;
        case EmployeeOutcome::NotCalculated: return counts.notCalculated;
        case EmployeeOutcome::Listed: return counts.listed - counts.updated;
        case EmployeeOutcome::Updated: return counts.updated;
    }
    return 0;
}

std::vector<EmployeeRecord> RunRecord::all() const {
    std::vector<EmployeeRecord> records;
    employees.forEach([&](const EmployeeRecord& e) { records.push_back(e); });
    return records;
}

std::vector<std::string> listingColumns(const std::string& line) {
    std::vector<std::string> columns;
    std::size_t start = 0;
    for (std::size_t bar = line.find('|'); bar != std::string::npos; bar = line.find('|', start)) {
        columns.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    return columns;
}

std::optional<double> listingAmount(const std::vector<std::string>& columns, std::size_t index) {
    if (index >= columns.size()) return std::nullopt;
    return amountOf(columns[index]);
}

namespace {

// ---- the state shared by the two decorators -----------------------------------

struct RecorderState {
    explicit RecorderState(TracePositionSource source) : position(std::move(source)) {}

    RunRecord record;
    TracePositionSource position;
    // The employee in progress: fetched, opened by beginEmployee(), closed
    // by keep or discard; spooled at the next fetch or the end of the walk.
    std::optional<EmployeeRecord> pending;
    bool current = false;
    bool opened = false;
    bool closed = false;
    bool written = false;
    std::string notCalculatedReason;  // the first such log line
    std::string errorLine;
    std::string updateLine;

    EmployeeRecord* employee() { return current && pending ? &*pending : nullptr; }

    TracePosition tracePosition() const {
        if (position) return position();
        return {record.traceLines, 0};
    }

    // The employee in progress goes to the spool, counted.
    void finish() {
        if (!pending) return;
        EmployeeRecord& e = *pending;
        if (position) e.traceTo = position().bytes;
        RunCounts& c = record.counts;
        ++c.selected;
        if (e.outcome == EmployeeOutcome::Listed || e.outcome == EmployeeOutcome::Updated)
            ++c.listed;
        if (e.outcome == EmployeeOutcome::Updated) {
            ++c.updated;
            if (e.procedureBefore != e.procedureAfter || e.percentageBefore != e.percentageAfter)
                ++c.changed;
        }
        if (e.outcome == EmployeeOutcome::NotCalculated) ++c.notCalculated;
        if (e.outcome == EmployeeOutcome::PassedOver) ++c.passedOver;
        record.employees.add(e);
        pending.reset();
    }

    void walkEnded() {
        finish();
        if (!record.traceLinesAtWalkEnd) record.traceLinesAtWalkEnd = tracePosition().lines;
    }

    void fetched(const EmpRecord& e) {
        finish();
        EmployeeRecord r;
        r.code = std::string(e.EMPLEADO.trimmed());
        r.surnames = std::string(e.APELLIDOS.trimmed());
        r.names = std::string(e.NOMBRES.trimmed());
        r.procedureBefore = std::string(e.Procedimto.trimmed());
        r.percentageBefore = e.PORC_RET;
        r.procedureAfter = r.procedureBefore;
        r.percentageAfter = r.percentageBefore;
        const TracePosition at = tracePosition();
        r.traceLine = at.lines;
        if (position) r.traceFrom = at.bytes;
        pending = std::move(r);
        current = true;
        opened = closed = written = false;
        notCalculatedReason.clear();
        errorLine.clear();
        updateLine.clear();
    }

    // record: the trace record as written, trailing blanks and all; it is
    // trimmed only when it says something.
    void logged(std::string_view record) {
        EmployeeRecord* e = employee();
        if (e == nullptr || closed) return;
        const LogMeaning meaning = logMeaning(record);
        if (meaning == LogMeaning::Nothing) return;
        const std::string_view line = traceText(record);
        if (!opened) {
            if (meaning == LogMeaning::PassedOver) e->reason = std::string(line);
            return;
        }
        if (notCalculatedReason.empty() && meaning == LogMeaning::NotCalculated)
            notCalculatedReason = line;
        if (meaning == LogMeaning::ErrorAfterPolicy) errorLine = line;
        if (meaning == LogMeaning::ToUpdate) updateLine = line;
    }

    void listed(std::string_view line) {
        EmployeeRecord* e = employee();
        if (e == nullptr || !opened || closed) return;
        e->listingLine = std::string(line);
        takeColumns(*e, columnViews(e->listingLine.value()), false);
    }

    // A detail band of the printed report: the same columns as the listing
    // line (all but the divisor), which a run without its text file does
    // not write. They are kept joined as the listing joins them, so every
    // column the report printed reaches the history.
    void reported(const BandValues& detail) {
        EmployeeRecord* e = employee();
        if (e == nullptr || !opened || closed || e->listingLine) return;
        std::string line;
        for (const std::string& value : detail) {
            for (const char ch : value) line += ch == '|' || ch == '\r' || ch == '\n' ? ' ' : ch;
            line += '|';
        }
        takeColumns(*e, detail, true);
        e->listingLine = std::move(line);
    }

    // columns: the line's (views of it) or the detail band's texts.
    template <typename Columns>
    static void takeColumns(EmployeeRecord& e, const Columns& columns, bool fromDetail) {
        const auto amount = [&](ListedValue value) -> std::optional<double> {
            const auto at = listedColumn(value, fromDetail);
            if (!at || *at >= columns.size()) return std::nullopt;
            return amountOf(columns[*at]);
        };
        const auto procedure = listedColumn(ListedValue::ProcedureListed, fromDetail);
        if (procedure && *procedure < columns.size())
            e.procedureListed = std::string(rtrim(ltrim(columns[*procedure])));
        e.percentageListed = amount(ListedValue::PercentageListed);
        // The bases are listing fields of the policy; the host sees them only
        // as the columns of the line it writes or of the report's detail (a
        // line cut at its width may have lost them).
        e.monthlyBase = amount(ListedValue::MonthlyBase);
        e.baseUvt = amount(ListedValue::BaseUvt);
    }
};

class RecordingData final : public ForwardingDataLibrary {
public:
    RecordingData(DataLibrary& inner, RecorderState& state)
        : ForwardingDataLibrary(inner), state_(state) {}

    bool next(File file) override {
        const bool fetched = inner().next(file);
        if (file == File::EMP) {
            state_.current = false;
            if (fetched) state_.fetched(inner().emp());
            else state_.walkEnded();
        }
        return fetched;
    }
    void put(File file) override {
        inner().put(file);
        if (file != File::EMP) return;
        EmployeeRecord* e = state_.employee();
        if (e == nullptr) return;
        if (inner().errorCode() != 0) {
            e->reason = "no se pudo actualizar EMP: " + inner().errorText() + " " +
                        inner().dataSourceMessage();
            return;
        }
        state_.written = true;
        e->procedureAfter = std::string(inner().emp().Procedimto.trimmed());
        e->percentageAfter = inner().emp().PORC_RET;
    }
    void append(File file) override {
        inner().append(file);
        if (file != File::RRU || inner().errorCode() != 0) return;
        // Only the lines of an employee in progress say anything.
        if (state_.position && (state_.employee() == nullptr || state_.closed)) return;
        const std::string_view record = inner().rru().str();
        // Without the trace's writer, the lines are counted here: a record
        // that holds a line feed (a filter typed on two lines) takes more
        // than one line of the file.
        if (!state_.position) {
            const std::string_view line = inner().rru().trimmed();
            state_.record.traceLines +=
                1 + static_cast<long>(std::count(line.begin(), line.end(), '\n'));
        }
        state_.logged(record);
    }

    void beginEmployee() override {
        inner().beginEmployee();
        if (state_.current) state_.opened = true;
    }
    void keepEmployee() override {
        inner().keepEmployee();
        EmployeeRecord* e = state_.employee();
        if (e == nullptr || !state_.opened || state_.closed) return;
        state_.closed = true;
        e->outcome = state_.written ? EmployeeOutcome::Updated : EmployeeOutcome::Listed;
        if (e->outcome == EmployeeOutcome::Listed && e->reason.empty()) {
            e->reason = !state_.updateLine.empty()
                            ? state_.updateLine
                            : "no se actualiz\xF3: RetSinActEMP S o V para el empleado "
                              "(par\xE1metro o regla "
                              "del procedimiento 1)";  // Windows-1252, as the records
        }
    }
    void discardEmployee() override {
        inner().discardEmployee();
        EmployeeRecord* e = state_.employee();
        if (e == nullptr || !state_.opened || state_.closed) return;
        state_.closed = true;
        // Whatever was written for the employee is undone.
        e->outcome = EmployeeOutcome::NotCalculated;
        e->procedureAfter = e->procedureBefore;
        e->percentageAfter = e->percentageBefore;
        e->listingLine.reset();
        e->reason =
            !state_.notCalculatedReason.empty() ? state_.notCalculatedReason : state_.errorLine;
    }

private:
    RecorderState& state_;
};

class RecordingReport final : public ReportEngine {
public:
    RecordingReport(Runtime& inner, RecorderState& state) : inner_(inner), state_(state) {}

    std::string open(const ReportDefinition& definition) override {
        return engine().open(definition);
    }
    void setFont(const ReportFont& font) override { engine().setFont(font); }
    void setLandscape(std::int32_t height) override { engine().setLandscape(height); }
    void directToPreview() override { engine().directToPreview(); }
    void printDetail(const BandValues& detail, const PageHeaderValues& pageHeader) override {
        engine().printDetail(detail, pageHeader);
        state_.reported(detail);
    }
    void endPage(const PageHeaderValues& pageHeader) override { engine().endPage(pageHeader); }
    const std::vector<std::string>& pageList() const override { return inner_.report().pageList(); }
    bool preview() override { return engine().preview(); }
    std::string print() override { return engine().print(); }
    void close() override { engine().close(); }

private:
    ReportEngine& engine() { return inner_.report(); }
    Runtime& inner_;
    RecorderState& state_;
};

class RecordingRuntime final : public ForwardingRuntime {
public:
    RecordingRuntime(Runtime& inner, RecorderState& state)
        : ForwardingRuntime(inner), state_(state), report_(inner, state) {}

    std::string textMakeNew(std::string_view name) override {
        // The page-image index shares the text file; it is not the listing.
        const std::string_view n = rtrim(name);
        index_ = n.size() >= 4 && sameTextNoCase(n.substr(n.size() - 4), ".wsy");
        if (!index_) {
            state_.record.listingFile = std::string(n);
            state_.record.listingLines = 0;
        }
        return inner().textMakeNew(name);
    }
    std::string textAppend(std::string_view line) override {
        std::string error = inner().textAppend(line);
        if (!error.empty() || index_) return error;
        ++state_.record.listingLines;
        state_.listed(rtrim(line));
        return error;
    }
    ReportEngine& report() override { return report_; }

private:
    RecorderState& state_;
    RecordingReport report_;
    bool index_ = false;  // the text file open is the page-image index
};

}  // namespace

// ---- the recorder -------------------------------------------------------------

struct RunRecorder::Impl {
    Impl(DataLibrary& d, Runtime& r, TracePositionSource p)
        : state(std::move(p)), data(d, state), runtime(r, state) {}
    RecorderState state;
    RecordingData data;
    RecordingRuntime runtime;
};

RunRecorder::RunRecorder(DataLibrary& data, Runtime& runtime, TracePositionSource position)
    : impl_(std::make_unique<Impl>(data, runtime, std::move(position))) {}

RunRecorder::~RunRecorder() = default;

DataLibrary& RunRecorder::data() { return impl_->data; }
Runtime& RunRecorder::runtime() { return impl_->runtime; }
const RunRecord& RunRecorder::record() {
    RecorderState& s = impl_->state;
    s.finish();
    s.current = false;
    if (s.position) s.record.traceLines = s.position().lines;
    return s.record;
}

}  // namespace kolt3::host
