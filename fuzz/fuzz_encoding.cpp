// Windows-1252 and UTF-8 at the boundaries. Input: any bytes, read once as
// UTF-8 and once as Windows-1252.
#include <cstdlib>
#include <string>

#include "base/encoding.h"
#include "fuzz/fuzz_input.h"

using namespace kolt3;

namespace {

// The five bytes Windows-1252 leaves unassigned.
bool unassigned(unsigned char c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::string_view bytes = in.rest();

    const std::string narrowed = utf8ToCp1252(bytes);
    if (fitsCp1252(bytes) && cp1252ToUtf8(narrowed) != bytes) std::abort();

    // Every assigned Windows-1252 text goes through UTF-8 and back intact.
    const std::string wide = cp1252ToUtf8(bytes);
    if (!fitsCp1252(wide) && !std::string(bytes).empty()) {
        bool hasUnassigned = false;
        for (const char c : bytes)
            hasUnassigned = hasUnassigned || unassigned(static_cast<unsigned char>(c));
        if (!hasUnassigned) std::abort();
    }
    const std::string back = utf8ToCp1252(wide);
    if (back.size() != bytes.size()) std::abort();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (back[i] != (unassigned(c) ? '?' : bytes[i])) std::abort();
    }
    return 0;
}
