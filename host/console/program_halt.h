// The end of the program the user asked for, at a stop prompt or by a stop
// signal.
#pragma once

#include <stdexcept>
#include <string>

namespace kolt3::console {

// Thrown when the user chooses to end the program at a stop prompt.
// Also thrown when the run is asked to stop (Ctrl-C, SIGTERM, SIGHUP)
// before its commit starts.
class ProgramHalt : public std::runtime_error {
public:
    ProgramHalt() : std::runtime_error("proceso terminado por el usuario") {}
    explicit ProgramHalt(const std::string& why) : std::runtime_error(why) {}
};

}  // namespace kolt3::console
