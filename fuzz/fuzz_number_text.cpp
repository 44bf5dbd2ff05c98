// Numbers as text and texts as numbers. Input: a text to read, and the
// bytes of a double to write and read back.
#include <cmath>
#include <cstdlib>

#include "base/decimal.h"
#include "base/number_text.h"
#include "fuzz/fuzz_input.h"

using namespace kolt3;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const double value = in.take<double>();
    const int power = in.take<std::int8_t>();
    const std::string_view text = in.rest();

    const bool number = isNumberText(text);
    const double real = textToReal(text);
    (void)textToWhole(text);
    (void)shiftedNumber(text, power);
    if (!number && real != 0.0) std::abort();  // not a number reads as 0
    (void)truncateWhole(real);
    (void)truncateWhole(value);
    (void)roundDecimal(value, power % 16);

    // The plain text of a finite value reads back as the same value.
    const std::string plain = plainNumber(value);
    if (!isNumberText(plain)) std::abort();
    if (std::isfinite(value) && textToReal(plain) != value && !(value == 0.0)) std::abort();
    (void)plainNumber(static_cast<std::int64_t>(in.take<std::int64_t>()));
    return 0;
}
