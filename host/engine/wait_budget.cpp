/*
 * Keeps the sum of time waited against one fixed allowance, so that several waits share it: add()
 * raises the sum, and remainingMs() gives what is left for the next wait.
 */
#include "host/engine/wait_budget.h"

#include <iostream>

namespace kolt3::host {

WaitBudget::WaitBudget(int seconds, std::function<void(const std::string&)> say)
    : seconds_(seconds < 0 ? 0 : seconds), say_(std::move(say)) {}

long WaitBudget::remainingMs() const {
    const auto left = std::chrono::seconds(seconds_) - waited_;
    const long ms =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
    // A wait may overrun the allowance: with 60 s allowed and 60.2 s waited, ms is -200 and 0 is
    // returned.
    return ms > 0 ? ms : 0;
}

long WaitBudget::waitedMs() const {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(waited_).count());
}

void WaitBudget::add(std::chrono::steady_clock::duration waited) { waited_ += waited; }

void WaitBudget::sayWaiting(const std::string& database) {
    if (said_) return;
    // Set before the line goes out, so later calls return at once.
    said_ = true;
    const std::string line =
        "kolt3: la base de datos " + database +
        " está ocupada por otra corrida o programa que escribe en ella; se espera su turno hasta " +
        std::to_string(seconds_) + " s (--wait)";
    if (say_) return say_(line);
    std::cerr << line << std::endl;
}

}  // namespace kolt3::host
