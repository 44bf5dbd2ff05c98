// The named parameters the policy reads for its concept, for the command
// that lists and sets them.
#pragma once

#include <span>
#include <string_view>

namespace kolt3 {

enum class ParamKind { Text, Number, Real, Date };

struct ParameterInfo {
    const char* name;
    const char* arrivesAs;  // the text an undefined parameter arrives as
    ParamKind kind;
    const char* meaning;  // shown to payroll staff (Spanish)
};

[[nodiscard]] std::span<const ParameterInfo> policyParameters();
// The parameter with this name (compared without regard to case), or null.
[[nodiscard]] const ParameterInfo* findParameter(std::string_view name);

}  // namespace kolt3
