// `kolt3 undo RUN`: puts back the procedure and percentage that a run
// changed, in one transaction, recorded as a run of its own.
#pragma once

#include <string>

namespace kolt3::cli {

struct UndoOptions {
    std::string db;
    std::string run;
    bool force = false;  // also employees whose record changed after the run
    std::string user = "ADMIN";
};

int undoCommand(const UndoOptions& options);

}  // namespace kolt3::cli
