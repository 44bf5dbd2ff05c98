/*
 * Keeps one unowned host pointer per thread, so a bound host must outlive its binding, and gives
 * each data file its printable name.
 */
#include "host/host.h"

namespace kolt3::host {

namespace {
thread_local Host* bound = nullptr;
}

void bindHost(Host* host) { bound = host; }

Host* boundHost() { return bound; }

const char* fileName(File file) {
    switch (file) {
        case File::EMP: return "EMP";
        case File::PRF: return "PRF";
        case File::EMV: return "EMV";
        case File::TNM: return "TNM";
        case File::RRU: return "RRU";
    }
    return "";
}

}  // namespace kolt3::host
