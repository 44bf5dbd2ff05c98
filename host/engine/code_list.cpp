/*
 * Packs codes end to end in one buffer and finds each again by its own end and the end of the one
 * before.
 */
#include "host/engine/code_list.h"

#include <limits>
#include <stdexcept>

namespace kolt3::host {

void CodeList::clear() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    ends_.clear();
    ends_.shrink_to_fit();
}

void CodeList::push_back(std::string_view code) {
    if (code.size() > std::numeric_limits<std::uint32_t>::max() - bytes_.size())
        throw std::length_error("CodeList: more than 4 GiB of codes");
    bytes_ += code;
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

std::string_view CodeList::operator[](std::size_t i) const {
    // After AB and CDE, ends_ holds 2 and 5, so code 1 is bytes 2 to 4.
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
}

}  // namespace kolt3::host
