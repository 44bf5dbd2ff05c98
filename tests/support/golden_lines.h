// Expected lines kept in a file beside the tests (the long traces of single
// operations), read without the file's comment lines (those starting with
// "#").
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kolt3::testing {

// The lines of a file given by its path from the source tree's root.
inline std::vector<std::string> goldenLines(const std::string& pathFromRoot) {
    const std::filesystem::path file = std::filesystem::path(KOLT3_SOURCE_DIR) / pathFromRoot;
    std::ifstream in(file);
    if (!in) ADD_FAILURE() << "cannot read " << file;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with('#')) lines.push_back(line);
    return lines;
}

}  // namespace kolt3::testing
