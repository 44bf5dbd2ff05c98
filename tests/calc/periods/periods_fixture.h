// Shared set-up of the period tests: the employee 1001 of payroll type Q1
// as the current EMP record, and the review of absences of grouping AU.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/calc/calc_fixture.h"

namespace kolt3::testing {

// Adds the employee 1001 of payroll type Q1 and fetches it, as the
// employee loop leaves it.
inline void selectEmployee(host::memory::MemoryHost& mem) {
    host::EmpRecord e;
    e.EMPLEADO = kEmployee;
    e.TIPO_NOMINA = "Q1";
    mem.addEmployee(e);
    mem.setSelection(host::File::EMP, "SELECT");
    ASSERT_TRUE(mem.next(host::File::EMP));
}

// The review on, over grouping AU (concepts INC and VAC), with a record
// for payroll type Q1.
inline void reviewAbsences(host::memory::MemoryHost& mem, CalcContext& c) {
    mem.addPayrollType("Q1", "Quincenal");
    mem.addGrouping("AU", "INC");
    mem.addGrouping("AU", "VAC");
    c.RetSemPm1Ps3 = "A";
    c.RteAgrup_Cpt_Au = "AU";
}

// An absence of the employee in concept INC; on 2 March 2026 unless a day
// is given.
inline void absent(host::memory::MemoryHost& mem, double days, const char* type = "M",
                   std::int32_t on = 0) {
    mem.addAbsence({kEmployee, "INC", type, on != 0 ? on : day(2026, 3, 2), days});
}

}  // namespace kolt3::testing
