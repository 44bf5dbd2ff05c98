// One run of the semi-annual recalculation: mode, outputs, the calculation
// driver and the release of everything on every way out.
#pragma once

#include "host/host.h"

namespace kolt3 {

void runKolt3(host::Host& h);

}  // namespace kolt3
