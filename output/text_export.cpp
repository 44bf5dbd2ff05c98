#include "output/text_export.h"

#include <array>
#include <span>
#include <string>

#include "base/dates.h"
#include "base/picture.h"
#include "base/text.h"
#include "output/listed_values.h"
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

bool addColumn(std::string& line, std::string_view text) {
    // In place: the line loses its trailing blanks and takes the column.
    line.resize(rtrim(line).size());
    line += text;
    line += '|';
    const bool cutOff = line.size() > kLineWidth;
    if (cutOff) line.resize(kLineWidth);
    return cutOff;
}

void makeExportNew(host::Host& h, std::string_view name) {
    // Replaced before the file is made, so that a failure is logged under the new name and an
    // earlier file's failure does not silence this one.
    exportState = ExportState{std::string(name), false};
    reportFailure(h, h.runtime.textMakeNew(name));
}

std::string headerLine(std::span<const host::ListingColumn> columns) {
    std::string line;
    for (const host::ListingColumn& column : columns) addColumn(line, column.textHeading);
    return line;
}

std::string employeeLine(std::span<const host::ListingColumn> columns, const CalcContext& c,
                         const host::EmpRecord& e, bool& cutOff) {
    std::string line;
    cutOff = false;
    for (const host::ListingColumn& column : columns) {
        const ListedField f = listedField(column.value, c, e);
        std::string text;
        switch (column.kind) {
            case host::ListedKind::Text: text = safeColumn(rtrim(f.text)); break;
            case host::ListedKind::Amount: text = exported(*f.amount, column.textPicture); break;
            case host::ListedKind::Date: text = formatDate(packedToDay(*f.date)); break;
        }
        cutOff = addColumn(line, text) || cutOff;
    }
    return line;
}

void writeHeaderLine(host::Host& h) { appendLine(h, headerLine(host::kListingColumns)); }

void appendEmployeeLine(const CalcContext& c, host::Host& h) {
    const host::EmpRecord& e = h.data.emp();
    bool cutOff = false;
    appendLine(h, employeeLine(host::kListingColumns, c, e, cutOff));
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
