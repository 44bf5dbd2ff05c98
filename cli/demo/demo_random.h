// The demo's random numbers: xorshift64*, a small generator of our own, so
// the sequence is the same with every standard library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolt3::cli::demo {

class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : state_(seed != 0 ? seed : 1) {}

    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }

    // A whole number from lo to hi, both included.
    std::int64_t between(std::int64_t lo, std::int64_t hi) {
        const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
        return lo + static_cast<std::int64_t>((next() >> 11) % span);
    }

    bool percent(int p) { return between(0, 99) < p; }

    template <std::size_t N> std::string_view pick(const std::array<std::string_view, N>& items) {
        return items[static_cast<std::size_t>(between(0, static_cast<std::int64_t>(N) - 1))];
    }

private:
    std::uint64_t state_;
};

}  // namespace kolt3::cli::demo
