// Counts printed with the noun in the number the count takes.
#include "base/counted.h"

#include <gtest/gtest.h>

namespace kolt3 {
namespace {

// The size of the number decides, not its sign or last digit: -1 takes the singular like 1, while
// 11 and 21 take the plural. Zero is plural too. nounFor gives the noun alone, without the number.
TEST(Counted, OneTakesTheSingularEveryOtherCountThePlural) {
    struct Case {
        long long n;
        const char* text;
    };
    const Case cases[] = {
        {1, "1 empleado"},
        {0, "0 empleados"},
        {2, "2 empleados"},
        {-1, "-1 empleado"},
        {11, "11 empleados"},
        {21, "21 empleados"},
        {100000, "100000 empleados"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(counted(c.n, "empleado", "empleados"), c.text) << c.n;
    }
    EXPECT_EQ(counted(1, "línea", "líneas"), "1 línea");
    EXPECT_EQ(nounFor(1, "página", "páginas"), "página");
    EXPECT_EQ(nounFor(3, "página", "páginas"), "páginas");
}

}  // namespace
}  // namespace kolt3
