// What a host program uses of the policy: the procedure KOLT3, which runs
// the recalculation on the host bound to the calling thread, and that
// binding (host/host.h: bindHost, boundHost). They are all the shared
// library exports.
#pragma once

#include "host/host.h"

// Runs the recalculation on the calling thread's host; nothing when no
// host is bound.
extern "C" KOLT3_API void KOLT3(void);
