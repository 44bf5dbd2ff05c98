// The programs of the system the console hands work to (the clipboard's,
// the desktop's viewer), found on PATH and run through the shell.
#pragma once

#include <string>

namespace kolt3::console {

// A program found on PATH.
bool onPath(const char* program);
// An environment variable set and not empty.
bool hasEnv(const char* name);
// Runs a command with the text on its standard input; true when it ran and
// exited with 0.
bool pipeTo(const char* command, const std::string& text);
// The text as one word of the shell, quoted.
std::string shellQuoted(const std::string& s);

}  // namespace kolt3::console
