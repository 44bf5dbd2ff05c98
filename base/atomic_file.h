// A file written under a temporary name in its own folder and renamed to its
// final name only when every byte is written, so that a failure (a missing
// folder, a full disk) never leaves a half-written file under the final name.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kolt3 {

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the temporary file when it was not committed.
    ~AtomicFile();

    // Creates the temporary file for the final name path: a fresh hidden
    // name beside it, or the name temporary (in the same folder), made anew
    // when it is there. Returns an error text naming the file, empty on
    // success.
    [[nodiscard]] std::string open(const std::string& path, const std::string& temporary = "");
    // Appends bytes; after a failure further writes are ignored and commit()
    // reports the first error.
    void write(std::string_view bytes);
    // Flushes and closes the temporary file, which waits for commit() or
    // discard(). Returns an error text naming the file, empty on success;
    // on failure the temporary file is removed. commit() closes a file
    // still open.
    [[nodiscard]] std::string close();
    // Renames the file to its final name, closing it first. Returns an
    // error text naming the file, empty on success; on failure nothing is
    // left under either name.
    [[nodiscard]] std::string commit();
    // Drops the temporary file.
    void discard();
    // Lets go of the closed temporary file: it stays under its temporary
    // name, for the caller to rename or remove. Returns that name, empty
    // when there is none (the file is still open, or failed).
    std::string release();

    const std::string& path() const { return path_; }
    // True while the temporary file is open for writing.
    bool isOpen() const { return file_ != nullptr; }
    // True once a write has failed (or open did).
    bool failed() const { return !error_.empty(); }
    // The system's error number of the first failure; 0 when there was none
    // or it was not the system's.
    int errorNumber() const { return errorNumber_; }

private:
    std::string fail(int error);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string temp_;
    std::string error_;
    int errorNumber_ = 0;
};

// Files complete under hidden temporary names, each waiting for its final
// name: renamed together once the work they belong to is saved, or removed
// when it is not. Whatever is still held when the set goes is removed.
class PendingFiles {
public:
    PendingFiles() = default;
    PendingFiles(const PendingFiles&) = delete;
    PendingFiles& operator=(const PendingFiles&) = delete;
    ~PendingFiles();

    // A fresh hidden name beside the final name, made as an empty file and
    // held for it, into temporary; the caller writes the content there.
    // Returns an error text naming the final name (temporary is then
    // empty), empty on success.
    [[nodiscard]] std::string reserve(const std::string& final, std::string& temporary);
    // Removes a held file (its content could not be completed).
    void drop(const std::string& temporary);
    // Renames the held file to its final name and lets go of it. Returns an
    // error text naming the final name, empty on success; on failure the
    // temporary file is removed.
    [[nodiscard]] std::string publish(const std::string& temporary);
    // Removes every file still held.
    void discard();

    struct Entry {
        std::string temporary;
        std::string final;
    };
    // The files held, in the order they were reserved.
    const std::vector<Entry>& held() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// The whole content written to path through an AtomicFile. Returns an error
// text naming the file, empty on success.
[[nodiscard]] std::string writeFileAtomically(const std::string& path, std::string_view bytes);
// A copy of the file from into to, written through an AtomicFile. Returns an
// error text naming the file that failed, empty on success.
[[nodiscard]] std::string copyFileAtomically(const std::string& from, const std::string& to);

}  // namespace kolt3
