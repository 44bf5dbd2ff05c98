/*
 * Prints recorded runs, or one employee's values across runs, to standard output. historyCommand
 * checks the format, opens the database and reads the rows; runsTable or seriesTable turns them
 * into a Table of texts, and write hands that to the writer for the format. Each builder has two
 * layouts, a complete one for CSV and JSON and a shorter one for the text table, chosen by
 * forTools. Columns are matched by position alone, so the headings or keys, the numeric flags and
 * the cells of a row must be changed together.
 */
#include "cli/history_command.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/number_text.h"
#include "base/text.h"
#include "cli/errors.h"
#include "cli/history_common.h"
#include "host/data_source_error.h"
#include "host/history/run_history.h"
#include "host/run_abort.h"

namespace kolt3::cli {

namespace {

using host::EmployeeRow;
using host::RunSummary;

// One output table: headings and rows of texts, written in the chosen
// format. Numbers stay plain in CSV and JSON (listed in `numeric`).
struct Table {
    std::vector<std::string> keys;      // CSV headings and JSON keys
    std::vector<std::string> headings;  // the text table's
    // One flag for each cell of a row: right-aligned in the text table, written without quotes in
    // JSON. The CSV writer does not look at it.
    std::vector<bool> numeric;
    std::vector<std::vector<std::optional<std::string>>> rows;  // nothing: no value
};

// Works in two passes, widths first and lines after. Widths count characters through utf8Length
// rather than bytes, so accented words still line up. They start from the headings, so a row with
// more cells than headings would index past the end.
void writeText(const Table& t, std::ostream& out) {
    std::vector<std::size_t> widths;
    for (const auto& h : t.headings) widths.push_back(utf8Length(h));
    for (const auto& row : t.rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], utf8Length(row[i].value_or("")));
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::string pad(widths[i] - utf8Length(cells[i]), ' ');
            // Numbers get their padding in front, texts behind, and a text in the last column gets
            // none. In a column seven wide, 12 is written as five spaces and 12.
            text += t.numeric[i] ? pad + cells[i] : cells[i] + (i + 1 < cells.size() ? pad : "");
            if (i + 1 < cells.size()) text += "  ";
        }
        out << rtrim(text) << '\n';
    };
    line(t.headings);
    for (const auto& row : t.rows) {
        std::vector<std::string> cells;
        for (const auto& cell : row) cells.push_back(cell.value_or(""));
        line(cells);
    }
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b comes out as "a""b".
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char ch : text) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + "\"";
}

void writeCsv(const Table& t, std::ostream& out) {
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            out << (i > 0 ? "," : "") << csvField(cells[i]);
        out << "\r\n";
    };
    line(t.keys);
    for (const auto& row : t.rows) {
        std::vector<std::string> cells;
        // A missing value and an empty text both become an empty field here, while the JSON output
        // keeps them apart.
        for (const auto& cell : row) cells.push_back(cell.value_or(""));
        line(cells);
    }
}

std::string jsonString(const std::string& text) {
    std::string s = "\"";
    for (const char ch : text) {
        // Where char is signed, the bytes of an accented letter are negative and would pass the
        // test for below 0x20; the unsigned copy prevents that.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            s += '\\';
            s += ch;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            s += escaped;
        } else {
            s += ch;
        }
    }
    return s + "\"";
}

void writeJson(const Table& t, std::ostream& out) {
    out << "[";
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        out << (r > 0 ? ",\n " : "\n ") << "{";
        for (std::size_t i = 0; i < t.keys.size(); ++i) {
            const auto& cell = t.rows[r][i];
            out << (i > 0 ? ", " : "") << jsonString(t.keys[i]) << ": ";
            // A missing value is null even in a numeric column. Numeric cells go out unquoted, so
            // their text must already be a JSON number.
            if (!cell) out << "null";
            else out << (t.numeric[i] ? *cell : jsonString(*cell));
        }
        out << "}";
    }
    // With no rows the bracket closes on the same line, giving [].
    out << (t.rows.empty() ? "]\n" : "\n]\n");
}

