/*
 * Fetches run parameters as text through the host's VARCPTGEN and turns that text into numbers and
 * flags. Callers read first with readParam, choosing which concept code keys the lookup, then pass
 * the text to the converter that suits the parameter.
 */
#include "context/parameter_reading.h"

#include <cmath>
#include <limits>

#include "base/decimal.h"
#include "base/number_text.h"
#include "base/text.h"

namespace kolt3 {

std::string tabCConcept(const host::Globals& g) { return g.GLO_TAB_C.str().substr(5, 4); }

// Only zero-based positions 5 to 8 change; the replacement must be four characters long, or
// whatever follows would shift.
void setTabCConcept(host::Globals& g, std::string_view conceptCode) {
    std::string tab = g.GLO_TAB_C.str();
    tab.replace(5, 4, fit(conceptCode, 4));
    g.GLO_TAB_C = tab;
}

// Concept and Concept0 use the current CPT record, the latter with an extra 0 argument; TabC takes
// the code held inside GLO_TAB_C.
std::string readParam(host::Host& h, std::string_view name, ParamKey key, std::string_view d1,
                      std::string_view d2) {
    switch (key) {
        case ParamKey::Concept: return h.payroll.VARCPTGEN(name, d1, d2, h.data.cpt().Concepto);
        case ParamKey::Concept0:
            return h.payroll.VARCPTGEN(name, d1, d2, h.data.cpt().Concepto, std::uint8_t{0});
        case ParamKey::TabC:
            return h.payroll.VARCPTGEN(name, d1, d2, tabCConcept(h.data.globals()),
                                       std::uint8_t{0});
    }
    return {};
}

std::int32_t paramWhole(std::string_view text) { return textToWhole(text); }

double paramReal(std::string_view text) { return textToReal(text); }

// Moves the decimal point two places left, so "25" reads as 0.25.
double paramDiv100(std::string_view text) { return shiftedNumber(text, -2); }

double paramTimes100(std::string_view text) { return shiftedNumber(text, 2); }

double paramNumber(std::string_view text) {
    const double value = shiftedNumber(text, 0);
    // A text beyond the largest double reads as the largest of its sign.
    const double magnitude = std::fabs(value);
    // The negated comparisons also catch NaN. Zero, subnormal values and the largest double, which
    // stands for overflow, all give 0.
    if (!(magnitude >= std::numeric_limits<double>::min()) ||
        !(magnitude < std::numeric_limits<double>::max()))
        return 0.0;
    return value;
}

// Only the first character counts: "SI" and "s" are true, " S" and empty text false.
bool paramFlag(std::string_view text) {
    return !text.empty() && (text.front() == 'S' || text.front() == 's');
}

std::int32_t paramDay(std::string_view text) { return textToWhole(text); }

}  // namespace kolt3
