#include "base/encoding.h"

namespace kolt3 {

namespace {

constexpr char32_t unassigned = 0xFFFD;

// Code points of the bytes 0x80-0x9F; the rest of the code page is Latin-1.
constexpr char32_t high[32] = {
    0x20AC,     unassigned, 0x201A, 0x0192, 0x201E, 0x2026,     0x2020, 0x2021,
    0x02C6,     0x2030,     0x0160, 0x2039, 0x0152, unassigned, 0x017D, unassigned,
    unassigned, 0x2018,     0x2019, 0x201C, 0x201D, 0x2022,     0x2013, 0x2014,
    0x02DC,     0x2122,     0x0161, 0x203A, 0x0153, unassigned, 0x017E, 0x0178,
};

char32_t codePoint(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? high[byte - 0x80] : byte;
}

// The byte of a code point, or -1 when the code page has none.
int byteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (high[i] == cp && cp != unassigned) return 0x80 + i;
    return -1;
}

// One UTF-8 sequence at the start of s. A malformed sequence yields no code
// point and the length of its longest well-formed prefix (at least one byte),
// so a damaged character counts once.
struct Decoded {
    bool valid = false;
    char32_t cp = 0;
    std::size_t length = 1;
};

Decoded decodeOne(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return {true, b0, 1};
    int count = 0;
    char32_t cp = 0;
    unsigned char low = 0x80, highest = 0xBF;  // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        count = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        count = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;      // no overlong forms
        if (b0 == 0xED) highest = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        count = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) highest = 0x8F;  // nothing above U+10FFFF
    } else {
        return {};
    }
    for (int i = 1; i <= count; ++i) {
        if (static_cast<std::size_t>(i) >= s.size()) return {false, 0, static_cast<std::size_t>(i)};
        const auto b = static_cast<unsigned char>(s[i]);
        const unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? highest : 0xBF;
        if (b < lo || b > hi) return {false, 0, static_cast<std::size_t>(i)};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {true, cp, static_cast<std::size_t>(count + 1)};
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        // A run of ASCII is the same bytes in both.
        std::size_t ascii = 0;
        while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
        if (ascii > 0) {
            out.append(utf8.data(), ascii);
            utf8.remove_prefix(ascii);
            continue;
        }
        const Decoded d = decodeOne(utf8);
        const int byte = d.valid ? byteOf(d.cp) : -1;
        out += byte < 0 ? '?' : static_cast<char>(byte);
        utf8.remove_prefix(d.length);
    }
    return out;
}

bool fitsCp1252(std::string_view utf8) {
    while (!utf8.empty()) {
        const Decoded d = decodeOne(utf8);
        if (!d.valid || byteOf(d.cp) < 0) return false;
        utf8.remove_prefix(d.length);
    }
    return true;
}

std::string cp1252ToUtf8(std::string_view text) {
    // As long as the text: a short one stays in the string itself, and
    // letters beyond ASCII grow it.
    std::string out;
    out.reserve(text.size());
    appendCp1252AsUtf8(out, text);
    return out;
}

namespace {

bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

std::size_t utf8Length(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) n += startsCharacter(c) ? 1 : 0;
    return n;
}

std::string_view utf8Prefix(std::string_view utf8, std::size_t n) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (startsCharacter(utf8[i]) && chars++ == n) return utf8.substr(0, i);
    }
    return utf8;
}

void appendCp1252AsUtf8(std::string& out, std::string_view cp1252) {
    // Runs of ASCII are the same bytes in both and go in at once; every
    // other code point of the page lies below U+10000: at most three bytes.
    std::size_t i = 0;
    while (i < cp1252.size()) {
        std::size_t ascii = i;
        while (ascii < cp1252.size() && static_cast<unsigned char>(cp1252[ascii]) < 0x80) ++ascii;
        out.append(cp1252.data() + i, ascii - i);
        if (ascii == cp1252.size()) break;
        appendUtf8(out, codePoint(static_cast<unsigned char>(cp1252[ascii])));
        i = ascii + 1;
    }
}

}  // namespace kolt3
