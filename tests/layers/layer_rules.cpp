#include "tests/layers/layer_rules.h"

#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <utility>

namespace kolt3::layers {

namespace {

namespace fs = std::filesystem;

// The floors, lowest first.
const std::map<std::string, int> kFloors = {
    {"base", 1}, {"host", 2}, {"context", 3}, {"output", 4}, {"calc", 5}, {"policy", 6}, {"cli", 7},
};

// The order inside a floor that has sub-folders; the folders of one rank
// never include each other.
const std::map<std::string, int> kSubFolders = {
    {"calc", 0},     {"calc/periods", 1}, {"calc/income", 1}, {"calc/deductions", 2},
    {"cli/demo", 0}, {"cli", 1},
};

// Without a slash find gives npos and substr keeps the whole string: "calc/income" and "calc" both
// give "calc".
std::string floorOf(const std::string& folder) { return folder.substr(0, folder.find('/')); }

// host/engine, host/history, host/sqlite, host/memory, host/console, ...
bool isHostImplementation(const std::string& folder) {
    return floorOf(folder) == "host" && folder != "host";
}

// The host implementations built on another: the console's report engine
// on the report engine's pages; every host that keeps records on the host
// core (host/engine); the database hosts on the database engine and the run
// history; the run history on the engine's table descriptions.
bool buildsOn(const std::string& from, const std::string& to) {
    static const std::set<std::pair<std::string, std::string>> kBuildsOn = {
        {"host/console", "host/report"},  {"host/memory", "host/engine"},
        {"host/sqlite", "host/engine"},   {"host/sqlite", "host/history"},
        {"host/postgres", "host/engine"}, {"host/postgres", "host/history"},
        {"host/history", "host/engine"},
    };
    return kBuildsOn.count({from, to}) != 0;
}

// The one interface that names what the engine and the history give: the
// backend, through which the command opens a database's host and history.
bool namesWhatTheHostsGive(const std::string& file, const std::string& to) {
    return file == "host/backend.h" && (to == "host/engine" || to == "host/history");
}

std::optional<std::string> breach(const std::string& file, const std::string& from,
                                  const std::string& to) {
    if (from == to) return std::nullopt;
    const std::string fromFloor = floorOf(from);
    const std::string toFloor = floorOf(to);
    if (to.empty()) return "includes by a path without its folder";
    if (kFloors.count(toFloor) == 0) return "includes from outside the product's folders";
    if (isHostImplementation(to)) {
        if (buildsOn(from, to) || namesWhatTheHostsGive(file, to)) return std::nullopt;
        if (isHostImplementation(from)) return "a host implementation includes another";
        if (fromFloor != "cli") return "only the command includes a host implementation";
        return std::nullopt;
    }
    if (isHostImplementation(from)) {
        if (to == "host" || to == "base") return std::nullopt;
        return "a host implementation includes only the host interfaces and base";
    }
    if (fromFloor != toFloor) {
        if (kFloors.at(toFloor) < kFloors.at(fromFloor)) return std::nullopt;
        return "includes a higher floor (" + toFloor + " above " + fromFloor + ")";
    }
    const auto fromRank = kSubFolders.find(from);
    const auto toRank = kSubFolders.find(to);
    if (fromRank == kSubFolders.end() || toRank == kSubFolders.end())
        return "a folder without its place in the order of " + fromFloor;
    if (toRank->second < fromRank->second) return std::nullopt;
    return "includes a folder that is not below it (" + to + " from " + from + ")";
}

// Inside the command's own folder only the backend choice includes a
// database host; the rest reaches the database through host::Backend.
std::optional<std::string> databaseBreach(const std::string& file, const std::string& from,
                                          const std::string& to) {
    if (from != "cli" || (to != "host/sqlite" && to != "host/postgres")) return std::nullopt;
    if (file == "cli/database_url.cpp" || file == "cli/database_url.h") return std::nullopt;
    return "only the backend choice (cli/database_url) includes a database host";
}

}  // namespace

LayerReport checkLayers(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    LayerReport report;
    for (const auto& [floor, rank] : kFloors) {
        (void)rank;
        if (!fs::is_directory(root / floor)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / floor)) {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file() ||
                (path.extension() != ".h" && path.extension() != ".cpp"))
                continue;
            ++report.filesRead;
            const std::string file = path.lexically_relative(root).generic_string();
            const std::string from = path.parent_path().lexically_relative(root).generic_string();
            std::ifstream in(path);
            std::string text;
            for (int line = 1; std::getline(in, text); ++line) {
                std::smatch m;
                if (!std::regex_search(text, m, include)) continue;
                const std::string target = m[1];
                const std::string to =
                    fs::path(target).lexically_normal().parent_path().generic_string();
                auto why = breach(file, from, to);
                if (!why) why = databaseBreach(file, from, to);
                if (why) report.violations.push_back({file, line, target, *why});
            }
        }
    }
    return report;
}

std::string describe(const Violation& v) {
    return v.file + ":" + std::to_string(v.line) + ": #include \"" + v.include + "\": " + v.why;
}

}  // namespace kolt3::layers
