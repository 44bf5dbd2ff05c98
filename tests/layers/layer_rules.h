// The layering rule of the source tree, checked on its includes: every
// include points down the floors (cli, policy, calc, output, context, host,
// base), inside calc and cli down their sub-folders, and the host
// implementation folders (host/sqlite, host/memory, ...) include only the
// host interfaces and base, never each other, save what they build on: the
// hosts on the host core and database engine (host/engine), the database
// hosts on the run history (host/history), the history on the engine, the
// console on the report engine. Only the command includes them, and of the
// interfaces only the backend (host/backend.h) names the engine's and the
// history's types; inside cli's own folder only the backend choice
// (cli/database_url) includes a database host (host/sqlite, host/postgres).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kolt3::layers {

struct Violation {
    std::string file;  // relative to the tree's root
    int line = 0;
    std::string include;  // the included path as written
    std::string why;
};

struct LayerReport {
    int filesRead = 0;
    std::vector<Violation> violations;
};

// Every quoted include of the .h and .cpp files below the tree's product
// folders that breaks the rule.
LayerReport checkLayers(const std::filesystem::path& root);

std::string describe(const Violation& v);

}  // namespace kolt3::layers
