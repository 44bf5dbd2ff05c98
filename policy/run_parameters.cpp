/*
 * Fills the CalcContext with the settings of a run and decides whether the run goes on.
 * readRunParameters comes first: debug settings, then the period dates and the UVT value, which
 * both report through c.LOC_MALDEF. Only when that flag stays 0 does it read the run-level
 * parameters, the period ends as day numbers and the PRF record. The per-employee functions fill
 * more fields of the same context and check nothing.
 */
#include "policy/run_parameters.h"

#include "base/dates.h"
#include "context/parameter_names.h"
#include "context/parameter_reading.h"
#include "context/web_mode.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

// RetDebug decides about the header after the narrowing: a parameter of 256 is stored as 0, so no
// header is written.
void readDebugParameters(CalcContext& c, host::Host& h) {
    // A byte: the number wraps as the byte does.
    c.RetDebug = static_cast<std::uint8_t>(paramWhole(readParam(h, param::RetDebug)));
    c.RetDebugEmp = readParam(h, param::RetDebugEmp);
    if (c.RetDebug != 0) writeRunHeader(c, h);
    switchOnForTracedEmployee(c);
}

// Resets LOC_MALDEF, so it has to run before readUvtOfYear, which only ever raises the flag.
// packedToDay gives 0 for an empty or impossible date and a negative number for dates before
// 27.12.1800; all of these count as missing.
void checkPeriodDates(CalcContext& c, host::Host& h) {
    const host::Globals& g = h.data.globals();
    c.LOC_MALDEF = 0;
    if (packedToDay(g.GLO_F_I) <= 0) c.LOC_MALDEF = 1;
    if (packedToDay(g.GLO_F_F) <= 0) c.LOC_MALDEF = 1;
}

void readUvtOfYear(CalcContext& c, host::Host& h) {
    const host::Globals& g = h.data.globals();
    c.RetVlrUVT = h.payroll.LEERESSO_P("UVT", g.SYF_ANO.str(), 1, 0);
    // Written as a negated comparison so that a NaN also stops the run; "<= 0.0" would let it
    // through.
    if (!(c.RetVlrUVT > 0.0)) {
        logDirect(h, "Tabla ESSO ValorUVT No encontrado , para el A\xD1O SYF:ANO ", g.SYF_ANO);
        c.LOC_MALDEF = 1;
    }
}

// Serves both reasons for stopping with the same text about dates. A missing UVT can be told apart
// by the log line readUvtOfYear wrote before.
void stopRun(host::Host& h) {
    if (isWebMode(h.data.globals())) {
        logLine(h,
                " PRAX : Fechas para el recalculo MAL DEFINIDAS, ATENCION proceso no continuado ");
    } else {
        h.runtime.messageBox("Fechas para el recalculo MAL DEFINIDAS ",
                             "ATENCION proceso no continuado", host::Icon::Question,
                             host::Buttons::Ok, host::Answer::Ok);
    }
}

void readRunLevelParameters(CalcContext& c, host::Host& h) {
    c.RetSemBas = readParam(h, param::RetSemBas, ParamKey::Concept, "AG", "AG");
    c.RetSemPen = readParam(h, param::RetSemPen, ParamKey::Concept, "AG", "AG");
    c.RetSemPm1Ps1 = readParam(h, param::RetSemPm1Ps1);
    c.RetSemPm1Ps2 = readParam(h, param::RetSemPm1Ps2);
    c.RetSemPm1Ps3 = readParam(h, param::RetSemPm1Ps3);
    c.PrfDenomina_1 = paramWhole(readParam(h, param::RetSemDenB));
    c.PrfDen1Prop = readParam(h, param::RetDen1Prop);
    c.PrfDenomina_2 = paramWhole(readParam(h, param::RetSemDenP));
    c.PrfDenomina_3 = paramWhole(readParam(h, param::RetSemDenS));
    c.RetAgTik = readParam(h, param::RetAgTik);
    c.RetAgrupa_2 = readParam(h, param::RetAgrupa_2);
    c.RetAgrupa_Int = readParam(h, param::RetAgrupa_Int);
    c.PrfDenomina_4 = paramWhole(readParam(h, param::RetSemDenD));
}

