/*
 * Finds out before writing whether two outputs, or an output and a file that must be kept, are the
 * same file. runOutputs lists what a run with the given options may write and databaseFiles what
 * belongs to the database; findClash compares them through identityOf, which goes by what a path
 * leads to rather than by its spelling. The check functions throw on a clash, while
 * dialogNameRefusal returns a message. The answer reflects the file system at the moment of the
 * call.
 */
#include "cli/output_clash.h"

#include <unistd.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "base/text.h"
#include "cli/database_url.h"
#include "cli/errors.h"

namespace kolt3::cli {

namespace {

namespace fs = std::filesystem;

std::string withSeparator(std::string path) {
    if (path.empty()) path = ".";
    if (path.back() != '/') path += '/';
    return path;
}

// The path a symbolic link points to, taken from the link's folder.
std::optional<std::string> linkTarget(const std::string& path) {
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    // readlink adds no terminating zero and cuts a long target silently, so a result that fills
    // the buffer is refused.
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    if (!target.empty() && target.front() == '/') return target;
    return (fs::path(path).parent_path() / target).string();
}

// tail: what the command did not do.
UsageError clashError(const FileClash& c, const std::string& tail) {
    const std::string same =
        c.output.path == c.other.path ? "" : " y " + c.other.what + " '" + c.other.path + "'";
    if (same.empty()) {
        return usageError(c.output.option, c.output.what + " '" + c.output.path + "' es también " +
                                               c.other.what + " (" + c.other.option + "); " + tail);
    }
    return usageError(c.output.option, c.output.what + " '" + c.output.path + "'" + same +
                                           " son el mismo archivo; " + tail);
}

}  // namespace

// Three cases, in order: an existing file is its device and inode, so links and other spellings
// agree; a new file in an existing folder is the folder's device and inode plus its name; anything
// else is the absolute, normalized path with zeros. For example, out.txt and ./out.txt, neither
// existing yet, both give the current folder and out.txt.
FileIdentity identityOf(const std::string& given) {
    std::string path = given.empty() ? "." : given;
    // A dangling link is the file its target would be.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) return {st.st_dev, st.st_ino, ""};
        struct stat link {};
        // stat has failed, so only a link whose target is missing is followed further. The limit
        // of 40 steps ends a circle of links.
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
        const auto target = linkTarget(path);
        if (!target) break;
        path = *target;
    }
    const fs::path p(path);
    std::string folder = p.parent_path().string();
    if (folder.empty()) folder = ".";
    const std::string entry = p.filename().string();
    struct stat st {};
    if (!entry.empty() && entry != "." && entry != ".." && ::stat(folder.c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode))
        return {st.st_dev, st.st_ino, entry};
    std::error_code ec;
    const fs::path absolute = fs::absolute(p, ec);
    return {0, 0, (ec ? p : absolute).lexically_normal().string()};
}

std::optional<FileClash> findClash(const std::vector<NamedFile>& outputs,
                                   const std::vector<NamedFile>& kept) {
    // The kept files go in first, and a repeat among them is ignored, since databaseFiles may list
    // one file under two spellings. Each output is then compared with them and with the outputs
    // before it; emplace leaves the earlier entry in place, so at leads to the other side of the
    // clash.
    std::map<FileIdentity, const NamedFile*> seen;
    for (const NamedFile& k : kept) seen.emplace(identityOf(k.path), &k);
    for (const NamedFile& out : outputs) {
        const auto [at, added] = seen.emplace(identityOf(out.path), &out);
        if (!added) return FileClash{out, *at->second};
    }
    return std::nullopt;
}

