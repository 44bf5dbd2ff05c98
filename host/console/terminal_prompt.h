// The questions of the console on the terminal: a line answered, a key
// acted on as soon as it is pressed, message boxes and stop prompts.
// Without a terminal, or with every question answered by its default,
// nobody is asked and each question takes its default.
#pragma once

#include <string>
#include <string_view>

#include "host/console/console_settings.h"
#include "host/console/stop_signals.h"
#include "host/runtime.h"

namespace kolt3::console {

// A text of the policy (Windows-1252) as the terminal shows it (UTF-8),
// without its trailing blanks.
std::string toTerminal(std::string_view cp1252);

// The first letter of an answer, upper case; '\0' for an empty answer.
char answerLetter(const std::string& answer);

class TerminalPrompt {
public:
    // A stop request ends the wait for an answer (ProgramHalt).
    TerminalPrompt(const ConsoleSettings& settings, StopSignals& stops)
        : settings_(settings), stops_(stops) {}

    // The line typed after the prompt; empty (the default) when nobody is
    // asked or the input ended.
    std::string ask(const std::string& prompt);
    // The first letter of the line typed, upper case.
    char askLetter(const std::string& prompt) { return answerLetter(ask(prompt)); }
    // A key, acted on as soon as it is pressed: its letter in upper case,
    // '\0' for Enter or space, '<' '>' and the letters the arrow and page
    // keys stand for; an ended input closes ('C'). Where the terminal has
    // no one-key mode the answer is a line.
    char askKey(const std::string& prompt);

    host::Answer messageBox(std::string_view text, std::string_view caption, host::Buttons buttons,
                            host::Answer defaultAnswer);
    // Throws ProgramHalt when the user ends the program; the run goes on
    // otherwise, and when nobody is there to answer.
    void stopPrompt(std::string_view text);

private:
    const ConsoleSettings& settings_;
    StopSignals& stops_;
};

}  // namespace kolt3::console
