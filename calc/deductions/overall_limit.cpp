#include "calc/deductions/overall_limit.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "calc/periods/exempt_income.h"
#include "context/parameter_names.h"
#include "context/parameter_reading.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

void readLimitParameters(CalcContext& c, host::Host& h) {
    c.RetLimGlbPor = paramNumber(readParam(h, param::RetLimGlbPor));
    c.RetLimGlbUVT = paramNumber(readParam(h, param::RetLimGlbUVT));
    c.RetLimGlbObl = paramFlag(readParam(h, param::RetLimGlbObl));
    c.RetLimGlbOtr = paramFlag(readParam(h, param::RetLimGlbOtr));
}

// The income the percentage applies to: the income less the listed health
// and whatever of the mandatory deductions and other income stays outside.
double netIncome(const CalcContext& c) {
    double net = c.LOC_BASEVLR - c.RPT_BASESAL.value();
    if (!c.RetLimGlbObl) net = net - c.wDedObl;
    if (!c.RetLimGlbOtr) net = net - c.LOC_Otros_Ing;
    return net;
}

// The limit in UVT over the same months and UVT values as the exempt cap.
double uvtLimit(const CalcContext& c) {
    if (tookSplitCap(c))
        return c.RetLimGlbUVT * (c.RetVlrUVT1 * c.DenomExc1 + c.RetVlrUVT * c.DenomExc2);
    return c.RetLimGlbUVT * c.RetVlrUVT * c.Denom_4;
}

// The smaller of the limits set, never below 0; none when no limit is set
// or none of them is a finite number.
std::optional<double> overallLimit(const CalcContext& c, double net) {
    std::optional<double> limit;
    auto consider = [&limit](double candidate) {
        if (!std::isfinite(candidate)) return;
        limit = limit ? std::min(*limit, candidate) : candidate;
    };
    if (c.RetLimGlbPor > 0) consider((c.RetLimGlbPor / 100) * net);
    if (c.RetLimGlbUVT > 0) consider(uvtLimit(c));
    if (limit) limit = std::max(*limit, 0.0);
    return limit;
}

// An amount above 0 gives way by as much of the excess as it holds.
void giveWay(double& amount, double& excess) {
    if (!(excess > 0) || !(amount > 0)) return;
    const double cut = std::min(excess, amount);
    amount = amount - cut;
    excess = excess - cut;
}

}  // namespace

void applyOverallLimit(CalcContext& c, host::Host& h) {
    readLimitParameters(c, h);
    if (!(c.RetLimGlbPor > 0) && !(c.RetLimGlbUVT > 0)) return;
    const double net = netIncome(c);
    const std::optional<double> limit = overallLimit(c, net);
    if (!limit) return;

    double total = c.SalExcento + c.DedDep + c.DedSld + c.DedViv;
    if (c.RetLimGlbOtr) total = total + c.LOC_Otros_Ing;
    if (c.RetLimGlbObl) total = total + c.wDedObl;
    trace(c, h, " Limite global RetLimGlbPor ", c.RetLimGlbPor, " RetLimGlbUVT ", c.RetLimGlbUVT,
          " Ingreso neto ", net, " Limite ", *limit, " Total ", total);
    if (!(total > *limit)) return;

    double excess = total - *limit;
    giveWay(c.SalExcento, excess);
    giveWay(c.DedDep, excess);
    giveWay(c.DedSld, excess);
    giveWay(c.DedViv, excess);
    if (c.RetLimGlbOtr) giveWay(c.LOC_Otros_Ing, excess);
    if (c.RetLimGlbObl) giveWay(c.wDedObl, excess);
    c.RPT_VAR_VIV.store(c.DedViv);
    c.RPT_VAR_SAL.store(c.DedSld);
    c.RPT_VAR_DEP.store(c.DedDep);
    if (c.RetLimGlbOtr) c.RPT_OTROS_ING.store(c.LOC_Otros_Ing);
    trace(c, h, " Limite global aplicado Exento ", c.SalExcento, " Dependiente ", c.DedDep,
          " Salud ", c.DedSld, " Vivienda ", c.DedViv, " Otros ing ", c.LOC_Otros_Ing,
          " Deducciones obligatoria ", c.wDedObl);
}

}  // namespace kolt3
