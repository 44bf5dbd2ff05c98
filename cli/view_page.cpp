/*
 * Turns a run into one HTML page by filling a template with the run's data as JSON for the script
 * and with each employee's detail in compressed base64 blocks, followed by an index of where each
 * part lies. The rows are pulled through the page's two callbacks a block at a time and walked
 * four times, so the callbacks must give the same rows, in the same ascending order of seq, on
 * each walk. Output gathers in a buffer and goes on to the caller's writer in large pieces. Texts
 * enter the JSON through one escaping function, which also replaces invalid UTF-8.
 */
#include "cli/view_page.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "base/decimal.h"
#include "base/text.h"
#include "cli/history_common.h"
#include "cli/view_page_assets.h"
#include "host/history/run_recorder.h"
#include "host/listing_columns.h"

namespace kolt3::cli {

namespace {

using host::EmployeeRow;
using host::RowOutcome;

// The listing's columns, in the order of its text file; the script shows
// and sorts each by its page kind.
const auto& kColumns = host::kListingColumns;
constexpr std::size_t kListingColumns = std::tuple_size_v<std::decay_t<decltype(kColumns)>>;

// A listed value's cell in a row.
std::size_t cellOf(host::ListedValue value) { return host::lineIndex(value).value(); }

// An outcome's position here is the number that stands for it in the page's rows. runData writes
// the outcomes' words and texts in this same order, so 3 means Updated in both places.
constexpr RowOutcome kOutcomes[] = {RowOutcome::PassedOver, RowOutcome::NotCalculated,
                                    RowOutcome::Listed,     RowOutcome::Updated,
                                    RowOutcome::Restored,   RowOutcome::LeftAlone};

// An outcome absent from the array would give 6, one past the last entry, so a new outcome has to
// be added there too.
int outcomeIndex(RowOutcome outcome) {
    return static_cast<int>(std::find(std::begin(kOutcomes), std::end(kOutcomes), outcome) -
                            std::begin(kOutcomes));
}

bool isListed(const EmployeeRow& r) {
    return r.outcome == RowOutcome::Listed || r.outcome == RowOutcome::Updated;
}

// A number as the listing rounds it (half away from zero, two decimals),
// as JSON without the zeros that say nothing ("1.5", "90").
std::string number(double value) {
    std::string text = roundedDecimal(value, 2);
    // Zeros are cut only after a decimal point, or "90" would become "9". With one, "1.50" becomes
    // "1.5", and "90.00" loses its zeros and then the point. A small negative value that rounds to
    // "-0.00" ends as "-0" and is given as "0".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}
std::string number(const std::optional<double>& value) { return value ? number(*value) : "null"; }

// Writes to the page's writer a megabyte at a time.
class Out {
public:
    // Keeps a reference to the writer, not a copy, so the function must outlive this object. The
    // extra 4096 bytes let a short piece overrun the flush mark without a new allocation.
    explicit Out(const std::function<void(std::string_view)>& write) : write_(write) {
        text_.reserve(kFlush + 4096);
    }
    ~Out() { flush(); }
    Out& operator<<(std::string_view text) {
        text_ += text;
        if (text_.size() >= kFlush) flush();
        return *this;
    }
    Out& operator<<(char ch) {
        text_ += ch;
        return *this;
    }
    // Callers cast their int and long values to long long, because without the cast the call would
    // be ambiguous between this overload and the one for char.
    Out& operator<<(long long n) { return *this << std::string_view(std::to_string(n)); }
    void flush() {
        // The writer gets a view of the buffer that is cleared right after, so it must use or copy
        // the bytes during the call.
        if (!text_.empty()) write_(text_);
        text_.clear();
    }

private:
    static constexpr std::size_t kFlush = 1 << 20;
    const std::function<void(std::string_view)>& write_;
    std::string text_;
};

// ---- the listing -------------------------------------------------------------

// The listing's cells of a listed employee as JSON values: texts, and
// numbers (null when blank).
std::vector<std::string> listingCells(const EmployeeRow& r) {
    const std::vector<std::string> columns =
        r.listingLine ? host::listingColumns(*r.listingLine) : std::vector<std::string>{};
    // Cells start as null, so an amount the listing leaves blank, or a column it lacks, needs no
    // case of its own.
    std::vector<std::string> cells(kListingColumns, "null");
    for (std::size_t i = 0; i < kListingColumns; ++i) {
        const char kind = kColumns[i].pageKind;
        // Code and name come from the record even when there is a listing line, so these two cells
        // are filled either way.
        if (i == 0) {
            cells[i] = jsonText(r.code);
        } else if (i == 1) {
            cells[i] = jsonText(r.name);
        } else if (kind == 't' || kind == 'f') {
            cells[i] = jsonText(i < columns.size() ? rtrim(ltrim(columns[i])) : "");
        } else if (const auto value = host::listingAmount(columns, i)) {
            cells[i] = number(*value);
        }
    }
    if (!r.listingLine) {
        // Without a text file the record gives the procedures and
        // percentages, and the report's detail the listed percentage and
        // the bases; without either, the new percentage only when it was
        // written back.
        cells[cellOf(host::ListedValue::ProcedureBefore)] = jsonText(r.procedureBefore);
        cells[cellOf(host::ListedValue::ProcedureListed)] =
            jsonText(r.procedureListed.value_or(r.procedureAfter));
        cells[cellOf(host::ListedValue::PercentageBefore)] = number(r.percentageBefore);
        if (r.percentageListed) {
            cells[cellOf(host::ListedValue::PercentageListed)] = number(*r.percentageListed);
        } else if (r.outcome == RowOutcome::Updated) {
            cells[cellOf(host::ListedValue::PercentageListed)] = number(r.percentageAfter);
        }
        cells[cellOf(host::ListedValue::MonthlyBase)] = number(r.monthlyBase);
        cells[cellOf(host::ListedValue::BaseUvt)] = number(r.baseUvt);
    }
    return cells;
}

std::string exitText(int code) {
    switch (code) {
        case 0: return "0 (completada)";
        case 1: return "1 (detenida en su validación: fechas o valor UVT)";
        case 4: return "4 (completada; una salida no se pudo escribir)";
        default: return std::to_string(code);
    }
}

// ---- the chart ---------------------------------------------------------------

// The new percentage of a listed employee: the listing's when it has one.
double newPercentage(const EmployeeRow& r) {
    return r.percentageListed.value_or(r.percentageAfter);
}

// Both percentages are compared as whole hundredths, so a difference the page would not show is no
// change: 10.001 and 10.004 both become 1000 and give 0.
int direction(const EmployeeRow& r) {
    const double before = std::round(r.percentageBefore * 100.0);
    const double after = std::round(newPercentage(r) * 100.0);
    return after > before ? 1 : (after < before ? -1 : 0);
}

// Rounds the largest percentage up to an even end for the axis: 0.4 gives 1, 7.2 gives 8, and 23
// gives 5 times 5, or 25. The floor of 1 keeps the axis from having no length when the percentages
// are all zero.
double axisTop(double max) {
    if (max <= 1.0) return 1.0;
    if (max <= 10.0) return std::ceil(max);
    return std::ceil(max / 5.0) * 5.0;
}

// Previous against new percentage of every listed employee: one point for
// the employees of the same two percentages (to the hundredth), with how
// many they are and the first of them.
class Chart {
public:
    void add(const EmployeeRow& r) {
        if (!isListed(r)) return;
        max_ = std::max({max_, r.percentageBefore, newPercentage(r)});
        const int d = direction(r);
        (d > 0 ? up_ : d < 0 ? down_ : same_) += 1;
        // Whole hundredths make the key, as equal doubles cannot be relied on: 3.501 and 3.499
        // both become 350 and share a point.
        const auto key = std::make_pair(std::llround(r.percentageBefore * 100.0),
                                        std::llround(newPercentage(r) * 100.0));
        // try_emplace leaves an existing point as it is, so the percentages and seq stay those of
        // the first employee added. A new point starts at a count of 0 because the line below
        // counts new and old alike.
        auto [at, added] =
            points_.try_emplace(key, Point{r.percentageBefore, newPercentage(r), 0, r.seq, d});
        at->second.count += 1;
    }
    void write(Out& out) const {
        out << "{\"tope\":" << number(axisTop(max_)) << ",\"suben\":" << static_cast<long long>(up_)
            << ",\"bajan\":" << static_cast<long long>(down_)
            << ",\"iguales\":" << static_cast<long long>(same_) << ",\"puntos\":[";
        bool first = true;
        for (const auto& [key, p] : points_) {
            // A point is written as previous percentage, new percentage, count, seq of its first
            // employee and direction. The map puts the points in order of previous and then new
            // percentage.
            out << (first ? "[" : ",[") << number(p.before) << ',' << number(p.after) << ','
                << static_cast<long long>(p.count) << ',' << static_cast<long long>(p.seq) << ','
                << static_cast<long long>(p.direction) << ']';
            first = false;
        }
        out << "]}";
    }

private:
    // The direction can be kept once per point: it is worked out from the same rounded hundredths
    // as the key, so employees who share a point share it too.
    struct Point {
        double before, after;
        long count;
        long seq;
        int direction;
    };
    std::map<std::pair<long long, long long>, Point> points_;
    double max_ = 0.0;
    long up_ = 0, down_ = 0, same_ = 0;
};

// ---- the run's rows, a block at a time ---------------------------------------

constexpr long kBeforeFirst = std::numeric_limits<long>::min();

// Pages by the last seq seen: rows 1 to 7 in blocks of three are asked for after the lowest long,
// then after 3, 6 and 7, and the empty block ends the walk. rowsAfter must return only rows with a
// seq above the one given, in ascending order, or the walk would repeat itself.
void forEachRow(const RunPage& page, const std::function<void(const EmployeeRow&)>& each) {
    for (long after = kBeforeFirst;;) {
        const std::vector<EmployeeRow> block = page.rowsAfter(after);
        if (block.empty()) return;
        for (const EmployeeRow& r : block) each(r);
        after = block.back().seq;
    }
}

// Walks the run's rows one at a time, holding one block and its employees'
// series.
class RowCursor {
public:
    explicit RowCursor(const RunPage& page) : page_(page) { load(kBeforeFirst); }
    // Valid only while rows are left; the reference dies when advance loads the next block.
    const EmployeeRow& row() const { return block_[at_]; }
    const EmployeeSeries& series() const { return series_; }
    void advance() {
        // Stepping past the last row loads an empty block, after which row must not be called. The
        // caller keeps count of the rows itself.
        if (++at_ == block_.size()) load(block_.back().seq);
    }

private:
    void load(long after) {
        block_ = page_.rowsAfter(after);
        at_ = 0;
        // An empty block is not passed to seriesOf, which may look at the block's first and last
        // rows.
        series_ = block_.empty() ? EmployeeSeries{} : page_.seriesOf(block_);
    }
    const RunPage& page_;
    std::vector<EmployeeRow> block_;
    std::size_t at_ = 0;
    EmployeeSeries series_;
};

// ---- the data the script builds the page from --------------------------------

void runData(Out& out, const RunPage& page, const PageTrace& trace) {
    const host::RunSummary& run = page.run;
    const host::RunSettings& s = run.settings;
    const bool undo = run.kind == host::RunKind::Undo;
    // Puts a comma before each field, so it can only follow a first key already written. The name
    // goes out unescaped and has to be a plain literal.
    const auto field = [&out](const char* name, const std::string& value) {
        out << ",\"" << name << "\":" << jsonText(value);
    };
    out << "{\"numero\":" << static_cast<long long>(run.id)
        << ",\"reversion\":" << (undo ? "true" : "false");
    field("tipo",
          undo ? "reversión de la corrida " + std::to_string(run.undoes.value_or(0)) : "corrida");
    field("inicio", s.started);
    field("fin", s.ended);
    field("usuario", s.user);
    field("concepto", s.conceptCode);
    field("desde", s.from);
    field("hasta", s.to);
    field("ano", s.year);
    field("modo", s.mode);
    field("destino", s.destination);
    field("filtro", s.filter);
    field("empresa", s.company);
    field("version", s.version);
    field("salida", exitText(s.exitCode));
    field("archivoListado", s.listingFile);
    field("archivoTraza", s.traceFile);
    field("generado", page.generated);
    field("programa", std::string("kolt3 ") + KOLT3_VERSION);
    field("trazaNoDisponible", trace.available() ? "" : trace.why());
    out << ",\"cifras\":{";
    const std::pair<const char*, long> counts[] = {
        {"seleccionados", run.selected},     {"listados", run.listed},
        {"actualizados", run.updated},       {"cambiados", run.changed},
        {"noCalculados", run.notCalculated}, {"pasados", run.passedOver},
        {"sinRestaurar", run.leftAlone},
    };
    // The first entry is recognised by comparing pointers, which holds because name is the very
    // pointer stored in the array.
    for (const auto& [name, n] : counts)
        out << (name == counts[0].first ? "\"" : ",\"") << name
            << "\":" << static_cast<long long>(n);
    out << "},\"resultados\":[";
    for (const RowOutcome o : kOutcomes) {
        out << (o == kOutcomes[0] ? "[" : ",[") << jsonText(host::outcomeWord(o)) << ','
            << jsonText(outcomeText(o)) << ']';
    }
    out << "],\"columnas\":[";
    // The loop takes the columns by reference because the first one is recognised by its address;
    // a copy would never match.
    for (const host::ListingColumn& c : kColumns) {
        out << (&c == kColumns.data() ? "[" : ",[") << jsonText(c.pageHeading) << ",\""
            << c.pageKind << "\"]";
    }
    out << ']';

    bool listedWithoutText = false;
    Chart chart;
    out << ",\"filas\":[";
    bool first = true;
    // The chart is fed during this walk and written at the end, which spares a walk of its own. It
    // sees each row before the filter and applies the same isListed test itself.
    forEachRow(page, [&](const EmployeeRow& r) {
        chart.add(r);
        if (!isListed(r)) return;
        // The first listed employee alone decides the flag: if it has no listing line, the page is
        // marked as having no listing text.
        if (first && !r.listingLine) listedWithoutText = true;
        out << (first ? "\n[" : ",\n[") << static_cast<long long>(r.seq) << ','
            << static_cast<long long>(outcomeIndex(r.outcome));
        for (const std::string& cell : listingCells(r)) out << ',' << cell;
        out << ']';
        first = false;
    });
    out << "],\"sinTexto\":" << (listedWithoutText ? "true" : "false");

    out << ",\"otros\":[";
    first = true;
    // A second walk is needed because the rows of one JSON array must be written together.
    // Whatever is not Listed or Updated lands here, so an undo's restored and left alone employees
    // do too.
    forEachRow(page, [&](const EmployeeRow& r) {
        if (isListed(r)) return;
        std::string reason = r.reason;
        // A passed over employee with no reason recorded gets a general one, so that the page does
        // not show a blank.
        if (reason.empty() && r.outcome == RowOutcome::PassedOver) {
            reason =
                "sin línea en la traza (fecha de ingreso en o después del fin del periodo, nómina "
                "liquidada aparte o menos días que el mínimo)";
        }
        out << (first ? "\n[" : ",\n[") << static_cast<long long>(r.seq) << ',' << jsonText(r.code)
            << ',' << jsonText(r.name) << ',' << static_cast<long long>(outcomeIndex(r.outcome))
            << ',' << jsonText(r.procedureBefore) << ',' << jsonText(r.procedureAfter) << ','
            << number(r.percentageBefore) << ',' << number(r.percentageAfter) << ','
            << jsonText(reason) << ']';
        first = false;
    });
    out << "]";
    if (!undo) {
        out << ",\"grafico\":";
        chart.write(out);
    }
    out << "}";
}

// ---- each employee's detail, in compressed blocks ---------------------------

std::string base64(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for every three bytes begun: 4 bytes give 6 / 3 * 4, or 8 characters.
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        // Three bytes form one 24-bit number, cut into four groups of 6 bits. Missing bytes count
        // as zero and their characters become '=': the single byte 0x4d gives groups 19 and 16, so
        // "TQ==".
        const unsigned n = (unsigned{bytes[i]} << 16) |
                           (i + 1 < size ? unsigned{bytes[i + 1]} << 8 : 0u) |
                           (i + 2 < size ? unsigned{bytes[i + 2]} : 0u);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < size ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < size ? kDigits[n & 63] : '=';
    }
    return out;
}

// The bytes as raw deflate (what the browser's DecompressionStream
// "deflate-raw" reads).
std::string deflateRaw(const std::string& bytes) {
    z_stream z{};
    // The minus sign of -15 is what leaves out zlib's header and checksum; 15 is the window of 32
    // KiB.
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib");
    // deflateBound gives the worst case, so a single deflate call with Z_FINISH has room for
    // everything, and any result but Z_STREAM_END is a failure.
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Ends the stream before the result is checked, so its memory is freed on failure as well.
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("zlib");
    return out;
}

// Each employee's detail (its listing line, its reason and history as
// JSON, its trace lines), one after another in blocks of about 256 KiB,
// each written compressed as soon as it is full; the index says where
// each employee's three parts lie.
class DetailBlocks {
public:
    explicit DetailBlocks(Out& out) : out_(out) {}

