/*
 * Decides, for employees on procedure 1, whether they are calculated, whether their record is
 * updated and which percentage and procedure are listed. The letter in RetSemPm1Ps4 picks the
 * rule, and the three stages run in order around the calculation, passing their decision on
 * through RetSinActEMP, RPT_RFTE_ACT and LOC_PROCEDIMTO2. updateEmployee comes last and serves
 * employees on either procedure.
 */
#include "policy/procedure_rules.h"

#include <string>

#include "base/dates.h"
#include "base/text.h"
#include "context/web_mode.h"
#include "host/log_lines.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace words = host::log_words;

namespace {

// Reads the live record, which updateEmployee changes to 2; a stage run after that update would do
// nothing.
bool onProcedure1(host::Host& h) { return sameText(h.data.emp().Procedimto, "1"); }

std::string ruleLetter(const CalcContext& c) { return upper(c.RetSemPm1Ps4.trimmed()); }

// "S" or "V": the employee record is not updated.
bool noUpdate(const CalcContext& c) {
    const std::string v = upper(c.RetSinActEMP.trimmed());
    return v == "S" || v == "V";
}

int periodStartMonth(host::Host& h) { return monthOf(packedToDay(h.data.globals().GLO_F_I)); }

}  // namespace

bool procedureStage1(CalcContext& c, host::Host& h) {
    if (!onProcedure1(h)) return true;
    const std::string rule = ruleLetter(c);
    if (rule == "S") {
        const host::EmpRecord& e = h.data.emp();
        logLine(h, words::kEmployee, Trim{e.EMPLEADO}, words::kRule, c.RetSemPm1Ps4,
                " EMP:Procedimto ", e.Procedimto, " RetSinActEMP ", c.RetSinActEMP);
        return false;
    }
    // Both letters let the calculation go on but make noUpdate true, so updateEmployee leaves the
    // record alone. They differ in stage 3, where N also clears a positive percentage.
    if (rule == "C") c.RetSinActEMP = "V";
    if (rule == "N") c.RetSinActEMP = "S";
    return true;
}

void procedureStage2(CalcContext& c, host::Host& h) {
    if (!onProcedure1(h)) return;
    const std::string rule = ruleLetter(c);
    if (rule == "A") {
        // Replaces the setting as read, whatever it was. With RettopProc1 at 360, 359 days give S
        // and no update, while 360 days give N and the record moves to procedure 2.
        c.RetSinActEMP = c.LOC_DIASLAB < c.RettopProc1 ? "S" : "N";
        trace(c, h, " RetSinActEMP ", c.RetSinActEMP);
    } else if (rule == "E") {
        const int month = periodStartMonth(h);
        trace(c, h, " RetSemPm1Ps4 Por E RetSinActEMP ", c.RetSinActEMP, " month(GLO:F_I) ", month);
        // A setting of S is kept even in December; other values are replaced according to the
        // month in which the period starts.
        if (c.RetSinActEMP.trimmed() != "S") {
            c.RetSinActEMP = month == 12 ? "N" : "S";
            trace(c, h, " RetSinActEMP ", c.RetSinActEMP);
        }
    }
}

void procedureStage3(CalcContext& c, host::Host& h) {
    if (!onProcedure1(h)) return;
    const std::string rule = ruleLetter(c);
    const double percentage = c.RPT_RFTE_ACT.value();
    if (rule == "N") {
        if (percentage > 0.0 && noUpdate(c)) c.RPT_RFTE_ACT.store(0.0);
    } else if (rule == "A") {
        trace(c, h, " RetSinActEMP ", c.RetSinActEMP);
        // A percentage of 0 leaves LOC_PROCEDIMTO2 as preparePeriod set it, the record's own
        // procedure.
        if (percentage > 0.0) {
            if (upper(c.RetSinActEMP.trimmed()) == "S") {
                c.RPT_RFTE_ACT.store(0.0);
                c.LOC_PROCEDIMTO2 = "1";
            } else {
                c.LOC_PROCEDIMTO2 = "2";
            }
        }
    } else if (rule == "E") {
        const int month = periodStartMonth(h);
        trace(c, h, " RetSemPm1Ps4 Por E RetSinActEMP ", c.RetSinActEMP, " month(GLO:F_I) ", month,
              " RPT:RFTE_ACT ", c.RPT_RFTE_ACT);
        // The month alone decides here, so a December period lists procedure 2 even when an S
        // setting keeps the record from being updated.
        if (month == 12) {
            c.LOC_PROCEDIMTO2 = "2";
        } else {
            c.RPT_RFTE_ACT.store(0.0);
            c.LOC_PROCEDIMTO2 = "1";
            trace(c, h, " RetSinActEMP ", c.RetSinActEMP);
        }
        trace(c, h, " RetSemPm1Ps4 Por E RetSinActEMP ", c.RetSinActEMP, " LOC:PROCEDIMTO2 ",
              c.LOC_PROCEDIMTO2, " RPT:RFTE_ACT ", c.RPT_RFTE_ACT);
    }
}

void updateEmployee(CalcContext& c, host::Host& h) {
    trace(c, h, words::kToUpdate, " RetSinActEMP ", c.RetSinActEMP, words::kOriginalSetting,
          c.RetSinActEMPOrg, " RPT:RFTE_ACT ", c.RPT_RFTE_ACT, " LOC:PROCEDIMTO2 ",
          c.LOC_PROCEDIMTO2);
    if (noUpdate(c)) return;
    host::EmpRecord& e = h.data.emp();
    e.PORC_RET = c.RPT_RFTE_ACT.value();
    e.Procedimto = "2";
    c.LOC_PROCEDIMTO2 = e.Procedimto.str();
    h.data.put(host::File::EMP);  // the result of the write is not looked at
    trace(c, h, " ACTUALIZANDO EMP RetSinActEMP ", c.RetSinActEMP, " RetSinActEMPOrg ",
          c.RetSinActEMPOrg, " RPT:RFTE_ACT ", c.RPT_RFTE_ACT, " LOC:PROCEDIMTO2 ",
          c.LOC_PROCEDIMTO2);
    if (!isWebMode(h.data.globals()) && c.RetDebug != 0) {
        // The code as stored, trailing blanks included, and the percentage
        // in its 7 characters.
        const host::Answer answer =
            h.runtime.messageBox(joinLine(e.EMPLEADO, " % ", c.RPT_RFTE_ACT), "Sigue Mostrando?",
                                 host::Icon::Information, host::Buttons::OkNo, host::Answer::Ok);
        // An answer other than Ok turns tracing off, and with it this question, until something
        // sets RetDebug again.
        if (answer != host::Answer::Ok) c.RetDebug = 0;
    }
}

}  // namespace kolt3
