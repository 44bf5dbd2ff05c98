// The stop requests of a run: Ctrl-C, SIGTERM and SIGHUP stop the run at
// its next question or employee, where haltIfRequested throws ProgramHalt,
// so the database writes are rolled back and no temporary file is left.
// Once the commit starts a request no longer stops the run.
#pragma once

#include <array>
#include <csignal>

namespace kolt3::console {

class StopSignals {
public:
    // onTerminal: a question being read is cut short by the signal, and the
    // stop starts a line of its own; otherwise no call is cut short.
    explicit StopSignals(bool onTerminal);
    // The handlers that were there before are put back.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // A stop was asked for and not yet acted on.
    bool requested() const;
    // Throws ProgramHalt, saying why, when a stop was asked for before the
    // commit started.
    void haltIfRequested();
    void commitStarting() { saving_ = true; }
    // The signal that asked the run to stop after its commit had started;
    // 0 when none did.
    int lateStop() const;

private:
    static constexpr std::array<int, 3> kSignals = {SIGINT, SIGHUP, SIGTERM};
    bool onTerminal_;
    bool saving_ = false;
    std::array<bool, 3> handled_{};
    std::array<struct sigaction, 3> previous_{};
};

}  // namespace kolt3::console
