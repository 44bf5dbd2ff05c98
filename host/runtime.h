// The host application runtime: clock, dialogs, clipboard, progress window,
// the report engine with its printer, and the files the policy writes or
// copies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/report.h"

namespace kolt3::host {

enum class Icon { Question, Information, Exclamation };
enum class Buttons { Ok, OkNo };
enum class Answer { Ok, No };

// The printer the report's pages go to when they are printed.
struct Printer {
    std::string device;  // the printer device; empty: the system's default
    std::int32_t copies = 1;
    bool toFile = false;  // printing goes to the file below
    std::string fileName;
};

// What opening a file read-only and exclusive found.
enum class FileState { Unreadable, Empty, Readable };

class Runtime {
public:
    virtual ~Runtime() = default;

    virtual std::int32_t today() = 0;      // day number
    virtual std::int32_t clockTime() = 0;  // hundredths of a second since midnight, plus one

    virtual Answer messageBox(std::string_view text, std::string_view caption, Icon icon,
                              Buttons buttons, Answer defaultAnswer) = 0;
    // Shows a text that lets the user end the host program at once or go
    // on. Returns when the user goes on; ending the program does not return
    // (the host unwinds with its own exception).
    virtual void stopPrompt(std::string_view text) = 0;
    virtual void setClipboard(std::string_view text) = 0;

    virtual void progressOpen(std::string_view title) = 0;
    virtual void progressText(std::string_view text) = 0;
    virtual void progressClose() = 0;

    // The text file of 255-character records (export and page index). Each
    // call returns an error text, empty on success. The file is written
    // under a temporary name and takes its final name when closed (the
    // command's runtime: once the run is saved), so a file is never left
    // half-written under its name.
    [[nodiscard]] virtual std::string textMakeNew(std::string_view name) = 0;
    [[nodiscard]] virtual std::string textAppend(std::string_view line) = 0;
    [[nodiscard]] virtual std::string textClose() = 0;

    // The report engine of this run and the printer it prints on.
    virtual ReportEngine& report() = 0;
    virtual Printer& printer() = 0;

    // Opens a file read-only, denying other writers, and closes it again.
    virtual FileState probeFile(std::string_view name) = 0;
    // Copies a file; the copy takes its name only when complete. Returns an
    // error text, empty on success.
    [[nodiscard]] virtual std::string copyFile(std::string_view from, std::string_view to) = 0;
};

}  // namespace kolt3::host
