// How the console meets its user: whether questions can be asked on the
// terminal, whether a desktop display is there for the preview, and the
// answers given as options when nobody is asked.
#pragma once

#include <optional>
#include <string>

namespace kolt3::console {

struct ConsoleSettings {
    std::optional<std::string> destination;  // the device dialog's answer, given as an option
    bool terminal = false;                   // questions can be asked on the terminal
    bool display = false;                    // a desktop display where the preview opens the PDF
    std::optional<bool> print;               // the preview's answer when nobody is asked
    bool yes = false;                        // every question is answered with its default
};

// Whether standard input and standard error are a terminal, where questions
// can be asked.
bool onTerminal();

}  // namespace kolt3::console
