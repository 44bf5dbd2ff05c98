// A whole file as the tests read it back: its bytes, unchanged.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace kolt3::test_support {

// The file's bytes; none when it cannot be opened.
inline std::optional<std::string> fileContent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file's bytes; empty when it cannot be opened.
inline std::string fileBytes(const std::filesystem::path& path) {
    return fileContent(path).value_or("");
}

}  // namespace kolt3::test_support
