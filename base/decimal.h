// Decimal rounding and decimal arithmetic on numeric texts.
#pragma once

#include <string>
#include <string_view>

namespace kolt3 {

// The decimal text of a value rounded half away from zero to `decimals`
// places, worked on the value's decimal form at 15 significant digits (so
// 2.675 gives "2.68" and 0.125 gives "0.13"). No grouping; "-" when negative;
// a result that rounds to zero is "0" (or "0.00"), never "-0".
std::string roundedDecimal(double value, int decimals);

// The same text written at out, which holds kRoundedDecimalSize bytes;
// its length. For formatting without a temporary string.
constexpr std::size_t kRoundedDecimalSize = 1024;
std::size_t writeRoundedDecimal(double value, int decimals, char* out);

// The same rounding as a number.
double roundDecimal(double value, int decimals);

// A numeric text multiplied by 10^power in exact decimal arithmetic, then
// taken as the nearest double: shiftedNumber("20", -2) is 0.2 exactly as
// the double 0.2. A text that is not a number (see isNumberText) gives 0.
double shiftedNumber(std::string_view text, int power);

}  // namespace kolt3
