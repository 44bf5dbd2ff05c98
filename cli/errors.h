// Errors of the command, each with its exit code; main catches them in one
// place. Messages come from named factories, so the same fault always reads
// the same.
#pragma once

#include <stdexcept>
#include <string>

namespace kolt3::cli {

enum ExitCode : int {
    kCompleted = 0,
    kStoppedByValidation = 1,
    kUsage = 2,
    kDatabase = 3,
    kOutput = 4,
};

class CommandError : public std::runtime_error {
public:
    CommandError(int exitCode, const std::string& message)
        : std::runtime_error(message), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

private:
    int exitCode_;
};

inline CommandError usageError(const std::string& option, const std::string& problem) {
    return CommandError(kUsage, option + ": " + problem);
}

inline CommandError databaseError(const std::string& file, const std::string& problem) {
    return CommandError(kDatabase, file + ": " + problem);
}

}  // namespace kolt3::cli
