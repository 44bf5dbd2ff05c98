// A file written under a temporary name in its own folder and renamed to its
// final name only when every byte is written, so that a failure (a missing
// folder, a full disk) never leaves a half-written file under the final name.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kolt3 {

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the temporary file when it was not committed.
    ~AtomicFile();

    // Creates the temporary file for the final name path. Returns an error
    // text naming the file, empty on success.
    std::string open(const std::string& path);
    // Appends bytes; after a failure further writes are ignored and commit()
    // reports the first error.
    void write(std::string_view bytes);
    // Flushes, closes and renames the file to its final name. Returns an
    // error text naming the file, empty on success; on failure nothing is
    // left under either name.
    std::string commit();
    // Drops the temporary file.
    void discard();

    const std::string& path() const { return path_; }
    // True once a write has failed (or open did).
    bool failed() const { return !error_.empty(); }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string temp_;
    std::string error_;
};

// The whole content written to path through an AtomicFile. Returns an error
// text naming the file, empty on success.
std::string writeFileAtomically(const std::string& path, std::string_view bytes);
// A copy of the file from into to, written through an AtomicFile. Returns an
// error text naming the file that failed, empty on success.
std::string copyFileAtomically(const std::string& from, const std::string& to);

}  // namespace kolt3
