// Numbers as plain text and numeric texts as numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kolt3 {

// The shortest decimal text that reads back as the same double, in fixed
// notation, without grouping or leading blanks, "-" when negative, no
// decimal part for a whole value: "100", "283.55", "-4.25", "1e22" as
// "10000000000000000000000". A negative zero is "0"; a value that is not
// finite is "0" (it never reaches a field).
std::string plainNumber(double value);

// Plain text of an integer.
std::string plainNumber(std::int64_t value);

// The characters writePlainNumber may write: the largest double has 309
// digits in fixed notation, the smallest subnormal needs 326 characters.
inline constexpr std::size_t kPlainNumberSize = 400;
// plainNumber's text written at out, which has room for kPlainNumberSize
// characters; returns the end of the text.
char* writePlainNumber(double value, char* out);
// plainNumber's text appended to a text, without a text of its own.
void appendPlainNumber(std::string& to, double value);
void appendPlainNumber(std::string& to, std::int64_t value);

// A number with two decimals and a point, "1.15": percentages and amounts
// as the run history shows them.
std::string twoDecimals(double value);

// After removing leading and trailing blanks: an optional sign, one or more
// digits, and optionally "." followed by one or more digits.
bool isNumberText(std::string_view text);

// The value of a numeric text; 0 when it is not a number.
double textToReal(std::string_view text);

// The value truncated toward zero, as a 32-bit integer that wraps as a
// two's-complement integer does; 0 when the text is not a number.
std::int32_t textToWhole(std::string_view text);

// A real truncated toward zero into 32 bits, wrapping; 0 when not finite.
std::int32_t truncateWhole(double value);

}  // namespace kolt3
