#include "base/text.h"

namespace kolt3 {

std::string_view rtrim(std::string_view s) {
    const auto end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

std::string_view ltrim(std::string_view s) {
    const auto start = s.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view{} : s.substr(start);
}

namespace {

// Windows-1252 keeps most capitals 0x20 below their small letters; the
// letters of 0x80-0x9F and ÿ pair up elsewhere, and ÷ has no capital.
unsigned char upperByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    switch (c) {
        case 0x9A: return 0x8A;  // š -> Š
        case 0x9C: return 0x8C;  // œ -> Œ
        case 0x9E: return 0x8E;  // ž -> Ž
        case 0xFF: return 0x9F;  // ÿ -> Ÿ
        default: return c;
    }
}

}  // namespace

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(upperByte(static_cast<unsigned char>(c)));
    return out;
}

bool sameText(std::string_view a, std::string_view b) { return rtrim(a) == rtrim(b); }

bool sameTextNoCase(std::string_view a, std::string_view b) {
    return upper(rtrim(a)) == upper(rtrim(b));
}

std::string fit(std::string_view s, std::size_t n) {
    std::string out(s.substr(0, n));
    out.resize(n, ' ');
    return out;
}

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }

}  // namespace kolt3
