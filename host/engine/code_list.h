// The codes of a run's selection, in order, held in one buffer: a run of
// many employees keeps every code while it reads the history, and a string
// each cost three times the code's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolt3::host {

class CodeList {
public:
    void clear();
    void push_back(std::string_view code);
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // Valid until the next push_back or clear.
    std::string_view operator[](std::size_t i) const;

private:
    std::string bytes_;
    std::vector<std::uint32_t> ends_;  // where each code ends in bytes_
};

}  // namespace kolt3::host
