// Binds a host to the calling thread for the life of the guard, so that no
// way out of a run, an exception included, leaves the thread bound to a
// host that no longer exists.
#pragma once

#include "host/host.h"

namespace kolt3::cli {

class HostBinding {
public:
    explicit HostBinding(host::Host& h) { host::bindHost(&h); }
    ~HostBinding() { host::bindHost(nullptr); }
    HostBinding(const HostBinding&) = delete;
    HostBinding& operator=(const HostBinding&) = delete;
};

}  // namespace kolt3::cli
