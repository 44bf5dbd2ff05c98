// The host application runtime: clock, dialogs, clipboard, progress window
// and the text files the policy writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kolt3::host {

enum class Icon { Question, Information, Exclamation };
enum class Buttons { Ok, OkNo };
enum class Answer { Ok, No };

class Runtime {
public:
    virtual ~Runtime() = default;

    virtual std::int32_t today() = 0;       // day number
    virtual std::int32_t clockTime() = 0;   // hundredths of a second since midnight, plus one

    virtual Answer messageBox(std::string_view text, std::string_view caption,
                              Icon icon, Buttons buttons, Answer defaultAnswer) = 0;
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
    // under a temporary name and takes its final name when closed, so a
    // file is never left half-written under its name.
    virtual std::string textMakeNew(std::string_view name) = 0;
    virtual std::string textAppend(std::string_view line) = 0;
    virtual std::string textClose() = 0;
};

}  // namespace kolt3::host