void write(const Table& t, const std::string& format) {
    if (format == "csv") return writeCsv(t, std::cout);
    if (format == "json") return writeJson(t, std::cout);
    writeText(t, std::cout);
}

std::optional<std::string> num(std::optional<double> value) {
    if (!value) return std::nullopt;
    return plainNumber(*value);
}
std::optional<std::string> num(double value) { return plainNumber(value); }
// The exit code is cast to long at the calls to reach this overload: a plain int converts equally
// well to double and to int64_t, and the call would be ambiguous.
std::optional<std::string> num(std::int64_t value) { return plainNumber(value); }

std::string period(const RunSummary& r) {
    if (r.settings.from.empty() && r.settings.to.empty()) return "";
    return r.settings.from + " a " + r.settings.to;
}

Table runsTable(const std::vector<RunSummary>& runs, bool forTools) {
    Table t;
    t.keys = {"corrida",
              "tipo",
              "deshace",
              "inicio",
              "fin",
              "usuario",
              "concepto",
              "desde",
              "hasta",
              "ano",
              "modo",
              "destino",
              "filtro",
              "empresa",
              "version",
              "codigo_salida",
              "seleccionados",
              "listados",
              "actualizados",
              "cambiados",
              "no_calculados",
              "pasados_por_alto",
              "no_restaurados",
              "listado",
              "traza"};
    // 25 flags, one for each key above. The year is flagged as text and so is quoted in JSON.
    t.numeric = {true,  false, true,  false, false, false, false, false, false,
                 false, false, false, false, false, false, true,  true,  true,
                 true,  true,  true,  true,  true,  false, false};
    if (!forTools) {
        // The text table keeps what a payroll user reads at a glance.
        t.headings = {"Corrida",   "Tipo",    "Inicio",   "Usuario", "Concepto",
                      "Periodo",   "Modo",    "Destino",  "Selecc.", "Listados",
                      "Actualiz.", "Cambios", "No calc.", "Pasados", "Salida"};
        t.numeric = {true, false, false, false, false, false, false, false,
                     true, true,  true,  true,  true,  true,  true};
    }
    for (const RunSummary& r : runs) {
        const bool undo = r.kind == host::RunKind::Undo;
        if (forTools) {
            t.rows.push_back({num(r.id),
                              kindText(r.kind),
                              r.undoes ? num(*r.undoes) : std::nullopt,
                              r.settings.started,
                              r.settings.ended,
                              r.settings.user,
                              r.settings.conceptCode,
                              r.settings.from,
                              r.settings.to,
                              r.settings.year,
                              r.settings.mode,
                              r.settings.destination,
                              r.settings.filter,
                              r.settings.company,
                              r.settings.version,
                              num(static_cast<long>(r.settings.exitCode)),
                              num(r.selected),
                              num(r.listed),
                              num(r.updated),
                              num(r.changed),
                              num(r.notCalculated),
                              num(r.passedOver),
                              num(r.leftAlone),
                              r.settings.listingFile,
                              r.settings.traceFile});
        } else {
            const std::string kind =
                undo ? "reversión de " + std::to_string(r.undoes.value_or(0)) : "corrida";
            // An undo leaves mode, listed and not calculated blank, and its Pasados column shows
            // the employees left alone instead of those passed over. The stars unwrap the text so
            // that both arms of each choice convert to a string.
            t.rows.push_back({num(r.id), kind, r.settings.started, r.settings.user,
                              r.settings.conceptCode, period(r), undo ? "" : r.settings.mode,
                              r.settings.destination, num(r.selected), undo ? "" : *num(r.listed),
                              num(r.updated), num(r.changed), undo ? "" : *num(r.notCalculated),
                              undo ? *num(r.leftAlone) : *num(r.passedOver),
                              num(static_cast<long>(r.settings.exitCode))});
        }
    }
    return t;
}

