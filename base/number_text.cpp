#include "base/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/text.h"

namespace kolt3 {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of digits at the start of s.
std::size_t digitRun(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && isDigit(s[n])) ++n;
    return n;
}

std::string_view trimBlanks(std::string_view text) { return ltrim(rtrim(text)); }

// A numeric text without blanks and without a leading "+", ready for
// std::from_chars.
std::string_view unsignedPlus(std::string_view text) {
    std::string_view t = trimBlanks(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    return t;
}

// A short decimal text, "-"? digits ("." digits)? with at most 15 digits,
// read without std::from_chars: its digits as a whole number and the
// power of ten of its places are both exact doubles, so their quotient,
// rounded once, is the double nearest the text, as from_chars gives it.
// Nothing for any other text.
bool readShortDecimal(std::string_view t, double& value) {
    constexpr int kMostDigits = 15;
    constexpr double kPowers[kMostDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    const bool negative = !t.empty() && t.front() == '-';
    if (negative) i = 1;
    std::uint64_t digits = 0;
    int count = 0;
    int places = -1;  // none until the point
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (isDigit(c)) {
            if (++count > kMostDigits) return false;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (places >= 0) ++places;
        } else if (c == '.' && places < 0 && count > 0) {
            places = 0;
        } else {
            return false;
        }
    }
    if (count == 0 || places == 0) return false;
    double v = static_cast<double>(digits);
    if (places > 0) v /= kPowers[places];
    value = negative ? -v : v;
    return true;
}

}  // namespace

namespace {

constexpr int kMostPlaces = 15;
constexpr double kLargest = 1e15;  // digits below 2^50: exact, and 0.5 adds exactly
constexpr double kPowers[kMostPlaces + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The digits of a decimal with its number of places, "-" first when
// negative.
char* writeDecimal(bool negative, std::uint64_t digits, int places, char* out) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, digits).ptr;
    const auto count = static_cast<std::size_t>(end - text);
    const auto decimals = static_cast<std::size_t>(places);
    if (negative) *out++ = '-';
    if (count <= decimals) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, decimals - count, '0');
        return std::copy(text, end, out);
    }
    out = std::copy(text, end - decimals, out);
    if (decimals == 0) return out;
    *out++ = '.';
    return std::copy(end - decimals, end, out);
}

// A value of at most 15 significant digits that its digits scaled by a
// power of ten give back, the usual amount or rate: the shortest text is
// found with a multiplication and a division a decimal place, where the
// general conversion works through every digit. For such a value the
// decimals that read back as it are at most one text for each number of
// places (they lie 10^-places apart, more than the double's spacing), so
// the first number of places that reads back gives the shortest text, and
// the one the general conversion gives. Whole values below 10^15 are
// taken before. Nothing is written for any other value.
bool writeShortFraction(double value, char*& out) {
    const double magnitude = std::fabs(value);
    for (int places = 1; places <= kMostPlaces; ++places) {
        const double scaled = magnitude * kPowers[places];
        if (!(scaled < kLargest)) return false;
        // The nearest whole number: the product is off by less than a
        // sixteenth, so it is the digits of the decimal when there is one;
        // below 2^50 adding a half is exact, so the cast rounds correctly.
        const auto digits =
            static_cast<std::uint64_t>(scaled + 0.5);  // NOLINT(bugprone-incorrect-roundings)
        // Both exact, so the quotient is the double nearest the decimal,
        // the one reading the text gives.
        if (static_cast<double>(digits) / kPowers[places] != magnitude) continue;
        out = writeDecimal(value < 0, digits, places, out);
        return true;
    }
    return false;
}

// Any value but a whole one below 10^15: the short way, else the general
// conversion. A trace writes each employee's amounts and ratios several
// times, so the texts are kept, a few hundred a thread, for the values
// they were made for.
class FractionTexts {
public:
    char* write(double value, char* out) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Kept& kept = kept_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
        if (kept.size > 0 && kept.bits == bits) return std::copy_n(kept.text, kept.size, out);
        char* end = out;
        if (!writeShortFraction(value, end))
            end = std::to_chars(out, out + kPlainNumberSize, value, std::chars_format::fixed).ptr;
        const auto size = static_cast<std::size_t>(end - out);
        if (size <= sizeof kept.text) {
            kept.bits = bits;
            kept.size = static_cast<std::uint8_t>(size);
            std::copy_n(out, size, kept.text);
        }
        return end;
    }