    // Calls go begin, then line for each trace line, then end, one employee at a time. The offset
    // is taken in the uncompressed text of the current block, so a reader has to inflate the block
    // before cutting out the parts.
    void begin(long seq, const std::optional<std::string>& listing, const std::string& json) {
        entry_ = {seq, blocks_, static_cast<long long>(raw_.size()), -1, 0, 0};
        if (listing) {
            raw_ += *listing;
            entry_[3] = static_cast<long long>(listing->size());
        }
        raw_ += json;
        entry_[4] = static_cast<long long>(json.size());
    }
    void line(std::string_view text) {
        raw_ += text;
        raw_ += '\n';
        // The 1 is for the line break just added, so the size covers the bytes really stored.
        entry_[5] += static_cast<long long>(text.size() + 1);
    }
    // Ends the employee begun (noTrace when the trace is not there) and
    // gives its entry of the index: seq, block, offset, and the sizes of
    // its listing line (-1: none), its JSON and its trace (-1: none).
    std::string end(bool noTrace) {
        // Tells a missing trace (-1) from an employee who has no lines in it (0).
        if (noTrace) entry_[5] = -1;
        // Seq 12 in block 0 at offset 1000, with a listing line of 80 bytes, JSON of 30 and two
        // trace lines of 9 characters, gives "12,0,1000,80,30,20": the JSON lies at 1080 and the
        // trace at 1110.
        std::string entry;
        for (const long long v : entry_) entry += (entry.empty() ? "" : ",") + std::to_string(v);
        // Checked only between employees, so one employee's parts are never split over two blocks;
        // a long trace makes its block larger instead.
        if (raw_.size() >= kBlock) flushBlock();
        return entry;
    }
    void flushBlock() {
        if (raw_.empty()) return;
        const std::string packed = deflateRaw(raw_);
        // The number in the id is the one begin put in the entries. Base64 has no '<', so the data
        // cannot end the script element early.
        out_ << "<script type=\"application/octet-stream\" id=\"b-"
             << static_cast<long long>(blocks_) << "\">"
             << base64(reinterpret_cast<const unsigned char*>(packed.data()), packed.size())
             << "</script>\n";
        raw_.clear();
        ++blocks_;
    }

private:
    static constexpr std::size_t kBlock = 256 * 1024;
    Out& out_;
    std::string raw_;
    long long blocks_ = 0;
    std::array<long long, 6> entry_{};
};

std::string detailJson(const EmployeeSeries& series, const EmployeeRow& r) {
    std::string json = "[" + jsonText(r.reason) + ",[";
    // An employee with no series gets an empty list, so the JSON keeps its shape: the reason, then
    // the history.
    if (const auto found = series.find(r.code); found != series.end()) {
        bool first = true;
        for (const EmployeeRow& s : found->second) {
            json += (first ? "[" : ",[") + std::to_string(s.runId) + "," +
                    jsonText(kindText(s.runKind)) + "," + jsonText(s.runStarted) + "," +
                    jsonText(outcomeText(s.outcome)) + "," + jsonText(s.procedureBefore) + "," +
                    jsonText(s.procedureAfter) + "," + number(s.percentageBefore) + "," +
                    number(s.percentageAfter) + "," + number(s.percentageListed) + "]";
            first = false;
        }
    }
    return json + "]]";
}

// Each employee's lines of the trace: from its first line to the next
// employee's first line (the last one to the end of the walk). The lines
// outside every employee's are the run's own.
struct Span {
    // Line numbers count from 0, and the line at to is not included. Equal ends, as in the
    // default, mean no lines.
    std::int64_t from = 0;
    std::int64_t to = 0;
};

std::vector<Span> traceSpans(const RunPage& page) {
    std::vector<std::optional<std::int64_t>> firstLines;
    forEachRow(page, [&firstLines](const EmployeeRow& r) { firstLines.push_back(r.traceLine); });
    // With no recorded end of the walk, the last employee's span reaches to the end of the trace.
    const std::int64_t walkEnd = page.run.traceWalkEnd.value_or(INT64_MAX);
    const std::size_t n = firstLines.size();
    std::vector<Span> spans(n);
    // Each span ends where the next employee with a first line begins.
    std::int64_t end = walkEnd;
    for (std::size_t i = n; i-- > 0;) {
        spans[i].to = end;
        if (firstLines[i]) end = *firstLines[i];
    }
    std::int64_t previous = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!firstLines[i]) {
            spans[i] = {};
            continue;
        }
        // Spans never overlap: a line belongs to one employee at most.
        spans[i].from = std::max(*firstLines[i], previous);
        spans[i].to = std::max(spans[i].to, spans[i].from);
        previous = spans[i].to;
    }
    return spans;
}

