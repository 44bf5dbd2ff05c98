// What every calculation test starts from: a calculation context on a
// memory host, day numbers from calendar dates, the employee code the
// period and deduction tests use, and a count of the host's calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/dates.h"
#include "context/calc_context.h"
#include "host/memory/memory_host.h"
#include "tests/support/days.h"

namespace kolt3::testing {

inline constexpr const char* kEmployee = "1001";

// A calculation context and the memory host it is calculated against.
struct CalcFixture {
    host::memory::MemoryHost mem;
    host::Host& h = mem.host();
    CalcContext c;
};

// The same as a test fixture.
class CalcTest : public ::testing::Test, public CalcFixture {};

// How many times the host was asked for one payroll function.
inline int callsOf(const host::memory::MemoryHost& mem, const std::string& function) {
    int n = 0;
    for (const auto& call : mem.calls) n += call.function == function ? 1 : 0;
    return n;
}

}  // namespace kolt3::testing
