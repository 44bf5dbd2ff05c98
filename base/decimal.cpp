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

// A value at 15 significant digits: digits d0 d1 ... d14 meaning
// d0.d1...d14 x 10^exponent.
struct DecimalForm {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

DecimalForm decimalForm(double value) {
    // to_chars rounds the binary value correctly and, unlike printf, never
    // looks at the locale.
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   std::chars_format::scientific, significantDigits - 1)
                         .ptr;
    DecimalForm form;
    const char* p = buffer;
    if (*p == '-') {
        form.negative = true;
        ++p;
    }
    for (; *p != 'e'; ++p)
        if (*p != '.') form.digits += *p;
    ++p;
    const bool negativeExponent = *p == '-';
    std::from_chars(p + 1, end, form.exponent);
    if (negativeExponent) form.exponent = -form.exponent;
    return form;
}

// Adds one to a text of decimal digits.
void increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The magnitude rounded half away from zero, as a whole number of units of
// 10^-places.
std::string roundedUnits(const DecimalForm& form, int places) {
    const int kept = form.exponent + places + 1;
    if (kept >= significantDigits) return form.digits + std::string(kept - significantDigits, '0');
    if (kept < 0) return "0";
    std::string units = kept == 0 ? "0" : form.digits.substr(0, kept);
    if (form.digits[kept] >= '5') increment(units);
    return units;
}

// Units of 10^-places as a decimal text.
std::string unitsText(std::string units, int places) {
    if (places <= 0) {
        if (units != "0") units.append(-places, '0');
        return units;
    }
    if (units.size() <= static_cast<std::size_t>(places))
        units.insert(0, places + 1 - units.size(), '0');
    units.insert(units.size() - places, 1, '.');
    return units;
}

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
    const int places = std::clamp(decimals, -maxPlaces, maxPlaces);
    // A value that is not finite never reaches a field: it shows as zero.
    if (!std::isfinite(value) || value == 0.0) return unitsText("0", places);
    const DecimalForm form = decimalForm(value);
    const std::string units = roundedUnits(form, places);
    const bool zero = units.find_first_not_of('0') == std::string::npos;
    std::string text = unitsText(zero ? "0" : units, places);
    if (form.negative && !zero) text.insert(0, 1, '-');
    return text;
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
