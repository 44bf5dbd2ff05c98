/*
 * Builds the whole page of a run as one string, with its style and script inside it.
 * buildRunPage() writes the sections in order and splits the employees into listed and others; the
 * listed ones feed the chart and the sortable table, and every employee gets a detail block with
 * its history and its part of the trace. The HTML and the script are tied together by element ids,
 * class names and data attributes, so a change to one of these has to be made on both sides.
 * Amounts are carried twice, once formatted for reading and once as a key for sorting.
 */
#include "cli/view_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "base/decimal.h"
#include "base/number_text.h"
#include "base/text.h"
#include "cli/history_common.h"
#include "host/run_recorder.h"

namespace kolt3::cli {

namespace {

using host::EmployeeRow;
using host::RowOutcome;

// The kind decides three things: how a value is formatted, whether its cell is numeric, and
// whether the script compares the column as numbers or as text.
enum class Kind { Text, Percent, Pesos, Uvt, Date, Number };

struct Column {
    const char* heading;
    Kind kind;
};

// The listing's columns, in the order of its text file.
constexpr Column kColumns[] = {
    {"Empleado", Kind::Text},           {"Nombre", Kind::Text},
    {"Proc. ant.", Kind::Text},         {"Proc. act.", Kind::Text},
    {"% ant.", Kind::Percent},          {"% act.", Kind::Percent},
    {"Base total dev.", Kind::Pesos},   {"Otros ing. sal.", Kind::Pesos},
    {"Total pens. y AFC", Kind::Pesos}, {"Ded. vivienda", Kind::Pesos},
    {"Ded. salud", Kind::Pesos},        {"Ded. depend.", Kind::Pesos},
    {"Base salud", Kind::Pesos},        {"Rentas exentas", Kind::Pesos},
    {"Base", Kind::Pesos},              {"Sal. exento", Kind::Pesos},
    {"Base gravable", Kind::Pesos},     {"Base mes", Kind::Pesos},
    {"Base UVT", Kind::Uvt},            {"Fecha antigüedad", Kind::Date},
    {"Div. dev.", Kind::Number},
};
// listingCells() addresses some columns by position: 0 to 5, 17 for "Base mes" and 18 for "Base
// UVT". A column inserted before one of these shifts it, and the positions there have to follow.
constexpr std::size_t kListingColumns = std::size(kColumns);

// Splits the employees between the listing and the table of the others. Any outcome other than
// these two, such as PassedOver, lands among the others and gets no point in the chart.
bool isListed(const EmployeeRow& r) { return r.outcome == RowOutcome::Listed || r.outcome == RowOutcome::Updated; }

// The value rounded as the listing rounds (half away from zero), digits
// grouped in threes with ".", decimals after ",", "-" when negative.
std::string grouped(double value, int decimals) {
    // With 1234567.891 and two decimals this starts from "1234567.89". The sign and the fraction
    // are taken off first, so that the grouping below counts whole digits only, and the result is
    // "1.234.567,89".
    std::string digits = roundedDecimal(value, decimals);
    std::string sign;
    if (digits.starts_with("-")) {
        sign = "-";
        digits.erase(0, 1);
    }
    std::string fraction;
    if (const auto dot = digits.find('.'); dot != std::string::npos) {
        fraction = "," + digits.substr(dot + 1);
        digits.resize(dot);
    }
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in where the digits still to come are a multiple of three: in "1234567"
        // before the 2 (six left) and before the 5 (three left). The test on i keeps "123" from
        // becoming ".123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return sign + out + fraction;
}

// The sort key of a date shown as DD.MM.YYYY.
std::string dateKey(const std::string& shown) {
    // "05.03.2024" becomes "20240305", whose order as text is the order of the dates. Text of any
    // other shape gets an empty key and sorts ahead of the dates when ascending.
    if (shown.size() != 10 || shown[2] != '.' || shown[5] != '.') return "";
    return shown.substr(6, 4) + shown.substr(3, 2) + shown.substr(0, 2);
}

// One table cell. For amounts the two texts must stay apart: the script sorts with parseFloat,
// which would read "1.234,50" as 1.234.
struct Cell {
    std::string shown;
    std::string key;  // data-v: what sorting compares
    bool numeric = false;
};

// Makes one cell per entry of kColumns, in that order, whatever the row holds. The loop fills the
// cells from the listing line; a row without a line then gets the few values that the record and
// the report can give, and the rest stay blank.
std::vector<Cell> listingCells(const EmployeeRow& r) {
    const std::vector<std::string> columns =
        r.listingLine ? host::listingColumns(*r.listingLine) : std::vector<std::string>{};
    std::vector<Cell> cells;
    for (std::size_t i = 0; i < kListingColumns; ++i) {
        Cell c;
        const Kind kind = kColumns[i].kind;
        if (i == 0) {
            // Code and name come from the row and not from the line, so they are there even when
            // no text file was written.
            c.shown = c.key = r.code;
        } else if (i == 1) {
            c.shown = c.key = r.name;
        } else if (kind == Kind::Text || kind == Kind::Date) {
            // A line with fewer columns than the table leaves the cell blank; the test keeps the
            // index inside the vector.
            if (i < columns.size()) c.shown = std::string(rtrim(ltrim(columns[i])));
            c.key = kind == Kind::Date ? dateKey(c.shown) : c.shown;
        } else {
            c.numeric = true;
            // Without an amount both texts stay empty. The script takes an empty numeric key as
            // minus infinity, so such rows come first in ascending order instead of mixing with
            // real zeros.
            if (const auto value = host::listingAmount(columns, i)) {
                c.key = twoDecimals(*value);
                c.shown = kind == Kind::Pesos ? pesos(*value) : decimalEs(*value);
                if (kind == Kind::Percent) c.shown += " %";
            }
        }
        cells.push_back(std::move(c));
    }
    if (!r.listingLine) {
        // Without a text file the record gives the procedures and
        // percentages, and the report's detail the listed percentage and
        // the bases; without either, the new percentage only when it was
        // written back.
        const auto number = [&cells](std::size_t i, double value, std::string shown) {
            // Only the texts are set here. The loop has already marked these cells as numeric,
            // because columns 4, 5, 17 and 18 are neither text nor dates.
            cells[i].key = twoDecimals(value);
            cells[i].shown = std::move(shown);
        };
        cells[2].shown = cells[2].key = r.procedureBefore;
        // The procedure that the run listed wins over the one in the record, since the two may
        // differ when the employee was listed but not updated.
        cells[3].shown = cells[3].key = r.procedureListed.value_or(r.procedureAfter);
        number(4, r.percentageBefore, decimalEs(r.percentageBefore) + " %");
        if (r.percentageListed) {
            number(5, *r.percentageListed, decimalEs(*r.percentageListed) + " %");
        } else if (r.outcome == RowOutcome::Updated) {
            number(5, r.percentageAfter, decimalEs(r.percentageAfter) + " %");
        }
        if (r.monthlyBase) number(17, *r.monthlyBase, pesos(*r.monthlyBase));
        if (r.baseUvt) number(18, *r.baseUvt, decimalEs(*r.baseUvt));
    }
    return cells;
}

// Codes without a text of their own are shown as the bare number, so a new exit code still appears
// on the page.
std::string exitText(int code) {
    switch (code) {
        case 0: return "0 (completada)";
        case 1: return "1 (detenida en su validación: fechas o valor UVT)";
        case 4: return "4 (completada; una salida no se pudo escribir)";
        default: return std::to_string(code);
    }
}

// Appends one pair to the data list. The value is escaped and an empty one shows as a dash, but
// the term goes in as it is and must be fixed text that is already valid HTML.
void definition(std::string& html, const char* term, const std::string& value) {
    html += "<dt>" + std::string(term) + "</dt><dd>" + (value.empty() ? "—" : escapeHtml(value)) + "</dd>\n";
}

// The new percentage of a listed employee: the listing's when it has one.
double newPercentage(const EmployeeRow& r) { return r.percentageListed.value_or(r.percentageAfter); }

int direction(const EmployeeRow& r) {
    const double before = std::round(r.percentageBefore * 100.0);
    const double after = std::round(newPercentage(r) * 100.0);
    return after > before ? 1 : (after < before ? -1 : 0);
}

// Rounds the largest percentage up to a readable end of the axis: 0.4 gives 1, 7.2 gives 8 and
// 23.1 gives 25. The result is at least 1, which matters because chart() divides by it.
double axisTop(double max) {
    if (max <= 1.0) return 1.0;
    if (max <= 10.0) return std::ceil(max);
    return std::ceil(max / 5.0) * 5.0;
}

// One decimal for the SVG coordinates, with no grouping. decimalEs() would write a decimal comma,
// which SVG reads as a separator between numbers.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// Previous against new percentage of every listed employee, one point each,
// over the diagonal of the employees whose percentage stayed.
std::string chart(const std::vector<EmployeeRow>& rows, int& up, int& down, int& same) {
    // The size is repeated as literals in the viewBox, width and height of the svg element, so
    // both places change together. The margins leave a plot of 488 by 296 units for the points,
    // with the axis texts outside it.
    constexpr double W = 560, H = 360, L = 56, T = 16, R = 16, B = 48;
    const double w = W - L - R, h = H - T - B;
    // Starting from zero means that a run without listed employees gets an axis up to 1 and an
    // empty grid.
    double max = 0.0;
    for (const auto& r : rows) {
        if (!isListed(r)) continue;
        max = std::max({max, r.percentageBefore, newPercentage(r)});
    }
    // Both axes share this one top value. That is what makes the diagonal the line of unchanged
    // percentages, with rises above it and falls below.
    const double top = axisTop(max);
    // Maps a percentage to a position, held inside the plot by the clamp. The vertical one is
    // subtracted from the bottom edge because SVG counts downwards. With a top of 25, a percentage
    // of 10 lies at x = 56 + 0.4 * 488 = 251.2 and y = 312 - 0.4 * 296 = 193.6.
    const auto x = [&](double v) { return L + std::clamp(v, 0.0, top) / top * w; };
    const auto y = [&](double v) { return T + h - std::clamp(v, 0.0, top) / top * h; };
    std::string svg = "<svg id=\"grafico-porcentajes\" role=\"img\" viewBox=\"0 0 560 360\" width=\"560\" height=\"360\" "
                      "xmlns=\"http://www.w3.org/2000/svg\" aria-label=\"Porcentaje anterior frente al nuevo\">\n";
    svg += "<rect x=\"" + number(L) + "\" y=\"" + number(T) + "\" width=\"" + number(w) + "\" height=\"" +
           number(h) + "\" class=\"fondo\"/>\n";
    // Five equal steps give six grid lines per axis, both borders included. A top of 25 is
    // labelled 0, 5, 10 and so on, and a top of 8 goes in steps of 1.6.
    for (int i = 0; i <= 5; ++i) {
        const double v = top * i / 5.0;
        svg += "<line class=\"reja\" x1=\"" + number(x(v)) + "\" y1=\"" + number(T) + "\" x2=\"" + number(x(v)) +
               "\" y2=\"" + number(T + h) + "\"/>";
        svg += "<line class=\"reja\" x1=\"" + number(L) + "\" y1=\"" + number(y(v)) + "\" x2=\"" + number(L + w) +
               "\" y2=\"" + number(y(v)) + "\"/>";
        svg += "<text class=\"eje\" x=\"" + number(x(v)) + "\" y=\"" + number(T + h + 16) +
               "\" text-anchor=\"middle\">" + decimalEs(v) + "</text>";
        svg += "<text class=\"eje\" x=\"" + number(L - 6) + "\" y=\"" + number(y(v) + 4) +
               "\" text-anchor=\"end\">" + decimalEs(v) + "</text>\n";
    }
    svg += "<line class=\"diagonal\" x1=\"" + number(x(0)) + "\" y1=\"" + number(y(0)) + "\" x2=\"" + number(x(top)) +
           "\" y2=\"" + number(y(top)) + "\"/>\n";
    svg += "<text class=\"titulo-eje\" x=\"" + number(L + w / 2) + "\" y=\"" + number(H - 10) +
           "\" text-anchor=\"middle\">Porcentaje anterior</text>\n";
    // The rotation turns the axes as well: a point (x, y) lands at (y, -x). So x = -164 and y = 16
    // put the title 16 units from the left edge, halfway down the plot.
    svg += "<text class=\"titulo-eje\" transform=\"rotate(-90)\" x=\"" + number(-(T + h / 2)) +
           "\" y=\"16\" text-anchor=\"middle\">Porcentaje nuevo</text>\n";
    // The three counts are outputs and restart here, whatever the caller had in them. They add up
    // to the number of points drawn.
    up = down = same = 0;
    for (const auto& r : rows) {
        if (!isListed(r)) continue;
        const int d = direction(r);
        (d > 0 ? up : d < 0 ? down : same) += 1;
        // These class names pick the colours in kStyle, and the legend in buildRunPage() uses the
        // same three colour variables.
        const char* cls = d > 0 ? "sube" : d < 0 ? "baja" : "igual";
        svg += "<circle class=\"" + std::string(cls) + "\" cx=\"" + number(x(r.percentageBefore)) + "\" cy=\"" +
               number(y(newPercentage(r))) + "\" r=\"4\"><title>" + escapeHtml(r.code + " " + r.name) + ": " +
               decimalEs(r.percentageBefore) + " % → " + decimalEs(newPercentage(r)) + " %</title></circle>\n";
    }
    return svg + "</svg>\n";
}

// The run's trace lines written while an employee was the current one.
struct Span {
    // The lines from "from" up to but not including "to". The default, zero to zero, is an empty
    // span.
    std::size_t from = 0;
    std::size_t to = 0;
};

// Each employee's span of the trace: from its first line to the next
// employee's first line (the last one to the end of the walk).
std::vector<Span> traceSpans(const RunPage& page) {
    // The result has one span per employee at the same index, also when there is nothing to show.
    // With an unavailable trace the line list is empty and every span collapses to zero.
    const std::size_t size = page.trace.lines.size();
    // Brings a stored line number into the range from 0 to the number of lines, so that the spans
    // can index the lines without further checks. The negative case is handled before the cast,
    // which would turn -1 into a huge number.
    const auto at = [&](std::int64_t line) { return std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(line, 0)), size); };
    const std::size_t walkEnd = page.run.traceWalkEnd ? at(*page.run.traceWalkEnd) : size;
    std::vector<Span> spans(page.employees.size());
    for (std::size_t i = 0; i < page.employees.size(); ++i) {
        // An employee who wrote no trace line keeps the empty span, and the detail then says so.
        if (!page.employees[i].traceLine) continue;
        spans[i].from = at(*page.employees[i].traceLine);
        spans[i].to = walkEnd;
        for (std::size_t j = i + 1; j < page.employees.size(); ++j) {
            if (page.employees[j].traceLine) {
                spans[i].to = at(*page.employees[j].traceLine);
                break;
            }
        }
        // If the next start or the end of the walk lies before this employee's first line, the
        // span becomes empty instead of running backwards.
        spans[i].to = std::max(spans[i].to, spans[i].from);
    }
    return spans;
}