// Merges two ordered sequences, the trace's lines and the employees' spans, in one reading of the
// trace. The spans are indexed by next and the rows come from a cursor, and finish moves both
// together, so spans[next] always belongs to the cursor's row.
void details(Out& out, const RunPage& page, const PageTrace& trace) {
    DetailBlocks blocks(out);
    const std::vector<Span> spans = traceSpans(page);
    const std::size_t n = spans.size();
    RowCursor rows(page);
    std::string index;
    // The run's own lines can turn up before, between or after the employees', so they are held in
    // memory until the last employee is written.
    std::string runLines;
    long long runLineCount = 0;
    std::size_t next = 0;  // the first employee not yet written
    bool begun = false;    // whether its detail is begun
    const auto begin = [&] {
        const EmployeeRow& r = rows.row();
        blocks.begin(r.seq, r.listingLine, detailJson(rows.series(), r));
        begun = true;
    };
    const auto finish = [&] {
        // An employee who got no trace line is begun only here, so it still has its listing line,
        // JSON and index entry.
        if (!begun) begin();
        index += (index.empty() ? "" : ",") + blocks.end(!trace.available());
        begun = false;
        ++next;
        rows.advance();
    };
    std::int64_t at = 0;
    const bool read = trace.forEachLine([&](std::string_view text) {
        while (next < n && spans[next].to <= std::max(at, spans[next].from)) finish();
        if (next < n && spans[next].from <= at) {
            if (!begun) begin();
            blocks.line(text);
        } else {
            runLines.append(text);
            runLines += '\n';
            ++runLineCount;
        }
        // Counts lines of both sorts, as the spans are positions in the whole trace. The loop
        // below finishes the employees left when the lines run out, which without any lines is all
        // of them.
        ++at;
    });
    while (next < n) finish();
    // Stays null unless the trace is available and its reading returned true.
    std::string runEntry = "null";
    if (trace.available() && read) {
        // The run's own lines, after every employee's.
        blocks.begin(0, std::nullopt, "");
        // Every line in runLines ends with a line break, so find always succeeds and the loop
        // stops exactly at the end of the text.
        for (std::size_t from = 0; from < runLines.size();) {
            const auto eol = runLines.find('\n', from);
            blocks.line(std::string_view(runLines).substr(from, eol - from));
            from = eol + 1;
        }
        runEntry = "[" + blocks.end(false) + "]";
    }
    // Writes the last, partly filled block; without it the entries of its employees would name a
    // block the page does not have.
    blocks.flushBlock();
    out << "<script type=\"application/json\" id=\"indice\">{\"empleados\":[" << index
        << "],\"corrida\":" << runEntry << ",\"lineasCorrida\":" << runLineCount << "}</script>\n";
}

