/*
 * Walks the selected employees one record at a time, sharing one CalcContext and the host's
 * current EMP record between the steps. selectEmployees builds the SQL; prepareEmployee and
 * preparePeriod then each may pass an employee over by returning false. For the others the
 * denominators and the name are set before calculateEmployee runs the policy, lists the result and
 * updates the record. The context outlives the employee, so these steps set its fields back as
 * they go. Once beginEmployee has been called, a normal return comes after either discardEmployee,
 * when ERR is above 0, or keepEmployee.
 */
#include "policy/employee_loop.h"

#include <cmath>
#include <string>
#include <utility>

#include "base/dates.h"
#include "base/text.h"
#include "calc/periods/calendar.h"
#include "calc/periods/denominators.h"
#include "context/web_mode.h"
#include "host/log_lines.h"
#include "output/report.h"
#include "output/text_export.h"
#include "output/trace_log.h"
#include "policy/calculation_sequence.h"
#include "policy/procedure_rules.h"
#include "policy/run_parameters.h"

namespace kolt3 {

namespace words = host::log_words;

namespace {

// The comparison must ignore case: a web run stores this destination in upper case, and an exact
// match would leave it without employee lines.
bool toTextFile(host::Host& h) { return sameTextNoCase(h.data.globals().SYF_DESTINO, "Archivo"); }

void selectEmployees(CalcContext& c, host::Host& h) {
    host::Globals& g = h.data.globals();
    c.LOC_SQLEMP = "SELECT * FROM EMP WHERE EMP.ESTADO = " + h.payroll.FNSQLFMT(" ") + " AND " +
                   "EMP.IND_P_LIQ <> " + h.payroll.FNSQLFMT("0");
    // In parentheses, so that a filter holding OR cannot reach past the
    // fixed conditions to retired employees or those not to be settled.
    if (!rtrim(g.GLO_FILTRADO).empty()) {
        c.LOC_SQLEMP = std::string(c.LOC_SQLEMP.trimmed()) + " AND (" +
                       std::string(rtrim(g.GLO_FILTRADO)) + ")";
    }
    trace(c, h, " FILTRADO ", Trim{c.LOC_SQLEMP});
    c.LOC_F_FIN = packedToDay(g.GLO_F_F);
    trace(c, h, " RetDebugEmp ", Trim{c.RetDebugEmp}, " LOC:F_FIN ", D6{double(c.LOC_F_FIN)},
          " GLO:F_F ", D6{double(packedToDay(g.GLO_F_F))});

    const std::string sql(c.LOC_SQLEMP.trimmed());
    h.data.setSelection(host::File::EMP, sql);
    if (h.data.errorCode() == 0) return;
    const std::string text =
        joinLine(h.data.errorText(), " ", h.data.dataSourceMessage(), " ", sql);
    // A web run has nobody to answer a prompt, so the error goes straight to the log. An
    // interactive run gets the SQL on the clipboard and the same text in a stop prompt.
    if (isWebMode(g)) {
        logDirect(h, text);
    } else {
        h.runtime.setClipboard(sql);
        h.runtime.stopPrompt(text);
    }
}

// Steps up to the procedure rule of the first stage. False: next employee.
bool prepareEmployee(CalcContext& c, host::Host& h) {
    host::Globals& g = h.data.globals();
    const host::EmpRecord& e = h.data.emp();
    c.LOC_F_INI = packedToDay(g.GLO_F_I);
    c.LOC_F_FIN = packedToDay(g.GLO_F_F);
    c.LOC_ING_BRUT = 0.0;
    writeEmployeeHeader(c, h);
    // Seniority starting on or after the end of the period leaves nothing to calculate. The return
    // comes before the trace switching below, so the flag stays as the previous employee left it.
    if (seniorityDate(h) >= c.LOC_F_FIN) return false;

    switchOffForEmployee(c);
    c.RPT_BASE.store(0.0);
    c.FmtAmount15.store(0.0);
    switchOnForEmployee(c, h);
    writeEmployeeStartLine(c, h);

    readEmployeeParametersFirst(c, h);
    traceDirect(c, h, " EMP:EMPLEADO ", e.EMPLEADO, " PRf:NPAG ", c.PRf_NPAG, " CPT:Concepto ",
                h.data.cpt().Concepto, " RetAgrupa_Otr ", c.RetAgrupa_Otr);
    if (sameText(c.PRf_NPAG, "S")) {
        traceDirect(c, h, words::kSettledElsewhere, c.PRf_NPAG);
        return false;
    }
    // Zero or a negative value means the minimum was not set. Rule A in procedureStage2 compares
    // the days worked with this number, so the default must be in place before then.
    if (c.RettopProc1 <= 0) c.RettopProc1 = 360;
    // procedureStage1 and procedureStage2 may overwrite RetSinActEMP, so the setting as read is
    // copied first; the traces show both.
    c.RetSinActEMPOrg = c.RetSinActEMP.str();
    trace(c, h, words::kEmployee, Trim{e.EMPLEADO}, words::kRule, c.RetSemPm1Ps4,
          " EMP:Procedimto ", e.Procedimto, " RetSinActEMP ", c.RetSinActEMP,
          words::kOriginalSetting, c.RetSinActEMPOrg, " RettopProc1 ", c.RettopProc1);
    return procedureStage1(c, h);
}

// Steps from the second group of parameters to the minimum-days check.
// False: next employee.
bool preparePeriod(CalcContext& c, host::Host& h) {
    const host::EmpRecord& e = h.data.emp();
    const std::int32_t hire = seniorityDate(h);
    c.LOC_MOVDEN = 0;
    c.LOC_MOVDENSAL = 0;
    readEmployeeParametersSecond(c, h);
    c.F_I = c.LOC_F_INI;
    // Both start from the record's procedure. The procedure rules change only LOC_PROCEDIMTO2, so
    // LOC_PROCEDIMTO still holds the old one after updateEmployee has written the record.
    c.LOC_PROCEDIMTO = e.Procedimto.str();
    c.LOC_PROCEDIMTO2 = e.Procedimto.str();
    trace(c, h, " **************Para la Politica KOLT3  Inicia Debug para ", Trim{e.APELLIDOS}, " ",
          Trim{e.NOMBRES}, " RteBaseMes ", c.RteBaseMes, " RetVlrUVT ", c.RetVlrUVT, " RteTopDias ",
          c.RteTopDias, " Prf:TipCld ", c.Prf_TipCld);
    trace(c, h, " EMP:F_ANTIGUEDAD ", D6{double(hire)}, " LOC:F_INI ", D6{double(c.LOC_F_INI)},
          " LOC:F_FIN ", D6{double(c.LOC_F_FIN)});

    // Must be known before procedureStage2, whose rule A decides from it whether the record is
    // updated.
    c.LOC_DIASLAB = static_cast<std::int32_t>(days360(hire, c.LOC_F_FIN));
    trace(c, h, " Dias Laborados ", c.LOC_DIASLAB, " EMP:F_ANTIGUEDAD ", D6{double(hire)},
          " LOC:F_FIN ", D6{double(c.LOC_F_FIN)}, " EMP:Procedimto ", e.Procedimto, " RettopProc1 ",
          c.RettopProc1);
    procedureStage2(c, h);

    // With 0 there is no minimum: the check is skipped, F_I is not raised to the hire date here
    // and LOC_DIASPERIODO is not set here.
    if (c.RteTopDias > 0) {
        if (c.F_I < hire) c.F_I = hire;
        c.LOC_DIASPERIODO = static_cast<double>(days360(truncateWhole(c.F_I), c.LOC_F_FIN));
        trace(c, h, " Dias Laborados ", c.LOC_DIASPERIODO, " Tope en dias ", c.RteTopDias,
              " EMP:F_ANTIGUEDAD ", D6{double(hire)}, " F_I$ ", D6{c.F_I}, " LOC:F_FIN ",
              D6{double(c.LOC_F_FIN)});
        // The minimum itself is enough: with RteTopDias 90, an employee with 89 days is passed
        // over and one with 90 goes on.
        if (c.LOC_DIASPERIODO < c.RteTopDias) return false;
    }
    return true;
}

void setNames(CalcContext& c, host::Host& h) {
    const host::EmpRecord& e = h.data.emp();
    const std::string names =
        std::string(e.APELLIDOS.trimmed()) + " " + std::string(e.NOMBRES.trimmed());
    // Without a surname the joined text would start with the separating blank, which ltrim
    // removes.
    c.LOC_APENMB = ltrim(names);
    if (!isWebMode(h.data.globals())) h.runtime.progressText(c.LOC_APENMB.trimmed());
}

// Amounts so large that they overflow (from parameter texts of hundreds of
// digits, or sums near the limit of a real) would be listed as 0 without a
// word: such an employee is not calculated (ERR 3) and the log names the
// amount.
void checkFinite(CalcContext& c, host::Host& h) {
    const std::pair<const char*, double> amounts[] = {
        {"LOC:BASEVLR", c.LOC_BASEVLR}, {"LOC:Otros_Ing", c.LOC_Otros_Ing},
        {"wDedTIK", c.wDedTIK},         {"wDedObl", c.wDedObl},
        {"wDedsld", c.wDedsld},         {"DedSld", c.DedSld},
        {"DedViv", c.DedViv},           {"DedDep", c.DedDep},
        {"SalExcento", c.SalExcento},   {"Denom_1", c.Denom_1},
        {"BaseTabla", c.BaseTabla},     {"Tarifa", c.Tarifa},
    };
    for (const auto& [name, value] : amounts) {
        // Catches infinities and NaN alike. The first such amount in the list ends the check, so
        // the log names one amount even when several overflowed.
        if (std::isfinite(value)) continue;
        c.ERR = 3;
        logLine(h, words::kEmployee, Trim{h.data.emp().EMPLEADO}, words::kNotCalculated,
                "valor no finito en ", name, " ");
        return;
    }
}

// Steps from the calculation sequence to the update.
void calculateEmployee(CalcContext& c, host::Host& h) {
    const host::EmpRecord& e = h.data.emp();
    c.RPT_BASESAL.store(0.0);
    c.FmtAmount15.store(0.0);
    // The context still holds the previous employee's ERR; left above 0, it could stop this
    // employee after the first operation of the policy.
    c.ERR = 0;
    h.data.beginEmployee();
    CalculaPolitica(c, h);
    // Runs only after a policy without error, so that ERR 3 does not replace the code the policy
    // set.
    if (c.ERR == 0) checkFinite(c, h);
    trace(c, h, " Despues de politica ERR# ", c.ERR, " Sin Actualizar EMP ", Trim{c.RetSinActEMP},
          " % Ret Actual ", c.RPT_RFTE_ACT, " Procedimiento anterior ", e.Procedimto,
          " RetSemPm1Ps4 ", c.RetSemPm1Ps4);
    if (c.ERR > 0) {
        logLine(h, words::kErrorAfterPolicy, c.ERR, " RetSinActEMP ", Trim{c.RetSinActEMP},
                " % Ret Actual ", c.RPT_RFTE_ACT, " Procedimiento anterior ", e.Procedimto);
        // An employee that is not calculated leaves nothing written.
        h.data.discardEmployee();
        return;
    }
    // The order matters here. Stage 3 may set the percentage to 0 and choose LOC_PROCEDIMTO2, so
    // it precedes the listing and the text line; updateEmployee comes after them, as it can set
    // LOC_PROCEDIMTO2 to 2.
    procedureStage3(c, h);
    if (!isWebMode(h.data.globals())) printReportDetail(c, h);
    if (toTextFile(h)) appendEmployeeLine(c, h);
    c.LOC_NUMEMP = c.LOC_NUMEMP + 1;
    updateEmployee(c, h);
    h.data.keepEmployee();
}

// A false from either preparation step ends the employee before beginEmployee, so there is nothing
// to discard and LOC_NUMEMP does not move.
void processEmployee(CalcContext& c, host::Host& h) {
    if (!prepareEmployee(c, h)) return;
    if (!preparePeriod(c, h)) return;
    calculaDenominadores(c, h);
    setNames(c, h);
    calculateEmployee(c, h);
}

}  // namespace

void walkEmployees(CalcContext& c, host::Host& h) {
    c.LOC_NUMEMP = 0;
    selectEmployees(c, h);
    while (h.data.next(host::File::EMP)) processEmployee(c, h);
    // The count covers employees calculated without error, so this line also appears when the
    // selection found some but each was passed over or ended with ERR above 0.
    if (c.LOC_NUMEMP <= 0) {
        logLine(h, "Calculos no realizados - Revise filtrado ", Trim{c.LOC_SQLEMP});
    }
}

}  // namespace kolt3
