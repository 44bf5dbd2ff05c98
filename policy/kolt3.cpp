// The procedure the library exports to its host.
#include "policy/kolt3.h"

#include "policy/run_flow.h"

extern "C" void KOLT3(void) {
    if (kolt3::host::Host* h = kolt3::host::boundHost()) kolt3::runKolt3(*h);
}
