// The set of host interfaces a run uses, bound per thread.
#pragma once

#include "host/data_library.h"
#include "host/payroll_functions.h"
#include "host/runtime.h"
#include "host/system_library.h"

namespace kolt3::host {

struct Host {
    Runtime& runtime;
    DataLibrary& data;
    PayrollFunctions& novcalc;
    SystemLibrary& novsys;
};

// Binds the host of the calling thread (nullptr unbinds).
void bindHost(Host* host);
// The host bound to the calling thread; nullptr when none is bound.
Host* boundHost();

}  // namespace kolt3::host
