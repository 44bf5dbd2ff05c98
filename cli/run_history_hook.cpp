/*
 * Gathers what the history keeps of one run and hands it to the store. Construction notes the
 * start time and the trace file's size before the run adds to it; record() later reads the host's
 * globals, measures the trace again and stores these settings together with what the recorder
 * collected. The two sizes bound the run's part of the trace, so the order of these calls decides
 * which bytes count as the run's.
 */
#include "cli/run_history_hook.h"

#include <ctime>
#include <filesystem>

#include "base/dates.h"
#include "base/encoding.h"
#include "base/text.h"
#include "cli/run_trace.h"
#include "context/web_mode.h"
#include "host/host.h"

namespace kolt3::cli {

namespace {

// A packed date whose day number is zero or negative is stored as empty text.
std::string isoDate(PackedDate date) {
    const std::int32_t day = packedToDay(date);
    return day > 0 ? dayToIso(day) : std::string();
}

std::string utf8(std::string_view cp1252) { return cp1252ToUtf8(rtrim(cp1252)); }

// The history is read from other folders than the run's: files are kept by
// their absolute names.
std::string absolute(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    // A path that cannot be made absolute is kept as given, so the run is still recorded. Under
    // /data, "logs/../a.txt" becomes "/data/a.txt"; symbolic links are not followed.
    return ec ? path : full.lexically_normal().string();
}

}  // namespace

std::string localTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Members are initialised in the order of their declaration, so tracePath_ must stay declared
// before traceStart_: the size is read through the member, the parameter having been moved from by
// then.
RunHistoryHook::RunHistoryHook(host::DatabaseHost& db, host::RunHistoryStore& store,
                               host::Runtime& runtime, std::string tracePath,
                               host::TracePositionSource tracePosition)
    : db_(db), store_(store), recorder_(db, runtime, std::move(tracePosition)),
      tracePath_(std::move(tracePath)), traceStart_(fileSize(tracePath_)),
      started_(localTimestamp()) {}

std::int64_t RunHistoryHook::record(int exitCode) {
    const host::Globals& g = db_.globals();
    const host::RunRecord& run = recorder_.record();
    host::RunSettings s;
    s.started = started_;
    s.ended = localTimestamp();
    s.user = utf8(g.GLO_USUARIO);
    s.conceptCode = utf8(db_.cpt().Concepto);
    s.from = isoDate(g.GLO_F_I);
    s.to = isoDate(g.GLO_F_F);
    s.year = utf8(g.SYF_ANO.str());
    s.mode = isWebMode(g) ? "web" : "interactivo";
    s.destination = utf8(g.SYF_DESTINO.str());
    s.filter = utf8(g.GLO_FILTRADO);
    s.company = utf8(g.GLO_EMPRESA.str());
    s.version = utf8(g.SYF_CNFOPCION.str());
    s.exitCode = exitCode;
    s.listingFile = absolute(utf8(run.listingFile));
    s.traceFile = absolute(tracePath_);
    // When the file cannot be measured, the offsets and the digest are not set here, and the run
    // is recorded without them.
    if (const auto end = fileSize(tracePath_)) {
        // A trace file made by this run started empty.
        s.traceStart = traceStart_.value_or(0);
        s.traceEnd = end;
        std::optional<std::string> digest;
        if (writtenDigest_) digest = writtenDigest_(*s.traceStart, *end);
        if (!digest) digest = spanDigest(tracePath_, *s.traceStart, *end);
        // A span that cannot be read back leaves an empty digest beside its offsets.
        s.traceDigest = digest.value_or("");
    }
    // If the store throws, id_ keeps its earlier value, 0 on a first call.
    id_ = store_.recordRun(s, run);
    return id_;
}

}  // namespace kolt3::cli
