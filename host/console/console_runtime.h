// The runtime of the command-line host: the clock, dialogs on the terminal
// (or their default answers when there is none), the device dialog, and the
// text files, written under a temporary name and renamed when complete.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/data_library.h"
#include "host/runtime.h"
#include "host/system_library.h"

namespace kolt3::console {

// Thrown when the user chooses to end the program at a stop prompt.
class ProgramHalt : public std::runtime_error {
public:
    ProgramHalt() : std::runtime_error("proceso terminado por el usuario") {}
};

class ConsoleRuntime final : public host::Runtime, public host::SystemLibrary {
public:
    // destination: the device dialog's answer when given on the command line.
    ConsoleRuntime(host::DataLibrary& data, std::optional<std::string> destination,
                   bool interactiveTerminal);
    ~ConsoleRuntime() override;

    std::int32_t today() override;
    std::int32_t clockTime() override;
    host::Answer messageBox(std::string_view text, std::string_view caption, host::Icon icon,
                            host::Buttons buttons, host::Answer defaultAnswer) override;
    void stopPrompt(std::string_view text) override;
    void setClipboard(std::string_view text) override;
    void progressOpen(std::string_view title) override;
    void progressText(std::string_view text) override;
    void progressClose() override;
    std::string textMakeNew(std::string_view name) override;
    std::string textAppend(std::string_view line) override;
    std::string textClose() override;

    void O_GETDEV() override;

    // What the command reports after the run.
    struct WrittenFile {
        std::string name;
        long lines = 0;
    };
    const std::vector<WrittenFile>& writtenFiles() const { return written_; }
    const std::vector<std::string>& failures() const { return failures_; }
    const std::string& clipboard() const { return clipboard_; }
    bool dialogCancelled() const { return dialogCancelled_; }

private:
    void discardOpenFile();
    std::string fail(std::string message);

    host::DataLibrary& data_;
    std::optional<std::string> destination_;
    bool terminal_;
    std::string clipboard_;
    bool progressShown_ = false;
    bool dialogCancelled_ = false;

    std::FILE* file_ = nullptr;
    std::string finalName_;
    std::string tempName_;
    long lines_ = 0;
    bool broken_ = false;
    std::vector<WrittenFile> written_;
    std::vector<std::string> failures_;
};

}  // namespace kolt3::console