// A failed selection is reported but does not stop the run: next() is still called and
// readRunParameters still returns true.
void loadPolicyRecord(CalcContext& c, host::Host& h) {
    c.LOC_SQLPRF = "SELECT * FROM PRF";
    h.data.setSelection(host::File::PRF, c.LOC_SQLPRF.str());
    if (h.data.errorCode() != 0) {
        const std::string text = joinLine(h.data.errorText(), " prf ", h.data.dataSourceMessage());
        if (isWebMode(h.data.globals())) {
            logDirect(h, text);
        } else {
            h.runtime.stopPrompt(text);
        }
    }
    // Whether a row came is not looked at: without one the record keeps
    // what it held.
    h.data.next(host::File::PRF);
}

}  // namespace

bool readRunParameters(CalcContext& c, host::Host& h) {
    host::Globals& g = h.data.globals();
    setTabCConcept(g, h.data.cpt().Concepto);
    readDebugParameters(c, h);
    checkPeriodDates(c, h);
    readUvtOfYear(c, h);
    // Looked at only after both checks, so a run with bad dates still logs a missing UVT.
    if (c.LOC_MALDEF == 1) {
        stopRun(h);
        return false;
    }
    setTabCConcept(g, h.data.cpt().Concepto);
    readRunLevelParameters(c, h);
    // Both day numbers are above 0 here, since checkPeriodDates stopped the run otherwise.
    c.LOC_F_INI = packedToDay(g.GLO_F_I);
    c.LOC_F_FIN = packedToDay(g.GLO_F_F);
    trace(c, h, " LOC:F_INI ", D6{double(c.LOC_F_INI)}, " LOC:F_FIN ", D6{double(c.LOC_F_FIN)});
    loadPolicyRecord(c, h);
    return true;
}

void readEmployeeParametersFirst(CalcContext& c, host::Host& h) {
    c.RetSinActEMP = readParam(h, param::RetSinActEMP);
    c.RetSemPm1Ps4 = readParam(h, param::RetSemPm1Ps4);
    c.RettopProc1 = paramWhole(readParam(h, param::RettopProc1));
    c.PRf_NPAG = readParam(h, param::PRf_NPAG);
    c.RetAgrupa_Otr = readParam(h, param::RetAgrupa_Otr);
}

void readEmployeeParametersSecond(CalcContext& c, host::Host& h) {
    c.RetTipAu = readParam(h, param::RetTipAu);
    c.RteAgrup_Cpt_Au = readParam(h, param::RteAgrup_Cpt_Au, ParamKey::Concept, "AG", "AG");
    c.PrfFechaCorte = paramDay(readParam(h, param::RetFechaCorte));
    c.RetSinDivDen = readParam(h, param::RetSinDivDen);
    c.RteBaseMes = readParam(h, param::RteBaseMes);
    // Overwrites the field that readUvtOfYear filled for the whole run; from here on the
    // parameter's value counts, without the check for being above 0.
    c.RetVlrUVT = paramReal(readParam(h, param::RetVlrUVT));
    c.RteTopDias = paramWhole(readParam(h, param::RteTopDias));
    c.Prf_TipCld = readParam(h, param::Prf_TipCld);
    c.TopDed = paramReal(readParam(h, param::TopDed));
    // A short: the number wraps as the short does.
    c.PRF_Vrb_Dep =
        static_cast<std::int16_t>(paramWhole(readParam(h, param::PRF_Vrb_Dep, ParamKey::TabC)));
    c.PrfFechaCorteE = paramDay(readParam(h, param::PrfFechaCorteE));
}

}  // namespace kolt3
