// The conversions of run-parameter texts and the concept code kept in
// GLO:TAB_C. Input: the parameter text.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "context/parameter_reading.h"
#include "fuzz/fuzz_input.h"

using namespace kolt3;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::string_view text = in.rest();
    (void)paramWhole(text);
    (void)paramReal(text);
    (void)paramDiv100(text);
    (void)paramTimes100(text);
    (void)paramDay(text);
    // The numbers of the overall limit: finite, 0 or a normal double.
    const double number = paramNumber(text);
    if (!std::isfinite(number) ||
        (number != 0.0 && std::fabs(number) < std::numeric_limits<double>::min()))
        std::abort();
    (void)paramFlag(text);

    host::Globals g;
    setTabCConcept(g, text);
    const std::string code = tabCConcept(g);
    if (code.size() != 4 ||
        code !=
            std::string(text.substr(0, 4)).append(4 - std::min<std::size_t>(4, text.size()), ' '))
        std::abort();
    return 0;
}