std::vector<NamedFile> databaseFiles(const std::string& db) {
    if (isServerUrl(db)) return {};
    std::vector<std::string> spellings{db};
    // A database reached through a link is listed under the given name and the resolved one,
    // because the names of the side files differ between the two even though the database is the
    // same file. realpath gives null for a database that does not exist yet; its buffer comes from
    // malloc, hence the free.
    if (char* resolved = ::realpath(db.c_str(), nullptr)) {
        if (resolved != db) spellings.emplace_back(resolved);
        std::free(resolved);
    }
    std::vector<NamedFile> files;
    for (const std::string& base : spellings) {
        files.push_back({"--db", "la base de datos", base});
        files.push_back({"--db", "el diario de la base de datos", base + "-journal"});
        files.push_back({"--db", "el registro WAL de la base de datos", base + "-wal"});
        files.push_back({"--db", "la memoria compartida de la base de datos", base + "-shm"});
    }
    return files;
}

std::vector<NamedFile> runOutputs(const RunOptions& o, const std::string& tracePath) {
    const std::string pathbase = withSeparator(o.pathbase);
    std::vector<NamedFile> files;
    if (o.web) {
        files.push_back({"--pathbase", "el listado", pathbase + "KOLT3" + o.user + ".txt"});
    } else {
        const std::string base = o.tmpfile.empty() ? pathbase + "KOLT3" : o.tmpfile;
        const std::string option = o.tmpfile.empty() ? "--pathbase" : "--tmpfile";
        std::optional<std::string> destination = o.destination;
        // With --yes a missing destination counts as Pantalla. Otherwise it is still open, and
        // makes then answers yes to each kind, so all the possible outputs are listed.
        if (!destination && o.interactive.yes) destination = "Pantalla";
        const auto makes = [&](const char* name) {
            return !destination || sameTextNoCase(*destination, name);
        };
        if (makes("Archivo")) files.push_back({option, "el archivo de texto", base + ".syt"});
        if (makes("MetaFile")) {
            files.push_back({option, "el índice de páginas", base + ".wsy"});
            // The number of pages is not known yet, so the names from 001 to 999 are all listed:
            // the base KOLT3 gives KOLT3001.wmf for the first.
            for (int n = 1; n <= 999; ++n) {
                char number[8];
                std::snprintf(number, sizeof number, "%03d", n);
                files.push_back({option, "la imagen de página", base + number + ".wmf"});
            }
        }
        // Only that spelling prints into the file; any other prints on paper
        // through a PDF kept next to the output name.
        if (!destination || *destination == "Disco") files.push_back({option, "el PDF", base});
        if (!destination || *destination != "Disco")
            files.push_back({option, "el PDF para la impresora", base + ".pdf"});
        files.push_back({"--pathbase", "el archivo del portapapeles",
                         pathbase + "KOLT3" + o.user + ".portapapeles.txt"});
    }
    files.push_back({"--trace", "la traza", tracePath});
    return files;
}

void checkRunOutputIdentities(const RunOptions& o, const std::string& tracePath) {
    if (const auto clash = findClash(runOutputs(o, tracePath), databaseFiles(o.db)))
        throw clashError(*clash, "no se calculó nada");
}

std::string dialogNameRefusal(const RunOptions& o, const std::string& tracePath,
                              const std::string& destination, const std::string& name) {
    // A copy, so the caller's options stay as they were while the name from the dialog is tried.
    // An empty result means no clash was found.
    RunOptions chosen = o;
    chosen.destination = destination;
    chosen.tmpfile = name;
    const auto clash = findClash(runOutputs(chosen, tracePath), databaseFiles(o.db));
    if (!clash) return {};
    const std::string other =
        clash->other.path == clash->output.path ? "" : " '" + clash->other.path + "'";
    return "No se puede usar la salida " + name + ": " + clash->output.what + " '" +
           clash->output.path + "' sería " + clash->other.what + other;
}

void checkViewOutputIdentity(const std::string& out, const std::string& db,
                             const std::string& runTrace, const std::string& runListing) {
    std::vector<NamedFile> kept = databaseFiles(db);
    // An empty name must be left out: identityOf would read it as the current folder.
    if (!runTrace.empty()) kept.push_back({"--run", "la traza de la corrida", runTrace});
    if (!runListing.empty()) kept.push_back({"--run", "el listado de la corrida", runListing});
    if (const auto clash = findClash({{"--out", "la página", out}}, kept))
        throw clashError(*clash, "no se escribió la página");
}

}  // namespace kolt3::cli
