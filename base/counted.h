// A count with its noun in the number it takes: "1 empleado",
// "2 empleados", "0 empleados".
#pragma once

#include <string>
#include <string_view>

namespace kolt3 {

// The noun in the singular for 1 (and -1), in the plural otherwise.
std::string counted(long long n, std::string_view singular, std::string_view plural);

// The noun alone, as the count takes it, for a phrase that puts the
// number elsewhere.
std::string_view nounFor(long long n, std::string_view singular, std::string_view plural);

}  // namespace kolt3
