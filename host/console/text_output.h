// The policy's text file (the listing, the page-image index): one open at
// a time, written line by line under its staged name and, closed complete,
// left to wait for the run to be saved. A file begun again or never closed
// is not complete and goes with its staged name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/atomic_file.h"
#include "host/console/staged_files.h"

namespace kolt3::console {

class TextOutput {
public:
    // failures: where each failure is kept, naming the file (UTF-8).
    TextOutput(StagedFiles& staged, std::vector<std::string>& failures)
        : staged_(staged), failures_(failures) {}
    // A file still open is not complete.
    ~TextOutput() { discard(); }
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    // The runtime's text calls: names and errors in the policy's character
    // set (Windows-1252), an error text empty on success.
    [[nodiscard]] std::string makeNew(std::string_view name);
    [[nodiscard]] std::string append(std::string_view line);
    [[nodiscard]] std::string close();
    // The file open, if any, is dropped with its staged name.
    void discard();

private:
    std::string fail(const std::string& message);

    StagedFiles& staged_;
    std::vector<std::string>& failures_;
    AtomicFile file_;
    std::string temporary_;  // the staged name of the file open
    std::string finalName_;
    long lines_ = 0;
    bool broken_ = false;
};

}  // namespace kolt3::console
