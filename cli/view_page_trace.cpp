#include "cli/view_page_trace.h"

#include <fstream>
#include <vector>

#include "cli/run_trace.h"

namespace kolt3::cli {

namespace {

constexpr std::size_t kPiece = 1 << 20;

// Calls piece with the bytes [start, end) of the file, a piece at a time;
// false when the file is shorter or cannot be read.
bool readPieces(const std::string& path, std::int64_t start, std::int64_t end,
                const std::function<void(std::string_view)>& piece) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(start);
    std::vector<char> buffer(kPiece);
    for (std::int64_t left = end - start; left > 0;) {
        const auto n = static_cast<std::streamsize>(std::min<std::int64_t>(left, kPiece));
        if (!in.read(buffer.data(), n)) return false;
        piece(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        left -= n;
    }
    return true;
}

}  // namespace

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
    if (*start < 0 || *end < *start || *size < *end) return missing(changed);
    if (!spanHasDigest(path, *start, *end, digest)) return missing(changed);
    PageTrace trace;
    trace.path_ = path;
    trace.start_ = *start;
    trace.end_ = *end;
    return trace;
}

bool PageTrace::forEachLine(const std::function<void(std::string_view)>& line) const {
    if (!available()) return true;
    std::string partial;  // a line cut by the end of a piece
    const bool read = readPieces(path_, start_, end_, [&](std::string_view piece) {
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
    if (!partial.empty()) line(partial);
    return read;
}

}  // namespace kolt3::cli