// Writes the template, each @@NAME@@ by what fill writes for it.
void fillTemplate(Out& out, std::string_view text,
                  const std::function<void(std::string_view)>& fill) {
    // For "a@@X@@b" this writes "a", calls fill with "X" and then writes "b". Opening marks must
    // each have a closing one. What fill writes is not searched, so "@@" inside the data is left
    // alone.
    for (std::size_t from = 0;;) {
        const auto mark = text.find("@@", from);
        if (mark == std::string_view::npos) {
            out << text.substr(from);
            return;
        }
        const auto close = text.find("@@", mark + 2);
        out << text.substr(from, mark - from);
        fill(text.substr(mark + 2, close - mark - 2));
        from = close + 2;
    }
}

}  // namespace

void holdRows(RunPage& page, std::vector<EmployeeRow> rows, EmployeeSeries series) {
    // Small blocks, so that every page made from rows in memory crosses
    // from one block to the next.
    constexpr std::size_t kHeldBlock = 3;
    // Held through shared pointers, so copies of the page and its callbacks share one set of rows.
    // The rows must already be in ascending order of seq, as the search below is binary.
    const auto held = std::make_shared<const std::vector<EmployeeRow>>(std::move(rows));
    const auto heldSeries = std::make_shared<const EmployeeSeries>(std::move(series));
    page.rowsAfter = [held](long after) {
        const auto from =
            std::upper_bound(held->begin(), held->end(), after,
                             [](long seq, const EmployeeRow& r) { return seq < r.seq; });
        // With rows 1 to 7 held, asking after 3 gives 4, 5 and 6, asking after 6 gives only 7, and
        // asking after 7 gives the empty block that ends a walk.
        const auto to = from + std::min<std::ptrdiff_t>(held->end() - from, kHeldBlock);
        return std::vector<EmployeeRow>(from, to);
    };
    page.seriesOf = [heldSeries](const std::vector<EmployeeRow>& block) {
        EmployeeSeries series;
        for (const EmployeeRow& r : block)
            if (const auto found = heldSeries->find(r.code); found != heldSeries->end())
                series.insert(*found);
        return series;
    };
}