private:
    static constexpr int kSlotBits = 8;
    struct Kept {
        std::uint64_t bits = 0;
        std::uint8_t size = 0;  // 0: nothing kept
        char text[31] = {};
    };
    Kept kept_[std::size_t{1} << kSlotBits];
};

}  // namespace

char* writePlainNumber(double value, char* out) {
    if (!std::isfinite(value) || value == 0.0) {
        *out++ = '0';
        return out;
    }
    // Whole values, most amounts, need no more than their digits.
    const double magnitude = std::fabs(value);
    if (magnitude < kLargest) {
        const auto whole = static_cast<std::uint64_t>(magnitude);
        if (static_cast<double>(whole) == magnitude) return writeDecimal(value < 0, whole, 0, out);
    }
    thread_local FractionTexts texts;
    return texts.write(value, out);
}

std::string plainNumber(double value) {
    char buffer[kPlainNumberSize];
    return std::string(buffer, writePlainNumber(value, buffer));
}

std::string plainNumber(std::int64_t value) { return std::to_string(value); }

void appendPlainNumber(std::string& to, double value) {
    char buffer[kPlainNumberSize];
    to.append(buffer, writePlainNumber(value, buffer));
}

void appendPlainNumber(std::string& to, std::int64_t value) {
    char buffer[24];
    to.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string twoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

bool isNumberText(std::string_view text) {
    std::string_view t = trimBlanks(text);
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
    const std::size_t whole = digitRun(t);
    if (whole == 0) return false;
    t.remove_prefix(whole);
    if (t.empty()) return true;
    if (t.front() != '.') return false;
    t.remove_prefix(1);
    const std::size_t fraction = digitRun(t);
    return fraction > 0 && fraction == t.size();
}

double textToReal(std::string_view text) {
    // Most texts read are short amounts: those take the exact short way.
    if (double value = 0.0; readShortDecimal(text, value)) return value;
    if (!isNumberText(text)) return 0.0;
    const std::string_view t = unsignedPlus(text);
    double value = 0.0;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    if (result.ec == std::errc{}) return value;
    // Out of range: a text with a non-zero whole part is beyond the largest
    // double and reads as the largest of its sign (never infinite); any other
    // lies below the smallest step and reads as 0.
    const std::string_view whole = t.substr(0, t.find('.'));
    if (whole.find_first_of("123456789") == std::string_view::npos) return 0.0;
    const double largest = std::numeric_limits<double>::max();
    return t.front() == '-' ? -largest : largest;
}

std::int32_t textToWhole(std::string_view text) {
    if (!isNumberText(text)) return 0;
    std::string_view t = unsignedPlus(text);
    const bool negative = t.front() == '-';
    if (negative) t.remove_prefix(1);
    // Worked on the digits modulo 2^32, so any length of text wraps exactly.
    std::uint32_t magnitude = 0;
    for (std::size_t i = 0, n = digitRun(t); i < n; ++i)
        magnitude = magnitude * 10u + static_cast<std::uint32_t>(t[i] - '0');
    if (negative) magnitude = 0u - magnitude;
    return static_cast<std::int32_t>(magnitude);
}

std::int32_t truncateWhole(double value) {
    // Within the range the conversion itself truncates toward zero.
    if (value > -2147483649.0 && value < 2147483648.0) return static_cast<std::int32_t>(value);
    if (!std::isfinite(value)) return 0;
    constexpr double twoTo32 = 4294967296.0;
    // fmod is exact, so the wrap matches the two's-complement one.
    double r = std::fmod(std::trunc(value), twoTo32);
    if (r < 0) r += twoTo32;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(r));
}

}  // namespace kolt3
