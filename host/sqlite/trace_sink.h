// Where the reference host writes the trace records (file RRU): the
// interface every database host shares.
#pragma once

#include "host/trace_sink.h"

namespace kolt3::sqlite {

using TraceSink = host::TraceSink;

}  // namespace kolt3::sqlite
