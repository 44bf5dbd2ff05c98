// What the tests of the listing's report and of its text export share: a
// memory host and one employee's calculated line, 1001 PEREZ ANA, whose
// values each test changes where its pictures need it.
#pragma once

#include <gtest/gtest.h>

#include "base/dates.h"
#include "context/calc_context.h"
#include "host/memory/memory_host.h"

namespace kolt3::test_support {

class ListedEmployeeTest : public ::testing::Test {
protected:
    host::memory::MemoryHost mem;
    host::Host& h = mem.host();
    CalcContext c;

    void SetUp() override {
        host::EmpRecord& e = mem.emp();
        e.EMPLEADO = "1001";
        e.F_ANTIGUEDAD = dayToPacked(82185 + 73);  // 15.03.2026
        c.LOC_APENMB = "PEREZ ANA";
        c.LOC_PROCEDIMTO = "1";
        c.LOC_PROCEDIMTO2 = "2";
        c.RPT_RFTE_ANT.store(4.5);
        c.RPT_RFTE_ACT.store(4.08);
        c.RPT_SALARIO.store(1234567.89);
        c.RPT_OTROS_ING.store(2500);
        c.RPT_DED_OBL.store(12.6);
        c.RPT_BASESAL.store(4.25);
        c.RPT_SLR_EXN.store(70.86);
        c.RPT_BASE_GRAVA.store(283.15);
        c.RPT_BASE_GRAV.store(212);
        c.RPT_BASE_GRAVM.store(35);
        c.RPT_BASE.store(0);
    }
};

}  // namespace kolt3::test_support
