// Shared set-up of the income tests: the employee E001 on a memory host,
// and the first half of 2026 with the groupings the income bases are
// accumulated from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/calc/calc_fixture.h"

namespace kolt3::testing {

// The employee E001 as the current EMP record.
struct EmployeeFixture : CalcFixture {
    EmployeeFixture() { mem.emp().EMPLEADO = "E001"; }
};

// E001 from 1 January to 30 June 2026, Denom_1 6 and 3 months on each side
// of a cut-off, the taxable base in grouping BAS (concept SAL) and the
// interest in INT (ICE); OTR (OTI) and B2 (HEX) are defined for the tests
// that turn other income and base 2 on.
struct AccumulationFixture : EmployeeFixture {
    AccumulationFixture() {
        c.F_I = kJan1;
        c.LOC_F_FIN = kJun30;
        c.Denom_1 = 6;
        c.Denom11 = 3;
        c.Denom12 = 3;
        c.RetSemBas = "BAS";
        c.RetAgrupa_Int = "INT";
        mem.addGrouping("BAS", "SAL");
        mem.addGrouping("OTR", "OTI");
        mem.addGrouping("B2", "HEX");
        mem.addGrouping("INT", "ICE");
    }
    void pay(const std::string& code, std::int32_t day, double value) {
        mem.addHistory("E001", code, day, value);
    }
    // The groupings passed to O_SALPRO, trailing blanks removed, in order.
    std::vector<std::string> salproGroupings() const {
        std::vector<std::string> out;
        for (const auto& call : mem.calls)
            if (call.function == "O_SALPRO") out.emplace_back(rtrim(call.args.at(3)));
        return out;
    }
    bool accumulated(const std::string& grouping) const {
        for (const std::string& g : salproGroupings())
            if (g == grouping) return true;
        return false;
    }
};

}  // namespace kolt3::testing
