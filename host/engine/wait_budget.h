// How long a command waits, in all, for other writers of its database: a
// run (or undo) that finds another one writing waits its turn, at most
// this long over every wait it makes (the first run's lookup indexes, the
// write check, the run's own transaction, a row another program holds),
// and says so on standard error once while it waits.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace kolt3::host {

// The default of --wait, in seconds.
inline constexpr int kDefaultWaitSeconds = 60;

class WaitBudget {
public:
    // say: where the line goes (standard error when none).
    explicit WaitBudget(int seconds = kDefaultWaitSeconds,
                        std::function<void(const std::string&)> say = {});

    int seconds() const { return seconds_; }
    // What is left to wait, in milliseconds (0 when spent).
    long remainingMs() const;
    bool spent() const { return remainingMs() == 0; }
    long waitedMs() const;
    // Counts time waited.
    void add(std::chrono::steady_clock::duration waited);
    // Says once that the command waits, for what (the database's name).
    void sayWaiting(const std::string& database);

private:
    int seconds_;
    std::chrono::steady_clock::duration waited_{};
    bool said_ = false;
    std::function<void(const std::string&)> say_;
};

}  // namespace kolt3::host