// One row per run that the series holds for the employee, in the order given. The row of the run
// being shown is marked by its id, and a run without a listed percentage leaves that cell blank.
void historyTable(std::string& html, const std::vector<EmployeeRow>& series, std::int64_t runId) {
    html += "<table class=\"historia\"><thead><tr><th>Corrida</th><th>Tipo</th><th>Inicio</th><th>Resultado</th>"
            "<th>Proc. ant.</th><th>Proc. nuevo</th><th>% anterior</th><th>% nuevo</th><th>% listado</th>"
            "</tr></thead><tbody>\n";
    for (const EmployeeRow& s : series) {
        html += std::string("<tr") + (s.runId == runId ? " class=\"actual\"" : "") + "><td>" +
                std::to_string(s.runId) + "</td><td>" + kindText(s.runKind) + "</td><td>" + escapeHtml(s.runStarted) +
                "</td><td>" + outcomeText(s.outcome) + "</td><td>" + escapeHtml(s.procedureBefore) + "</td><td>" +
                escapeHtml(s.procedureAfter) + "</td><td class=\"num\">" + decimalEs(s.percentageBefore) +
                "</td><td class=\"num\">" + decimalEs(s.percentageAfter) + "</td><td class=\"num\">" +
                (s.percentageListed ? decimalEs(*s.percentageListed) : "") + "</td></tr>\n";
    }
    html += "</tbody></table>\n";
}

