// Reading named run parameters of the policy's concept and converting them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"

namespace kolt3 {

// Which key a parameter read passes to VARCPTGEN.
enum class ParamKey {
    Concept,   // CPT:Concepto, the optional last argument left out
    Concept0,  // CPT:Concepto, the last argument given as 0
    TabC,      // characters 6 to 9 of GLO:TAB_C, the last argument given as 0
};

// The parameter's text as VARCPTGEN returns it ("No", "No" by default).
[[nodiscard]] std::string readParam(host::Host& h, std::string_view name,
                                    ParamKey key = ParamKey::Concept, std::string_view d1 = "No",
                                    std::string_view d2 = "No");

// Characters 6 to 9 of GLO:TAB_C (where the driver keeps the concept code).
[[nodiscard]] std::string tabCConcept(const host::Globals& g);
// Copies the concept code into characters 6 to 9 of GLO:TAB_C.
void setTabCConcept(host::Globals& g, std::string_view conceptCode);

// Conversions of a parameter text.
[[nodiscard]] std::int32_t paramWhole(std::string_view text);  // number
[[nodiscard]] double paramReal(std::string_view text);         // real
[[nodiscard]] double paramDiv100(std::string_view text);       // real / 100, decimal
[[nodiscard]] double paramTimes100(std::string_view text);     // real * 100, decimal
// A number read as paramTimes100 reads it, without the factor: a text that
// is not a number, or whose value lies beyond the range of a normal double
// (too large, or too small to be told from 0), gives 0. Always finite.
[[nodiscard]] double paramNumber(std::string_view text);
// A flag: on when its first character, upper-cased, is "S".
[[nodiscard]] bool paramFlag(std::string_view text);
// A text holding a day number, converted to a decimal number and then to a
// whole day number.
[[nodiscard]] std::int32_t paramDay(std::string_view text);

}  // namespace kolt3
