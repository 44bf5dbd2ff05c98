#include "host/console/stop_signals.h"

#include <atomic>
#include <iostream>

#include "host/console/program_halt.h"

namespace kolt3::console {

namespace {

// Ctrl-C, a closed terminal and a request to end: the run stops at its
// next question or employee and unwinds. Holds the signal's number. An
// atomic that needs no lock is safe in a signal handler, and runs on
// several threads of one process read it without a race.
std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free);
extern "C" void onInterrupt(int signal) { interrupted.store(signal, std::memory_order_relaxed); }

// Why the run stopped, as the command says it.
const char* stopReason(int signal) {
    switch (signal) {
        case SIGTERM: return "corrida detenida por una señal de terminación (SIGTERM)";
        case SIGHUP: return "corrida detenida: se cerró la terminal (SIGHUP)";
        default: return "corrida interrumpida por el usuario";
    }
}

}  // namespace

StopSignals::StopSignals(bool onTerminal) : onTerminal_(onTerminal) {
    interrupted.store(0);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // On a terminal a question being read is interrupted; without one no
    // call is cut short.
    action.sa_flags = onTerminal_ ? 0 : SA_RESTART;
    // Ctrl-C, a closed terminal and a request to end all stop the run the
    // same way, on a terminal or not.
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        handled_[i] = ::sigaction(kSignals[i], &action, &previous_[i]) == 0;
    }
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (handled_[i]) ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
}

bool StopSignals::requested() const { return interrupted.load() != 0; }

void StopSignals::haltIfRequested() {
    if (saving_ || interrupted.load() == 0) return;
    const int signal = interrupted.exchange(0);
    if (signal == 0) return;
    if (onTerminal_) std::cerr << '\n';
    throw ProgramHalt(stopReason(signal));
}

int StopSignals::lateStop() const { return saving_ ? interrupted.load() : 0; }

}  // namespace kolt3::console