// Writes the folding block of one employee. Its id, made from seq, is what a click on a listing
// row opens and what a link ending in #e-N points at, so its form must match the data-detalle
// attribute in buildRunPage().
void employeeDetail(std::string& html, const RunPage& page, const EmployeeRow& r, Span span) {
    html += "<details class=\"empleado\" id=\"e-" + std::to_string(r.seq) + "\"><summary><span class=\"codigo\">" +
            escapeHtml(r.code) + "</span> " + escapeHtml(r.name) + " — " + outcomeText(r.outcome) + "</summary>\n";
    html += "<div class=\"cuerpo\">\n";
    if (!r.reason.empty()) html += "<p class=\"motivo\">Motivo: " + escapeHtml(r.reason) + "</p>\n";
    html += "<h4>Línea del listado</h4>\n";
    if (r.listingLine) {
        html += "<pre class=\"linea\">" + escapeHtml(*r.listingLine) + "</pre>\n";
    } else {
        html += "<p class=\"aviso\">Sin línea en el listado.</p>\n";
    }
    html += "<h4>Historia del porcentaje</h4>\n";
    // The history is looked up by employee code. A code without a series leaves the heading with
    // no table under it.
    if (const auto found = page.series.find(r.code); found != page.series.end()) {
        historyTable(html, found->second, page.run.id);
    }
    html += "<h4>Traza</h4>\n";
    // Three cases are kept apart for the reader: the trace as a whole is unavailable and the
    // reason is given, the employee has lines, or the trace is there but holds none for this
    // employee.
    if (!page.trace.available) {
        html += "<p class=\"aviso\">La traza no está disponible: " + escapeHtml(page.trace.why) + ".</p>\n";
    } else if (span.to > span.from) {
        html += "<pre class=\"traza\">";
        for (std::size_t i = span.from; i < span.to; ++i) html += escapeHtml(page.trace.lines[i]) + "\n";
        html += "</pre>\n";
    } else {
        html += "<p class=\"aviso\">La traza no tiene líneas de este empleado.</p>\n";
    }
    html += "</div></details>\n";
}

