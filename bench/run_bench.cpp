// Speed of a whole run on the in-memory host: employees per second with the
// trace off and on, so the cost of tracing stays visible.
#include <benchmark/benchmark.h>

#include <string>

#include "base/dates.h"
#include "context/run_globals.h"
#include "host/memory/memory_host.h"
#include "policy/run_flow.h"

namespace {

using kolt3::host::memory::MemoryHost;

// Day numbers 180 apart, as the two dates are in a year without 29 February.
constexpr std::int32_t kJan1 = 82185;
constexpr std::int32_t kJun30 = 82365;

// Only RetDebug depends on traced, so both benchmarks work on the same employees and history.
void setUpCompany(MemoryHost& mem, int employees, bool traced) {
    kolt3::setRunGlobals(mem.globals(), {true, kJan1, kJun30, "2026", "BENCH", "/tmp/"});
    mem.cpt().Concepto = "RF01";
    mem.setLegal("UVT", "2026", 52374);
    const char* params[][2] = {{"RetDebug", traced ? "1" : "0"},
                               {"RetDebugEmp", ""},
                               {"RetSemBas", "BASE"},
                               {"RetSemPen", "PENS"},
                               {"RetSemDenB", "13"},
                               {"RetSemDenP", "12"},
                               {"RetSemDenS", "12"},
                               {"RetSemDenD", "13"},
                               {"RetVlrUVT", "52374"},
                               {"RetSinActEMP", "N"},
                               {"RetSemPm1Ps4", "A"},
                               {"PrfAgrup_Cpt_Sl", "SALU"},
                               {"PrfAgr_Ded_Sl", "SALU"},
                               {"Prf:VaribSldObl", "SALUD_OBLIGATORIA"},
                               {"RetAgTik", "BONO"},
                               {"RetAgBaseTik", "BASE"}};
    for (const auto& p : params) mem.setParam("RF01", p[0], p[1]);
    // These names tie the data together: a parameter above names a group, the group is paired with
    // a code, and each history entry below carries such a code, as RetSemBas gives BASE and BASE
    // gives SAL.
    mem.addGrouping("BASE", "SAL");
    mem.addGrouping("PENS", "PEN");
    mem.addGrouping("SALU", "EPS");
    mem.addGrouping("BONO", "BON");
    // Rows after the first start where the one before ends, and their last figure carries on from
    // there, rounded: (150 - 95) × 19% = 10.45 gives 10, and (360 - 150) × 28% + 10 = 68.8 gives
    // 69.
    mem.addTableRow({"383", 0, 95, 0, 0, 0});
    mem.addTableRow({"383", 95, 150, 19, 95, 0});
    mem.addTableRow({"383", 150, 360, 28, 150, 10});
    mem.addTableRow({"383", 360, {}, 33, 360, 69});
    kolt3::host::PrfRecord prf;
    prf.Clase_TImp = "383";
    mem.prfRow = prf;
    for (int i = 0; i < employees; ++i) {
        kolt3::host::EmpRecord e;
        e.EMPLEADO = std::to_string(1000 + i);
        e.APELLIDOS = "APELLIDO";
        e.NOMBRES = "NOMBRE";
        e.F_ANTIGUEDAD = kolt3::dayToPacked(kJan1 - 400);
        e.Procedimto = "2";
        mem.addEmployee(e);
        const double salary = 3'000'000.0 + 50'000.0 * i;
        for (int m = 0; m < 6; ++m) {
            // One day in each month from January to June: m = 0 gives 82199, 15 January, and m = 5
            // gives 82349, 14 June, still before kJun30.
            const std::int32_t day = kJan1 + 30 * m + 14;
            mem.addHistory(e.EMPLEADO.str(), "SAL", day, salary);
            mem.addHistory(e.EMPLEADO.str(), "PEN", day, salary * 0.04);
            mem.addHistory(e.EMPLEADO.str(), "EPS", day, salary * 0.04);
            mem.addHistory(e.EMPLEADO.str(), "BON", day, 200'000.0);
        }
    }
}

// A new host is built for every iteration with the clock stopped, so set-up stays out of the
// figure and no run meets what an earlier one left.
void runCompany(benchmark::State& state, bool traced) {
    const int employees = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        MemoryHost mem;
        setUpCompany(mem, employees, traced);
        state.ResumeTiming();
        kolt3::runKolt3(mem.host());
        benchmark::DoNotOptimize(mem.traceLines.size());
    }
    // Counting employees rather than runs makes the rate comparable between the two company sizes.
    state.SetItemsProcessed(state.iterations() * employees);
}

void BM_RunUntraced(benchmark::State& state) { runCompany(state, false); }
void BM_RunTraced(benchmark::State& state) { runCompany(state, true); }

BENCHMARK(BM_RunUntraced)->Arg(50)->Arg(200);
BENCHMARK(BM_RunTraced)->Arg(50)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
