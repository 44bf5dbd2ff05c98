// `kolt3 undo RUN`: puts back the procedure and percentage that a run
// changed, in one transaction, recorded as a run of its own.
#pragma once

#include <cstddef>
#include <string>

#include "host/history/run_history.h"

namespace kolt3::cli {

struct UndoOptions {
    std::string db;
    std::string run;
    bool force = false;  // also employees whose record changed after the run
    std::string user = "ADMIN";
    // How many of the run's rows the undo takes at a time.
    std::size_t rowsAtOnce = host::kUndoRowsAtOnce;
};

int undoCommand(const UndoOptions& options);

}  // namespace kolt3::cli