// The style sheet of the page. It uses the classes written by chart(), the tables and the detail
// blocks, and the script sets the aria-sort attribute that draws the sort arrows. For printing,
// the controls are hidden and the table loses its height limit so that all its rows come out.
constexpr const char* kStyle = R"(
:root { color-scheme: light; --tinta: #1d2733; --suave: #5b6775; --borde: #d6dbe1; --fondo: #f6f7f9; --sube: #b3261e; --baja: #1e7b34; --igual: #6b7785; }
* { box-sizing: border-box; }
body { margin: 0; font: 14px/1.45 system-ui, sans-serif; color: var(--tinta); background: #fff; }
header { padding: 20px 28px 12px; border-bottom: 3px solid #2f5d8a; background: var(--fondo); }
header h1 { margin: 0 0 4px; font-size: 22px; }
header p { margin: 0; color: var(--suave); }
main { padding: 8px 28px 28px; }
section { margin-top: 22px; }
h2 { font-size: 17px; margin: 0 0 10px; border-bottom: 1px solid var(--borde); padding-bottom: 4px; }
h4 { margin: 12px 0 4px; font-size: 13px; }
dl.datos { display: grid; grid-template-columns: max-content 1fr; gap: 3px 18px; margin: 0; }
dl.datos dt { color: var(--suave); }
dl.datos dd { margin: 0; overflow-wrap: anywhere; }
.resumen { display: flex; flex-wrap: wrap; gap: 10px; }
.cifra { border: 1px solid var(--borde); border-radius: 6px; padding: 8px 14px; min-width: 130px; background: var(--fondo); }
.cifra b { display: block; font-size: 22px; }
.grafico { display: flex; flex-wrap: wrap; gap: 22px; align-items: center; }
svg .fondo { fill: #fbfcfd; stroke: var(--borde); }
svg .reja { stroke: #e9edf1; }
svg .diagonal { stroke: #9aa5b1; stroke-dasharray: 4 3; }
svg .eje { font-size: 11px; fill: var(--suave); }
svg .titulo-eje { font-size: 12px; fill: var(--tinta); }
svg circle { fill-opacity: .75; }
svg .sube { fill: var(--sube); } svg .baja { fill: var(--baja); } svg .igual { fill: var(--igual); }
.leyenda li { list-style: none; margin: 4px 0; }
.punto { display: inline-block; width: 10px; height: 10px; border-radius: 50%; margin-right: 6px; }
.controles { display: flex; flex-wrap: wrap; gap: 10px; align-items: center; margin-bottom: 8px; }
.controles input, .controles select { font: inherit; padding: 4px 8px; border: 1px solid var(--borde); border-radius: 4px; }
.controles input { min-width: 260px; }
.tabla { overflow-x: auto; border: 1px solid var(--borde); border-radius: 4px; max-height: 70vh; }
table { border-collapse: collapse; font-size: 12.5px; }
th, td { padding: 4px 8px; border-bottom: 1px solid #edf0f3; white-space: nowrap; text-align: left; }
thead th { position: sticky; top: 0; background: #eef2f6; z-index: 1; }
#tabla-listado thead th { cursor: pointer; user-select: none; }
#tabla-listado thead th[aria-sort="ascending"]::after { content: " ▲"; }
#tabla-listado thead th[aria-sort="descending"]::after { content: " ▼"; }
#tabla-listado tbody tr { cursor: pointer; }
#tabla-listado tbody tr:hover { background: #f3f7fb; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
tr.actual { background: #fff7e0; font-weight: 600; }
details.empleado { border: 1px solid var(--borde); border-radius: 4px; margin: 6px 0; }
details.empleado summary { padding: 6px 10px; cursor: pointer; background: var(--fondo); }
details.empleado .cuerpo { padding: 4px 12px 12px; }
.codigo { font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-weight: 600; }
pre { background: #f4f5f7; border: 1px solid var(--borde); padding: 8px; overflow-x: auto; font-size: 12px; margin: 0; }
pre.traza { max-height: 420px; }
.aviso { color: #8a5300; background: #fff6e5; border-left: 3px solid #e0a030; padding: 6px 10px; margin: 4px 0; }
.motivo { margin: 6px 0; }
footer { padding: 14px 28px; color: var(--suave); border-top: 1px solid var(--borde); font-size: 12px; }
@media print { .controles { display: none; } .tabla { max-height: none; overflow: visible; } details.empleado { break-inside: avoid; } }
)";

// Sorting and filtering of the listing. ?ordenar=N[&sentido=desc],
// ?filtro=TEXT and ?resultado=VALUE open the page sorted and filtered, by
// the same clicks and inputs a user makes, so a link can point at a view.
constexpr const char* kScript = R"(
(function () {
  var tabla = document.getElementById('tabla-listado');
  if (!tabla) return;
  var cuerpo = tabla.tBodies[0];
  var filas = Array.prototype.slice.call(cuerpo.rows);
  var cabeceras = tabla.tHead.rows[0].cells;
  var filtro = document.getElementById('filtro');
  var resultado = document.getElementById('filtro-resultado');
  var conteo = document.getElementById('conteo');
  var columna = -1, ascendente = true;
  filas.forEach(function (f) {
    f.dataset.texto = (f.cells[0].textContent + ' ' + f.cells[1].textContent).toLocaleLowerCase('es');
    f.addEventListener('click', function () {
      var d = document.getElementById(f.dataset.detalle);
      if (d) { d.open = true; d.scrollIntoView(); }
    });
  });
  function clave(f, c, numerica) {
    var v = f.cells[c].dataset.v;
    if (!numerica) return v;
    return v === '' ? -Infinity : parseFloat(v);
  }
  function ordenar(c) {
    ascendente = columna === c ? !ascendente : true;
    columna = c;
    var numerica = cabeceras[c].dataset.tipo === 'numero';
    filas.sort(function (a, b) {
      var x = clave(a, c, numerica), y = clave(b, c, numerica);
      var r = numerica ? (x < y ? -1 : x > y ? 1 : 0) : x.localeCompare(y, 'es');
      if (r === 0) r = a.dataset.orden - b.dataset.orden;
      return ascendente ? r : -r;
    });
    filas.forEach(function (f) { cuerpo.appendChild(f); });
    for (var i = 0; i < cabeceras.length; i++) cabeceras[i].removeAttribute('aria-sort');
    cabeceras[c].setAttribute('aria-sort', ascendente ? 'ascending' : 'descending');
  }
  function filtrar() {
    var t = filtro.value.trim().toLocaleLowerCase('es');
    var r = resultado.value;
    var n = 0;
    filas.forEach(function (f) {
      var visible = (!t || f.dataset.texto.indexOf(t) >= 0) && (!r || f.dataset.resultado === r);
      f.hidden = !visible;
      if (visible) n++;
    });
    conteo.textContent = n + ' de ' + filas.length + ' empleados';
  }
  Array.prototype.forEach.call(cabeceras, function (th, i) {
    th.addEventListener('click', function () { ordenar(i); });
  });
  filtro.addEventListener('input', filtrar);
  resultado.addEventListener('change', filtrar);
  var q = new URLSearchParams(location.search);
  if (q.has('ordenar')) {
    var th = cabeceras[parseInt(q.get('ordenar'), 10)];
    if (th) { th.click(); if (q.get('sentido') === 'desc') th.click(); }
  }
  if (q.has('filtro')) { filtro.value = q.get('filtro'); filtro.dispatchEvent(new Event('input')); }
  if (q.has('resultado')) { resultado.value = q.get('resultado'); resultado.dispatchEvent(new Event('change')); }
  // #e-N opens that employee's detail.
  var destino = location.hash && document.getElementById(location.hash.slice(1));
  if (destino && destino.tagName === 'DETAILS') { destino.open = true; destino.scrollIntoView(); }
})();
)";

}  // namespace

// Each character is replaced in a single pass, so the ampersand of an entity just written is not
// escaped again. Both kinds of quotes are covered because the result also goes into attributes
// such as data-v. UTF-8 text passes unchanged, since the bytes of its longer characters are never
// equal to these five.
std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += ch;
        }
    }
    return out;
}

std::string pesos(double value) {
    // An amount within half a cent of a whole number is shown without decimals: 1500.004 gives "$
    // 1.500", while 1500.25 gives "$ 1.500,25".
    const bool whole = std::fabs(value - std::round(value)) < 0.005;
    std::string amount = grouped(value, whole ? 0 : 2);
    // The minus sign moves in front of the currency sign, so -1500 reads "-$ 1.500".
    if (amount.starts_with("-")) return "-$ " + amount.substr(1);
    return "$ " + amount;
}

std::string decimalEs(double value) { return grouped(value, 2); }

// Appends the sections to one string in the order in which they appear. It reads only what the
// page structure holds, so the database and the trace must have been read before. An undo shares
// the frame, the table of the others and the details, but has no chart and no listing.
std::string buildRunPage(const RunPage& page) {
    const host::RunSummary& run = page.run;
    const host::RunSettings& s = run.settings;
    const bool undo = run.kind == host::RunKind::Undo;
    const std::string title = std::string(undo ? "Reversión " : "Corrida ") + std::to_string(run.id);
    std::string html;
    html.reserve(64 * 1024);
    html += "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>" + title + " — Cálculo semestral de retención en la fuente</title>\n<style>" +
            kStyle + "</style>\n</head>\n<body>\n";
    html += "<header><h1>Cálculo semestral de retención en la fuente — " + title + "</h1>\n<p>";
    if (!s.company.empty()) html += escapeHtml(s.company) + " · ";
    html += "Concepto " + escapeHtml(s.conceptCode) + " · periodo " + escapeHtml(s.from) + " a " + escapeHtml(s.to) +
            " · " + escapeHtml(s.started) + "</p></header>\n<main>\n";

    html += "<section id=\"datos\"><h2>Datos de la corrida</h2><dl class=\"datos\">\n";
    definition(html, "Número", std::to_string(run.id));
    definition(html, "Tipo", undo ? "reversión de la corrida " + std::to_string(run.undoes.value_or(0)) : "corrida");
    definition(html, "Inicio", s.started);
    definition(html, "Fin", s.ended);
    definition(html, "Usuario", s.user);
    definition(html, "Concepto", s.conceptCode);
    // With both dates empty the value is passed as empty and shows as a dash; joined, they would
    // leave a lone " a ".
    definition(html, "Periodo", s.from.empty() && s.to.empty() ? "" : s.from + " a " + s.to);
    definition(html, "Año", s.year);
    if (!undo) {
        definition(html, "Modo", s.mode);
        definition(html, "Destino", s.destination);
        definition(html, "Filtro", s.filter);
        definition(html, "Empresa", s.company);
    }
    definition(html, "Versión", s.version);
    definition(html, "Código de salida", exitText(s.exitCode));
    if (!undo) {
        definition(html, "Archivo del listado", s.listingFile);
        definition(html, "Archivo de traza", s.traceFile);
    }
    html += "</dl></section>\n";

    html += "<section id=\"resumen\"><h2>Resumen</h2><div class=\"resumen\">\n";
    const auto figure = [&](const char* label, long n) {
        html += "<div class=\"cifra\"><b>" + std::to_string(n) + "</b>" + label + "</div>\n";
    };
    // The same counters carry other labels for an undo: "updated" is the number of employees
    // restored, and leftAlone takes the place of the counts that belong to a calculation.
    if (undo) {
        figure("empleados considerados", run.selected);
        figure("restaurados", run.updated);
        figure("sin restaurar", run.leftAlone);
    } else {
        figure("seleccionados", run.selected);
        figure("listados", run.listed);
        figure("actualizados", run.updated);
        figure("con cambio de procedimiento o porcentaje", run.changed);
        figure("no calculados", run.notCalculated);
        figure("pasados por alto", run.passedOver);
    }
    html += "</div></section>\n";

    // Both lists hold pointers into page.employees and keep its order. They stay valid because the
    // page is constant here and outlives them.
    std::vector<const EmployeeRow*> listed, others;
    for (const EmployeeRow& r : page.employees) (isListed(r) ? listed : others).push_back(&r);

    if (!undo) {
        int up = 0, down = 0, same = 0;
        // The chart is built before the legend because it also fills the three counts that the
        // legend prints.
        const std::string svg = chart(page.employees, up, down, same);
        html += "<section id=\"cambios\"><h2>Porcentaje anterior y nuevo</h2><div class=\"grafico\">\n" + svg +
                "<ul class=\"leyenda\">"
                "<li><span class=\"punto\" style=\"background:var(--sube)\"></span>Subieron: <b id=\"suben\">" +
                std::to_string(up) +
                "</b></li><li><span class=\"punto\" style=\"background:var(--baja)\"></span>Bajaron: <b id=\"bajan\">" +
                std::to_string(down) +
                "</b></li><li><span class=\"punto\" style=\"background:var(--igual)\"></span>Sin cambio: <b id=\"iguales\">" +
                std::to_string(same) +
                "</b></li><li>Cada punto es un empleado listado; sobre la diagonal, el porcentaje no cambió.</li>"
                "</ul></div></section>\n";

        // The script finds these controls by their ids. The option values are compared with the
        // data-resultado attribute of each row, so they must be spelled as outcomeWord() spells
        // them; the empty value lets every row through. The count is already right for the
        // unfiltered table before the script has run.
        html += "<section id=\"listado\"><h2>Listado</h2>\n<div class=\"controles\">"
                "<input id=\"filtro\" type=\"search\" placeholder=\"Filtrar por código o nombre\" "
                "aria-label=\"Filtrar por código o nombre\">"
                "<select id=\"filtro-resultado\" aria-label=\"Resultado\"><option value=\"\">Todos los resultados</option>"
                "<option value=\"ACTUALIZADO\">Actualizados</option>"
                "<option value=\"LISTADO\">Listados sin actualizar</option></select>"
                "<span id=\"conteo\">" + std::to_string(listed.size()) + " de " + std::to_string(listed.size()) +
                " empleados</span><span>Pulse una columna para ordenar y una fila para ver el detalle.</span></div>\n";
        // The first listed row speaks for the whole run here: when it has no listing line, the
        // notice explains why most amount columns are blank.
        if (!listed.empty() && !listed.front()->listingLine) {
            html += "<p class=\"aviso\">Este destino no escribió el archivo de texto: el listado muestra los "
                    "procedimientos y porcentajes del registro del empleado y, del reporte, la base del mes y la base "
                    "en UVT, sin los demás montos.</p>\n";
        }
        html += "<div class=\"tabla\"><table id=\"tabla-listado\"><thead><tr>";
        for (const Column& c : kColumns) {
            // The script reads this attribute to choose between comparing numbers and comparing
            // text. The same kinds count as text here and in listingCells(), so the keys of a
            // column suit its comparison.
            html += "<th data-tipo=\"" + std::string(c.kind == Kind::Text || c.kind == Kind::Date ? "texto" : "numero") +
                    "\">" + c.heading + "</th>";
        }
        html += "<th data-tipo=\"texto\">Resultado</th></tr></thead>\n<tbody>\n";
        for (const EmployeeRow* r : listed) {
            // data-orden breaks ties when sorting, which keeps equal rows in the order of the run.
            // data-detalle names the block that a click opens, and data-resultado is what the
            // outcome filter compares.
            html += "<tr class=\"fila\" data-orden=\"" + std::to_string(r->seq) +
                    "\" data-detalle=\"e-" + std::to_string(r->seq) + "\" data-resultado=\"" +
                    host::outcomeWord(r->outcome) + "\">";
            for (const Cell& c : listingCells(*r)) {
                // The key goes into data-v even when it is empty, because the script reads that
                // attribute from the cell of whichever column is sorted.
                html += std::string("<td") + (c.numeric ? " class=\"num\"" : "") + " data-v=\"" + escapeHtml(c.key) +
                        "\">" + escapeHtml(c.shown) + "</td>";
            }
            // The readable outcome serves as both key and text. The filter does not use it: it
            // goes by the word in data-resultado.
            const std::string outcome = outcomeText(r->outcome);
            html += "<td data-v=\"" + outcome + "\">" + outcome + "</td></tr>\n";
        }
        html += "</tbody></table></div></section>\n";
    }

    html += "<section id=\"no-listados\"><h2>" + std::string(undo ? "Empleados de la reversión" : "Empleados no listados") +
            "</h2>\n";
    // For an undo this is the main table and the heading changes with it; for a run it holds those
    // who did not reach the listing.
    if (others.empty()) {
        html += "<p>Ninguno.</p>\n";
    } else {
        html += "<div class=\"tabla\"><table id=\"tabla-otros\"><thead><tr><th>Empleado</th><th>Nombre</th>"
                "<th>Resultado</th><th>Proc. ant.</th><th>Proc. nuevo</th><th>% anterior</th><th>% nuevo</th>"
                "<th>Motivo</th></tr></thead><tbody>\n";
        for (const EmployeeRow* r : others) {
            std::string reason = r->reason;
            // A recorded reason is shown as it is. Only an employee passed over without one gets
            // this general text, which names the possible causes because the row does not tell
            // which applied.
            if (reason.empty() && r->outcome == RowOutcome::PassedOver) {
                reason = "sin línea en la traza (fecha de ingreso en o después del fin del periodo, nómina "
                         "liquidada aparte o menos días que el mínimo)";
            }
            html += "<tr><td class=\"codigo\">" + escapeHtml(r->code) + "</td><td>" + escapeHtml(r->name) + "</td><td>" +
                    outcomeText(r->outcome) + "</td><td>" + escapeHtml(r->procedureBefore) + "</td><td>" +
                    escapeHtml(r->procedureAfter) + "</td><td class=\"num\">" + decimalEs(r->percentageBefore) +
                    "</td><td class=\"num\">" + decimalEs(r->percentageAfter) + "</td><td>" + escapeHtml(reason) +
                    "</td></tr>\n";
        }
        html += "</tbody></table></div>\n";
    }
    html += "</section>\n";

    html += "<section id=\"detalle\"><h2>Detalle por empleado</h2>\n";
    // Said once at the top of the section, and again in each employee's block, so a reader who
    // arrives by a link to one employee also sees it.
    if (!page.trace.available) {
        html += "<p class=\"aviso\" id=\"traza-no-disponible\">La traza de la corrida no está disponible: " +
                escapeHtml(page.trace.why) + ".</p>\n";
    }
    // The spans are computed once for all employees, since the end of one depends on those after
    // it, and are matched to the employees by index.
    const std::vector<Span> spans = traceSpans(page);
    for (std::size_t i = 0; i < page.employees.size(); ++i) employeeDetail(html, page, page.employees[i], spans[i]);
    if (page.trace.available) {
        // The lines before the first employee and after the walk.
        std::vector<const std::string*> runLines;
        const std::size_t first = spans.empty() || !page.employees.front().traceLine ? page.trace.lines.size() : spans.front().from;
        // With no employees both bounds equal the number of lines, and the whole trace is listed
        // as lines of the run.
        const std::size_t last = spans.empty() ? page.trace.lines.size() : spans.back().to;
        for (std::size_t i = 0; i < page.trace.lines.size(); ++i)
            if (i < first || i >= last) runLines.push_back(&page.trace.lines[i]);
        html += "<details class=\"empleado\" id=\"traza-corrida\"><summary>Líneas de la corrida en la traza (" +
                std::to_string(runLines.size()) + ")</summary><div class=\"cuerpo\"><pre class=\"traza\">";
        // The line breaks are added back here, because readRunTrace() removed them when it split
        // the text.
        for (const std::string* line : runLines) html += escapeHtml(*line) + "\n";
        html += "</pre></div></details>\n";
    }
    html += "</section>\n</main>\n";
    html += std::string("<footer>Generado por kolt3 ") + KOLT3_VERSION + " el " +
            escapeHtml(page.generated) +
            ". Página autónoma: no usa red, tipos de letra ni programas externos.</footer>\n";
    // The script stands after the table because it runs as soon as it is read and looks the
    // elements up at once. On the page of an undo it finds no listing table and returns without
    // doing anything.
    html += "<script>" + std::string(kScript) + "</script>\n</body>\n</html>\n";
    return html;
}

}  // namespace kolt3::cli
