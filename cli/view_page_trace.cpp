/*
 * Ties a run's page to the exact bytes that run appended to its trace file, then hands them out as
 * lines. The span is checked once, when the object is made, and only its path and bounds are kept;
 * the bytes are read again on each pass over the lines. A span that fails a check becomes an
 * object holding just a reason.
 */
#include "cli/view_page_trace.h"

#include "cli/run_trace.h"

namespace kolt3::cli {

// The reason must not be empty: available() takes an empty why_ to mean the trace can be read.
PageTrace PageTrace::missing(std::string why) {
    PageTrace trace;
    trace.why_ = std::move(why);
    return trace;
}

PageTrace PageTrace::open(const std::string& path, std::optional<std::int64_t> start,
                          std::optional<std::int64_t> end, const std::string& digest) {
    if (path.empty() || !start || !end)
        return missing("la corrida no registró su archivo de traza");
    const auto size = fileSize(path);
    if (!size) return missing("el archivo de traza " + path + " ya no existe");
    const std::string changed =
        "el archivo de traza " + path + " cambió después de la corrida (rotado o reescrito)";
    // A file longer than the span passes: with span 100 to 250, size 300 goes on to the digest
    // check, while size 240 is reported as changed.
    if (*start < 0 || *end < *start || *size < *end) return missing(changed);
    if (!spanHasDigest(path, *start, *end, digest)) return missing(changed);
    PageTrace trace;
    trace.path_ = path;
    trace.start_ = *start;
    trace.end_ = *end;
    return trace;
}

// An unavailable trace gives no lines and still returns true, so false means only a failed read.
// Pieces "ab\ncd" and "ef\n" give "ab" and "cdef". The view passed to line lasts only for that
// call, since partial is cleared and reused.
bool PageTrace::forEachLine(const std::function<void(std::string_view)>& line) const {
    if (!available()) return true;
    std::string partial;  // a line cut by the end of a piece
    const bool read = readSpan(path_, start_, end_, [&](std::string_view piece) {
        for (std::size_t from = 0; from < piece.size();) {
            const auto eol = piece.find('\n', from);
            if (eol == std::string_view::npos) {
                partial.append(piece.substr(from));
                return;
            }
            if (partial.empty()) {
                line(piece.substr(from, eol - from));
            } else {
                partial.append(piece.substr(from, eol - from));
                line(partial);
                partial.clear();
            }
            from = eol + 1;
        }
    });
    // A last line without '\n' is still delivered. After a failed read this may be a cut line, so
    // the result matters even when lines arrived.
    if (!partial.empty()) line(partial);
    return read;
}

}  // namespace kolt3::cli
