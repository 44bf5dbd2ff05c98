// The set of host interfaces a run uses, bound per thread.
#pragma once

#include "host/data_library.h"
#include "host/payroll_functions.h"
#include "host/runtime.h"
#include "host/system_library.h"

// What the policy's shared library exports to a host program; everything
// else is built hidden.
#define KOLT3_API __attribute__((visibility("default")))

namespace kolt3::host {

struct Host {
    Runtime& runtime;
    DataLibrary& data;
    PayrollFunctions& payroll;
    SystemLibrary& system;
};

// Binds the host of the calling thread (nullptr unbinds).
KOLT3_API void bindHost(Host* host);
// The host bound to the calling thread; nullptr when none is bound.
KOLT3_API Host* boundHost();

}  // namespace kolt3::host