// Each character is looked at once, so the '&' of an entity just written is not escaped again.
// Quotes are covered too, so the result also fits inside an attribute.
std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += ch;
        }
    }
    return out;
}

std::string jsonText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                // Escaped although JSON does not ask for it: the text sits inside a script
                // element, where a name containing "</script>" would otherwise end the element.
                case '<': out += "\\u003c"; break;
                case '>': out += "\\u003e"; break;
                case '&': out += "\\u0026"; break;
                default:
                    if (c < 0x20 || c == 0x7f) {
                        static constexpr char kHex[] = "0123456789abcdef";
                        out += "\\u00";
                        out += kHex[c >> 4];
                        out += kHex[c & 15];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        // A UTF-8 sequence: its length, the smallest code point it may
        // stand for, and its continuation bytes.
        std::size_t length = 0;
        std::uint32_t point = 0, least = 0;
        // Lead bytes 0xc0 and 0xc1 could only start overlong forms, and those above 0xf4 only
        // points past 0x10ffff, so they match no case and the length stays 0, which means invalid.
        if (c >= 0xc2 && c <= 0xdf) length = 2, point = c & 0x1f, least = 0x80;
        else if (c >= 0xe0 && c <= 0xef) length = 3, point = c & 0x0f, least = 0x800;
        else if (c >= 0xf0 && c <= 0xf4) length = 4, point = c & 0x07, least = 0x10000;
        bool valid = length > 0 && i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) {
            if ((b[i + k] & 0xc0) != 0x80) valid = false;
            // Each continuation byte adds 6 bits: for 0xc3 0xb1 the point goes from 3 to 3 * 64 +
            // 49, or 0xf1.
            point = (point << 6) | (b[i + k] & 0x3f);
        }
        // Rejects a point written with more bytes than it needs, such as 0xe0 0x80 0x80, and the
        // surrogates 0xd800 to 0xdfff, which UTF-8 may not hold.
        valid = valid && point >= least && point <= 0x10ffff && (point < 0xd800 || point > 0xdfff);
        if (!valid) {
            // Replaces one byte and looks at the next afresh, so a broken sequence does not
            // swallow what follows: 0xc3 and then 'A' gives the replacement character and the 'A'.
            out += "\\ufffd";
            ++i;
            continue;
        }
        // These two line separators are allowed in JSON but ended a line inside older JavaScript
        // string literals, so they are written as escapes.
        if (point == 0x2028 || point == 0x2029) {
            out += point == 0x2028 ? "\\u2028" : "\\u2029";
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    out += '"';
    return out;
}

void writeRunPage(const RunPage& page, const PageTrace& trace,
                  const std::function<void(std::string_view)>& write) {
    Out out(write);
    const bool undo = page.run.kind == host::RunKind::Undo;
    const std::string title =
        std::string(undo ? "Reversión " : "Corrida ") + std::to_string(page.run.id);
    // The template alone sets the order in which the parts are written. A name unknown here
    // throws, so a mismatch between template and code cannot pass as a page with a gap.
    fillTemplate(out, page_assets::kTemplate, [&](std::string_view name) {
        if (name == "TITULO") out << escapeHtml(title);
        else if (name == "ESTILO") out << page_assets::kStyle;
        else if (name == "PROGRAMA") out << page_assets::kScript;
        else if (name == "DATOS") runData(out, page, trace);
        else if (name == "DETALLES") details(out, page, trace);
        else
            throw std::logic_error("the run page's template names an unknown part: " +
                                   std::string(name));
    });
    // Flushed here so that an error from the writer reaches the caller as an exception; the
    // destructor, which cannot let one out, then has nothing left to write.
    out.flush();
}

}  // namespace kolt3::cli
