/*
 * Carries each output of a run from its temporary name to its final one, through a list of entries
 * kept beside the PendingFiles that handles the files themselves. The temporary name handed out at
 * staging is the key by which later calls find the entry. A run ends by publishing or discarding,
 * and both empty the list. Publishing goes in a fixed order: plain files, then removal of earlier
 * page images, then print jobs.
 */
#include "host/console/staged_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "base/system_error.h"

namespace kolt3::console {

namespace {

// The text with every occurrence of from replaced by to.
std::string replacedIn(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself contains the
    // searched text is not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The page images of an earlier run on the same base that this run did not
// write: only names of the base's own page numbering (the base, three or
// more digits, ".wmf"), so that the index and the pages beside it agree.
void removeEarlierPages(const std::string& base, const std::vector<std::string>& written,
                        std::vector<std::string>& log) {
    const std::size_t slash = base.rfind('/');
    // A base of "/tmp/rep" gives the folder "/tmp" and the stem "rep"; without a slash the current
    // folder is searched.
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : base.substr(0, slash));
    const std::string stem = slash == std::string::npos ? base : base.substr(slash + 1);
    // With an empty stem, every image in the folder named only by digits would match, so nothing
    // is removed.
    if (stem.empty()) return;
    std::vector<std::string> earlier;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Three digits and the four characters of ".wmf" are the least that may follow the stem:
        // for "rep", "rep001.wmf" (10 characters) passes and "rep01.wmf" (9) does not.
        if (name.size() < stem.size() + 3 + 4 || name.compare(0, stem.size(), stem) != 0 ||
            !name.ends_with(".wmf")) {
            continue;
        }
        const std::string number = name.substr(stem.size(), name.size() - stem.size() - 4);
        if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // Built from the base, not taken from the iterator, which would give "./rep001.wmf" for a
        // base without a folder and never equal the written name "rep001.wmf".
        const std::string path = base + number + ".wmf";
        if (std::find(written.begin(), written.end(), path) != written.end()) continue;
        std::error_code type;
        if (!it->is_regular_file(type)) continue;
        // Paths are only collected here; deleting waits until the walk is over, so the folder does
        // not change while it is read, and sorting gives the log a stable order.
        earlier.push_back(path);
    }
    std::sort(earlier.begin(), earlier.end());
    for (const std::string& path : earlier) {
        if (::unlink(path.c_str()) == 0) {
            log.push_back(" Archivo " + path +
                          " borrado: imagen de página de una corrida anterior");
        } else {
            log.push_back(" Archivo " + path +
                          " de una corrida anterior no se pudo borrar: " + systemErrorText(errno));
        }
    }
}

}  // namespace

std::string StagedFiles::stage(OutputKind kind, const std::string& name, std::string& temporary,
                               bool printedWhenPublished) {
    std::string error = pending_.reserve(name, temporary);
    if (error.empty())
        staged_.push_back({temporary, {kind, name, 0}, printedWhenPublished, nullptr});
    return error;
}

void StagedFiles::drop(const std::string& temporary) {
    pending_.drop(temporary);
    std::erase_if(staged_, [&](const Staged& s) { return s.temporary == temporary; });
}

void StagedFiles::setPrintJob(const std::string& temporary, PrintJob send) {
    for (Staged& s : staged_) {
        if (s.temporary != temporary) continue;
        s.send = std::move(send);
        return;
    }
}

void StagedFiles::setLines(const std::string& temporary, long lines) {
    for (Staged& s : staged_) {
        if (s.temporary == temporary) s.file.lines = lines;
    }
}

std::string StagedFiles::namedAsFinal(std::string error, const std::string& temporary) const {
    for (const Staged& s : staged_) {
        if (s.temporary == temporary) return replacedIn(std::move(error), temporary, s.file.name);
    }
    return error;
}

StagedFiles::Published StagedFiles::publish(const std::string& pageBase) {
    Published out;
    std::vector<std::string> pages;
    std::vector<Staged> jobs;
    for (Staged& s : staged_) {
        // An entry with a print job is set aside, still under its temporary name, until the plain
        // files are done.
        if (s.send) {
            jobs.push_back(std::move(s));
            continue;
        }
        const std::string error = pending_.publish(s.temporary);
        // One file's failure is recorded and the loop goes on, so the others still get their final
        // names.
        if (!error.empty()) {
            out.failures.push_back(error);
            out.log.push_back(" " + error);
            continue;
        }
        if (s.file.kind == OutputKind::PageImage) pages.push_back(s.file.name);
        out.written.push_back(s.file);
        if (s.printed) out.printed = true;
    }
    staged_.clear();
    // A run that published no page image leaves the earlier ones alone.
    if (!pages.empty()) removeEarlierPages(pageBase, pages, out.log);
    // The printer gets the report only now that the run is saved; a refused
    // job keeps the PDF under its name.
    for (Staged& job : jobs) {
        std::string error = job.send(job.temporary);
        if (error.empty()) {
            pending_.drop(job.temporary);
            out.printed = true;
            continue;
        }
        // The job was given the temporary path, so its error may name it; the user knows the file
        // by its final name.
        error = replacedIn(std::move(error), job.temporary, job.file.name);
        const std::string kept = pending_.publish(job.temporary);
        if (kept.empty()) out.written.push_back(job.file);
        out.failures.push_back(error);
        out.log.push_back(" Impresion no realizada: " + error);
    }
    return out;
}

std::vector<std::string> StagedFiles::finalNames() const {
    std::vector<std::string> names;
    for (const Staged& s : staged_) names.push_back(s.file.name);
    return names;
}

void StagedFiles::discard() {
    pending_.discard();
    staged_.clear();
}

}  // namespace kolt3::console
