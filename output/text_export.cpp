/*
 * Writes records of columns ended by "|" to the host's text file. makeExportNew has to come first,
 * because it sets the thread's state that the later calls rely on; lines then pass through
 * appendLine, and closeExport ends the file. The first error from making, appending or closing is
 * logged, and after it further lines are dropped silently, so callers get no result to check.
 */
#include "output/text_export.h"

#include <array>
#include <string>

#include "base/dates.h"
#include "base/picture.h"
#include "base/text.h"
#include "output/trace_log.h"

namespace kolt3 {

namespace {

// The separators count towards this width as well as the column texts.
constexpr std::size_t kLineWidth = 255;

// The export file of this thread: its name and whether it already failed,
// so that one failure is reported once.
struct ExportState {
    std::string name;
    bool failed = false;
};
thread_local ExportState exportState;

// Callers pass on whatever the host returned; an empty text means success. Setting the flag also
// makes appendLine skip all later lines.
void reportFailure(host::Host& h, std::string_view error) {
    if (error.empty() || exportState.failed) return;
    exportState.failed = true;
    logDirect(h, " Archivo ", exportState.name, " no se pudo escribir: ", error);
}

void appendLine(host::Host& h, std::string_view line) {
    if (exportState.failed) return;
    reportFailure(h, h.runtime.textAppend(line));
}

// A text column must not carry the separator or a line break, which would
// shift the reader's columns: they are written as blanks.
std::string safeColumn(std::string_view text) {
    std::string s(text);
    for (char& ch : s) {
        if (ch == '|' || ch == '\r' || ch == '\n') ch = ' ';
    }
    return s;
}

// Formats from the field's value and not from its text(), so the picture given here decides the
// digits in the file, whatever picture the listing uses.
std::string exported(const PictureText& field, const char* picture) {
    return format(field.value(), picture);
}

}  // namespace

// An empty text still adds its "|", which keeps later columns in place. With 250 characters in the
// line, a text of 4 ends exactly at 255 and returns false; a text of 6 would reach 257, so its
// last character and the separator are lost and the result is true.
bool addColumn(std::string& line, std::string_view text) {
    std::string next(rtrim(line));
    next += text;
    next += '|';
    const bool cutOff = next.size() > kLineWidth;
    if (cutOff) next.resize(kLineWidth);
    line = std::move(next);
    return cutOff;
}

void makeExportNew(host::Host& h, std::string_view name) {
    // Replaced before the file is made, so that a failure is logged under the new name and an
    // earlier file's failure does not silence this one.
    exportState = ExportState{std::string(name), false};
    reportFailure(h, h.runtime.textMakeNew(name));
}

void writeHeaderLine(host::Host& h) {
    // The order must match the columns of appendEmployeeLine. The headings take 228 characters and
    // their separators 21, 249 in all, so one more heading of over 5 characters would be cut
    // without notice.
    static constexpr std::array<const char*, 21> headings = {
        "EMPLEADO",      "NOMBRE",          "PTO ANTERIOR",     "PTO ACTUAL",
        "PORC ANTERIOR", "PORC ACTUAL",     "BASE TOTAL DEV",   "OTROS ING SAL",
        "TOTAL PENS Y AFC", "DED. VIVIENDA", "DED. SALUD",      "DED. DEPEND",
        "BASE SALUD",    "RENTA EXCENTAS",  "BASE ",            "SAL EXCENTO",
        "BASE GRAVABLE", "BASE MES",        "BASE UVT",         "FCHA ANTIGUEDAD",
        "DIV DEV"};
    std::string line;
    for (const char* heading : headings) addColumn(line, heading);
    appendLine(h, line);
}

void appendEmployeeLine(const CalcContext& c, host::Host& h) {
    const host::EmpRecord& e = h.data.emp();
    const std::array<std::string, 21> columns = {
        safeColumn(e.EMPLEADO.trimmed()),
        safeColumn(c.LOC_APENMB.trimmed()),
        safeColumn(c.LOC_PROCEDIMTO.trimmed()),
        safeColumn(c.LOC_PROCEDIMTO2.trimmed()),
        exported(c.RPT_RFTE_ANT, "@N5.2"),
        exported(c.RPT_RFTE_ACT, "@N5.2"),
        exported(c.RPT_SALARIO, "@N13"),
        exported(c.RPT_OTROS_ING, "@N13"),
        exported(c.RPT_DED_OBL, "@N12"),
        exported(c.RPT_VAR_VIV, "@N10"),
        exported(c.RPT_VAR_SAL, "@N10"),
        exported(c.RPT_VAR_DEP, "@N10"),
        exported(c.RPT_BASESAL, "@N12"),
        exported(c.RPT_OTROS_ING, "@N13"),
        exported(c.RPT_BASE_GRAVA, "@N15.2"),
        exported(c.RPT_SLR_EXN, "@N15"),
        exported(c.RPT_BASE_GRAV, "@N15.2"),
        exported(c.RPT_BASE_GRAVM, "@N15.2"),
        exported(c.RPT_BASE, "@N15.2"),
        formatDate(packedToDay(e.F_ANTIGUEDAD)),
        exported(c.FmtDenom_1, "@N5.2"),
    };
    std::string line;
    bool cutOff = false;
    // addColumn stands on the left of || on purpose: the other way round, the first cut would stop
    // the remaining columns from being added.
    for (const std::string& column : columns) cutOff = addColumn(line, column) || cutOff;
    appendLine(h, line);
    // The reader takes 255-character records, so the cut stays; the log
    // names the employee whose last columns were lost.
    if (cutOff) {
        logLine(h, " Linea del archivo plano cortada a 255 caracteres para el empleado ",
                Trim{e.EMPLEADO});
    }
}

void appendExportLine(host::Host& h, std::string_view line) { appendLine(h, line); }

void closeExport(host::Host& h) {
    const std::string error = h.runtime.textClose();
    reportFailure(h, error);
}

}  // namespace kolt3