// Has the same two layouts as runsTable. The text one leaves out the employee's code and name,
// which historyCommand prints once above the table, and also the changed flag and the listed
// procedure. Tools get the outcome from host::outcomeWord, people the Spanish phrase from
// outcomeText.
Table seriesTable(const std::vector<EmployeeRow>& rows, bool forTools) {
    Table t;
    t.keys = {"corrida",
              "tipo",
              "inicio",
              "empleado",
              "nombre",
              "resultado",
              "procedimiento_anterior",
              "porcentaje_anterior",
              "procedimiento_nuevo",
              "porcentaje_nuevo",
              "cambio",
              "procedimiento_listado",
              "porcentaje_listado",
              "base_mes",
              "base_uvt",
              "motivo"};
    t.numeric = {true,  false, false, false, false, false, false, true,
                 false, true,  false, false, true,  true,  true,  false};
    if (!forTools) {
        t.headings = {"Corrida",     "Tipo",    "Inicio",    "Resultado", "Proc. ant.", "% ant.",
                      "Proc. nuevo", "% nuevo", "% listado", "Base mes",  "Base UVT",   "Motivo"};
        t.numeric = {true, false, false, false, false, true, false, true, true, true, true, false};
    }
    for (const EmployeeRow& r : rows) {
        if (forTools) {
            t.rows.push_back({num(r.runId), kindText(r.runKind), r.runStarted, r.code, r.name,
                              host::outcomeWord(r.outcome), r.procedureBefore,
                              num(r.percentageBefore), r.procedureAfter, num(r.percentageAfter),
                              r.changed ? "si" : "no", r.procedureListed, num(r.percentageListed),
                              num(r.monthlyBase), num(r.baseUvt), r.reason});
        } else {
            // A missing amount stays a blank cell instead of reading as zero.
            const auto amount = [](std::optional<double> v) {
                return v ? std::optional<std::string>(twoDecimals(*v)) : std::nullopt;
            };
            t.rows.push_back({num(r.runId), kindText(r.runKind), r.runStarted,
                              outcomeText(r.outcome), r.procedureBefore,
                              twoDecimals(r.percentageBefore), r.procedureAfter,
                              twoDecimals(r.percentageAfter), amount(r.percentageListed),
                              amount(r.monthlyBase), amount(r.baseUvt), r.reason});
        }
    }
    return t;
}

}  // namespace

int historyCommand(const HistoryOptions& o) {
    // Checked before the database is opened, so a mistyped format fails without touching it.
    if (o.format != "texto" && o.format != "csv" && o.format != "json") {
        throw usageError("--format", "formato desconocido '" + o.format + "' (texto, csv o json)");
    }
    const bool forTools = o.format != "texto";
    HistoryStore db = HistoryStore::open(o.db);
    try {
        if (!o.employee.empty()) {
            // Asking for one employee needs the history tables and fails without them; listing the
            // runs treats their absence as an empty result further down.
            requireHistory(db);
            const auto rows = db.runs().employeeSeries(o.employee);
            if (rows.empty()) {
                throw UsageError("el empleado " + o.employee +
                                 " no aparece en ninguna corrida del "
                                 "historial de " +
                                 db.name());
            }
            // Written only in the text format, because an extra line would break a reader of CSV
            // or JSON. rows is not empty here, so back() is valid; the name shown is the one in
            // the last row returned.
            if (!forTools)
                std::cout << "Empleado " << rows.back().code << "  " << rows.back().name << '\n';
            write(seriesTable(rows, forTools), o.format);
            return kCompleted;
        }
        if (!db.runs().hasHistory()) {
            // A database the runs of this version have not touched yet.
            if (!forTools) {
                std::cout << "La base de datos " << db.name()
                          << " no tiene corridas registradas todavía.\n";
                return kCompleted;
            }
            // Tools still get well-formed output: the heading line alone in CSV, an empty array in
            // JSON.
            write(runsTable({}, true), o.format);
            return kCompleted;
        }
        write(runsTable(db.runs().listRuns(), forTools), o.format);
    } catch (const host::DataSourceError& e) {
        throw databaseError(e);
    } catch (const host::RunAbort& e) {
        throw databaseError(e);
    }
    return kCompleted;
}

}  // namespace kolt3::cli
