#include "policy/parameter_catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/dates.h"
#include "host/memory/memory_host.h"
#include "policy/run_flow.h"
#include "tests/support/web_run.h"

namespace kolt3 {
namespace {

using testing::kJan1;
using testing::kJun30;
constexpr std::int32_t kApr1 = kJan1 + 90;

// The names of the parameters one web run of a small company asks the
// host for. Each setting is a (name, value) pair stored for the concept;
// the company has a long-standing employee with salary, bonuses and health
// paid and every deduction declared, and one who joined after the health
// window's end.
std::set<std::string>
namesAskedFor(const std::vector<std::pair<std::string, std::string>>& settings) {
    host::memory::MemoryHost mem;
    testing::setUpWebRun(mem, "T");
    mem.setLegal("UVT", "2025", 100);
    for (const auto& [name, value] : settings) mem.setParam("RF01", name, value);
    mem.addGrouping("BASE", "SAL");
    mem.addGrouping("BASE", "BON");
    mem.addGrouping("BSAL", "SAL");
    mem.addGrouping("BONO", "BON");
    mem.addGrouping("SALU", "EPS");
    host::PrfRecord& prf = testing::setUpTwoRowTable(mem);
    prf.Vrb_Sld = 1;  // declared variables: prepaid health 1, housing 2
    prf.N_Var_Trab = 2;
    for (const auto& [code, hire] : {std::pair{"E1", kJan1 - 3000}, std::pair{"E2", kApr1 + 30}}) {
        host::EmpRecord e;
        e.EMPLEADO = code;
        e.APELLIDOS = "APELLIDO";
        e.NOMBRES = "NOMBRE";
        e.F_ANTIGUEDAD = dayToPacked(hire);
        e.Procedimto = "2";
        mem.addEmployee(e);
        mem.setWorkerVariable(code, 1, 200'000);
        mem.setWorkerVariable(code, 2, 300'000);
        mem.setWorkerVariable(code, 3, 1);  // dependants
        for (int m = 0; m < 6; ++m) {
            mem.addHistory(code, "SAL", kJan1 + 30 * m + 10, 3'000'000);
            mem.addHistory(code, "BON", kJan1 + 30 * m + 10, 200'000);
            mem.addHistory(code, "EPS", kJan1 + 30 * m + 10, 120'000);
        }
    }
    runKolt3(mem.host());
    std::set<std::string> names;
    for (const auto& call : mem.calls)
        if (call.function == "VARCPTGEN") names.insert(call.args.at(0));
    return names;
}

// Every name the policy asks the host for is one of the catalog's, spelt
// as the catalog spells it (the command lists and stores that spelling);
// and every name of the catalog is asked for by some run.
TEST(ParameterCatalog, HoldsEveryNameThePolicyAsksFor) {
    const std::vector<std::pair<std::string, std::string>> common = {
        {"RetDebug", "0"},
        {"RetDebugEmp", ""},
        {"RetSemBas", "BASE"},
        {"RetSemDenB", "6"},
        {"RetSemDenP", "6"},
        {"RetSemDenS", "6"},
        {"RetSemDenD", "6"},
        {"RetVlrUVT", "100"},
        {"RetSinActEMP", "N"},
        {"RetSemPm1Ps4", "A"},
        {"RetAgTik", "BONO"},
        {"RetAgBaseTik", "BSAL"},
        {"PrfAgrup_Cpt_Sl", "SALU"},
        {"PrfAgr_Ded_Sl", "SALU"},
        {"Prf:VaribSldObl", "SALUD"},
        {"RteTopDias", "0"},
        {"Prf:Fechaini", std::to_string(kJan1)},
        {"Prf:Fechafin", std::to_string(kApr1)},
        {"Prf:FechafinN", std::to_string(kJun30)},
        {"Prf:NoVerAnt", "N"},
        {"Prf:VerPerAct", "S"},
        {"RetNSalTopeBas", "1000000"},
        {"RetSalTopeBas", "UVT"},
        {"PRF:Vrb_Dep", "3"},
    };
    auto with = [&](std::vector<std::pair<std::string, std::string>> more) {
        more.insert(more.begin(), common.begin(), common.end());
        return more;
    };
    std::set<std::string> asked;
    for (const auto& settings : {with({{"RetFechaCorte", "0"}, {"PrfFechaCorteE", "0"}}),
                                 with({{"RetFechaCorte", std::to_string(kApr1)},
                                       {"PrfFechaCorteE", std::to_string(kApr1)}})}) {
        const std::set<std::string> names = namesAskedFor(settings);
        asked.insert(names.begin(), names.end());
    }
    std::set<std::string> catalog;
    for (const ParameterInfo& p : policyParameters()) catalog.insert(p.name);
    for (const std::string& name : asked)
        EXPECT_EQ(catalog.count(name), 1u) << name << " is not in the catalog";
    for (const std::string& name : catalog)
        EXPECT_EQ(asked.count(name), 1u) << name << " is never asked for";
    EXPECT_EQ(catalog.size(), policyParameters().size()) << "a name stands twice in the catalog";
}

TEST(ParameterCatalog, FindsNamesWithoutRegardToCase) {
    ASSERT_NE(findParameter("retfechacorte"), nullptr);
    EXPECT_STREQ(findParameter("retfechacorte")->name, "RetFechaCorte");
    EXPECT_EQ(findParameter("RetFechaCorte ")->kind, ParamKind::Date);
    EXPECT_EQ(findParameter("RetNoExiste"), nullptr);
}

}  // namespace
}  // namespace kolt3
