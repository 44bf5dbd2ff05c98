#include "base/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "base/number_text.h"
#include "base/text.h"

namespace kolt3 {

namespace {

constexpr int significantDigits = 15;
// Beyond these places a double at 15 significant digits has nothing left to
// round; the bound keeps the texts small.
constexpr int maxPlaces = 400;

// Unsigned numeric text with its decimal point moved `power` places to the
// right, written out in full.
std::string shiftedDigits(std::string_view t, int power) {
    const std::size_t point = std::min(t.find('.'), t.size());
    const std::string digits =
        std::string(t.substr(0, point)) + std::string(t.substr(std::min(point + 1, t.size())));
    const auto size = static_cast<std::int64_t>(digits.size());
    // Beyond this shift any digits overflow or vanish alike, so holding the
    // shift there keeps the text small without changing the result.
    const std::int64_t bound = size + maxPlaces;
    const std::int64_t newPoint =
        std::clamp(static_cast<std::int64_t>(point) + power, -bound, size + bound);
    if (newPoint <= 0) return "0." + std::string(static_cast<std::size_t>(-newPoint), '0') + digits;
    if (newPoint >= size)
        return digits + std::string(static_cast<std::size_t>(newPoint - size), '0');
    return digits.substr(0, newPoint) + "." + digits.substr(newPoint);
}

}  // namespace

std::string roundedDecimal(double value, int decimals) {
    char text[kRoundedDecimalSize];
    return std::string(text, writeRoundedDecimal(value, decimals, text));
}

std::size_t writeRoundedDecimal(double value, int decimals, char* out) {
    // On buffers: the longest text (309 whole digits, or 400 places) fits.
    const int places = std::clamp(decimals, -maxPlaces, maxPlaces);
    char units[kRoundedDecimalSize];
    std::size_t size = 0;
    bool negative = false;
    // A value that is not finite never reaches a field: it shows as zero.
    if (std::isfinite(value) && value != 0.0) {
        // The value at 15 significant digits, d0.d1...d14 x 10^exponent.
        char digits[significantDigits + 1];
        std::size_t count = 0;
        int exponent = 0;
        const double magnitude = std::fabs(value);
        if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
            // A whole number of at most 15 digits is its own decimal form
            // (most amounts are): its digits, then zeros.
            negative = value < 0;
            auto whole = static_cast<std::uint64_t>(magnitude);
            char reversed[significantDigits];
            int n = 0;
            for (; whole > 0; whole /= 10) reversed[n++] = static_cast<char>('0' + whole % 10);
            exponent = n - 1;
            for (int i = 0; i < n; ++i) digits[count++] = reversed[n - 1 - i];
            while (count < static_cast<std::size_t>(significantDigits)) digits[count++] = '0';
        } else {
            // to_chars rounds the binary value correctly and, unlike
            // printf, never looks at the locale.
            char buffer[40];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                           std::chars_format::scientific, significantDigits - 1)
                                 .ptr;
            const char* p = buffer;
            if (*p == '-') {
                negative = true;
                ++p;
            }
            for (; *p != 'e'; ++p)
                if (*p != '.') digits[count++] = *p;
            ++p;
            const bool negativeExponent = *p == '-';
            std::from_chars(p + 1, end, exponent);
            if (negativeExponent) exponent = -exponent;
        }
        // The magnitude rounded half away from zero, in units of 10^-places.
        const int kept = exponent + places + 1;
        if (kept >= significantDigits) {
            std::copy(digits, digits + count, units);
            size = count;
            std::fill_n(units + size, kept - significantDigits, '0');
            size += static_cast<std::size_t>(kept - significantDigits);
        } else if (kept < 0) {
            units[size++] = '0';
        } else {
            if (kept == 0) {
                units[size++] = '0';
            } else {
                std::copy(digits, digits + kept, units);
                size = static_cast<std::size_t>(kept);
            }
            if (digits[kept] >= '5') {
                std::size_t i = size;
                while (i > 0 && units[i - 1] == '9') units[--i] = '0';
                if (i > 0) {
                    ++units[i - 1];
                } else {
                    std::copy_backward(units, units + size, units + size + 1);
                    units[0] = '1';
                    ++size;
                }
            }
        }
    }
    const bool zero =
        std::find_if(units, units + size, [](char c) { return c != '0'; }) == units + size;
    if (zero) {
        units[0] = '0';
        size = 1;
    }
    std::size_t n = 0;
    if (negative && !zero) out[n++] = '-';
    if (places <= 0) {
        std::copy(units, units + size, out + n);
        n += size;
        if (!zero) {
            std::fill_n(out + n, -places, '0');
            n += static_cast<std::size_t>(-places);
        }
        return n;
    }
    // Zeros before the units up to one whole digit, and the point before
    // the last `places` of them.
    const auto decimalPlaces = static_cast<std::size_t>(places);
    const std::size_t lead = size <= decimalPlaces ? decimalPlaces + 1 - size : 0;
    const std::size_t total = lead + size;
    const std::size_t wholeDigits = total - decimalPlaces;
    for (std::size_t i = 0; i < total; ++i) {
        if (i == wholeDigits) out[n++] = '.';
        out[n++] = i < lead ? '0' : units[i - lead];
    }
    return n;
}

double roundDecimal(double value, int decimals) {
    // The number read from the rounded text, so it is the value a picture
    // text shows.
    return textToReal(roundedDecimal(value, decimals));
}

double shiftedNumber(std::string_view text, int power) {
    if (!isNumberText(text)) return 0.0;
    std::string_view t = ltrim(rtrim(text));
    std::string sign;
    if (t.front() == '+' || t.front() == '-') {
        if (t.front() == '-') sign = "-";
        t.remove_prefix(1);
    }
    return textToReal(sign + shiftedDigits(t, power));
}

}  // namespace kolt3
