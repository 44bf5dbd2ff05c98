// Day numbers, calendar parts, packed dates, the 360-day count and ISO
// texts. Input: two day numbers, a packed date, then an ISO text.
#include <cstdlib>

#include "base/dates.h"
#include "fuzz/fuzz_input.h"

using namespace kolt3;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::int32_t a = in.take<std::int32_t>();
    const std::int32_t b = in.take<std::int32_t>();
    PackedDate packed;
    packed.day = in.take<std::uint8_t>();
    packed.month = in.take<std::uint8_t>();
    packed.year = in.take<std::uint16_t>();
    const std::string_view iso = in.rest();

    // Year, month and day of any 32-bit day number give the day back.
    const CivilDate civil = civilDate(a);
    if (dayNumber(civil.year, civil.month, civil.day) != a) std::abort();
    if (yearOf(a) != civil.year || monthOf(a) != civil.month || dayOf(a) != civil.day) std::abort();
    (void)days360(a, b);
    (void)days360EndCapped(a, b);

    const std::int32_t day = packedToDay(packed);
    if (day > 0 && packedToDay(dayToPacked(day)) != day) std::abort();
    const PackedDate again = dayToPacked(a);
    if (a > 0 && again.year != 0 && packedToDay(again) != a) std::abort();

    if (const auto read = isoToDay(iso)) {
        if (dayToIso(*read) != iso.substr(0, 10) && iso.size() == 10) std::abort();
    }
    (void)dayToIso(a);
    (void)dayToIso(static_cast<std::int64_t>(a) * b);
    return 0;
}
