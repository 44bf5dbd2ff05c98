// `kolt3 view`: the page of a run, read as text and opened in headless
// Chromium, on the golden company with three more employees whose codes and
// names hold markup characters and letters outside Windows-1252.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "cli/view_page.h"
#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// The golden company and three more employees (see view_company.sql).
void company(const Workspace& w) {
    ASSERT_NO_FATAL_FAILURE(initDatabase(w, "company.db"));
    applySqlFile(w.path("company.db"), goldenDir() / "01-first-run" / "input.sql");
    applySqlFile(w.path("company.db"), goldenDir() / "view_company.sql");
}

Outcome run(const Workspace& w) {
    return w.run({"run", "--db", "company.db", "--concept", "RF01", "--from", "2025-07-01", "--to", "2026-06-30",
                  "--web", "--user", "ANA", "--pathbase", ".", "--trace", "run.trace"});
}

// The part of the page that shows the employee of that fetch order.
std::string detail(const std::string& page, int seq) {
    const auto start = page.find("<details class=\"empleado\" id=\"e-" + std::to_string(seq) + "\">");
    if (start == std::string::npos) return "(no detail e-" + std::to_string(seq) + ")";
    return page.substr(start, page.find("</details>", start) - start);
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The page as headless Chromium leaves it after its script ran, for a
// query of the page's (sorting, filtering).
std::string browserDom(const Workspace& w, const std::string& page, const std::string& query) {
    const fs::path out = w.path("dom.html");
    const std::string command = "chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir='" +
                                w.path("chromium").string() + "' --dump-dom 'file://" + w.path(page).string() + query +
                                "' > '" + out.string() + "' 2> '" + w.path("chromium.err").string() + "'";
    const int rc = std::system(command.c_str());
    if (rc != 0) return "(chromium failed: " + readOutput(w.path("chromium.err")) + ")";
    return readOutput(out);
}

struct Row {
    std::string code;
    bool hidden = false;
};

// The listing's rows in the order of the page, with the code of their
// first cell (as serialized by the browser).
std::vector<Row> listingRows(const std::string& dom) {
    std::vector<Row> rows;
    static const std::regex row("<tr class=\"fila\"([^>]*)><td data-v=\"[^\"]*\">([^<]*)</td>");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator(); ++it) {
        rows.push_back({(*it)[2].str(), (*it)[1].str().find(" hidden") != std::string::npos});
    }
    return rows;
}

std::vector<std::string> visibleCodes(const std::vector<Row>& rows) {
    std::vector<std::string> codes;
    for (const Row& r : rows)
        if (!r.hidden) codes.push_back(r.code);
    return codes;
}

// ---- the page as text --------------------------------------------------------------

TEST(ViewPage, ShowsTheRunWithEveryTextEscapedAndNothingFromOutside) {
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(company(w));
    ASSERT_EQ(run(w).exitCode, 0);
    const Outcome o = w.run({"view", "--db", "company.db"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "Página de la corrida 1: kolt3-corrida-1.html\n");
    const std::string page = readFile(w.path("kolt3-corrida-1.html"));

    EXPECT_NE(page.find("<html lang=\"es\">"), std::string::npos);
    EXPECT_EQ(count(page, "<tr class=\"fila\""), 5);  // E001, E002, E003, E005, E006
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_NE(page.find("E&lt;5&gt;&amp;&quot;&#39;"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;comillas&quot; &#39;simples&#39;"),
              std::string::npos);
    // The database's own code and name, not the listing's "?".
    EXPECT_NE(page.find("<td data-v=\"E006\">E006</td><td data-v=\"Ωμέγα 李四\">Ωμέγα 李四</td>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"codigo\">EΩ7</td><td>Ωμέγα Ζ</td><td>no calculado</td>"), std::string::npos);
    // Amounts in pesos, percentages with a decimal comma.
    EXPECT_NE(page.find(">$ 97.200.000</td>"), std::string::npos);
    EXPECT_NE(page.find(">4,79 %</td>"), std::string::npos);
    EXPECT_NE(page.find("Subieron: <b id=\"suben\">3</b>"), std::string::npos);
    EXPECT_NE(page.find("Bajaron: <b id=\"bajan\">2</b>"), std::string::npos);
    // Nothing loads from elsewhere: no script, style, font or image source.
    static const std::regex outside("(src=|href=\"?https?:|@import|url\\()", std::regex::icase);
    EXPECT_FALSE(std::regex_search(page, outside));

    // Each employee has the trace lines written while it was the current
    // one: E002 its traced calculation, the others their header lines (when
    // the flag was on) and their log lines.
    const std::string e001 = detail(page, 1), e002 = detail(page, 2), e007 = detail(page, 7);
    EXPECT_NE(e002.find("Inicia Debug para MUÑOZ DÍAZ ANA"), std::string::npos) << e002;
    EXPECT_NE(e002.find(" EMP:EMPLEADO E002 "), std::string::npos) << e002;
    EXPECT_NE(e002.find(" ACTUALIZANDO EMP "), std::string::npos) << e002;
    EXPECT_EQ(e002.find("E001"), std::string::npos) << e002;
    EXPECT_EQ(e002.find("E003"), std::string::npos) << e002;
    EXPECT_NE(e001.find("INICIA CALCULO EMPLEADO E001-"), std::string::npos) << e001;
    EXPECT_NE(e001.find("DEVENGADOS AL FINAL 90000000\n"), std::string::npos) << e001;
    EXPECT_EQ(e001.find("Inicia Debug para"), std::string::npos) << e001;
    EXPECT_NE(e007.find("\nEmpleado sin acumulado E?7"), std::string::npos) << e007;
    EXPECT_NE(e007.find("Motivo: Empleado sin acumulado E?7"), std::string::npos) << e007;
    // Each detail holds the employee's listing line and its history.
    EXPECT_NE(e002.find("<pre class=\"linea\">E002|MUÑOZ DÍAZ ANA|2|2| 8.50| 4.79|"), std::string::npos) << e002;
    EXPECT_NE(e002.find("<tr class=\"actual\"><td>1</td><td>corrida</td>"), std::string::npos) << e002;
    // E004 was passed over: listed apart with its outcome.
    EXPECT_NE(page.find("<td class=\"codigo\">E004</td><td>RUIZ PEDRO</td><td>pasado por alto</td>"), std::string::npos);
}

TEST(ViewPage, AMissingOrRotatedTraceStillGivesThePage) {
    struct Case {
        std::string what;
        std::function<void(const fs::path&)> change;
        std::string says;
    };
    const Case cases[] = {
        {"removed", [](const fs::path& trace) { fs::remove(trace); }, "ya no existe"},
        {"rotated", [](const fs::path& trace) { writeFile(trace, std::string(fs::file_size(trace) + 10, 'x')); },
         "cambió después de la corrida"},
        {"cut", [](const fs::path& trace) { fs::resize_file(trace, fs::file_size(trace) / 2); },
         "cambió después de la corrida"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace w;
        ASSERT_NO_FATAL_FAILURE(company(w));
        ASSERT_EQ(run(w).exitCode, 0);
        c.change(w.path("run.trace"));
        const Outcome o = w.run({"view", "--db", "company.db", "--run", "1", "--out", "pagina.html"});
        ASSERT_EQ(o.exitCode, 0) << o.err;
        EXPECT_NE(o.out.find("Traza no disponible"), std::string::npos) << o.out;
        const std::string page = readFile(w.path("pagina.html"));
        EXPECT_NE(page.find("La traza de la corrida no está disponible: el archivo de traza " +
                            w.path("run.trace").string() + " " + c.says),
                  std::string::npos);
        EXPECT_EQ(count(page, "<tr class=\"fila\""), 5);
        EXPECT_EQ(page.find("INICIA CALCULO EMPLEADO"), std::string::npos);
        EXPECT_EQ(count(page, "La traza no está disponible"), 7);
    }
}

TEST(ViewPage, AnAppendedTraceStaysTheRunsAndEachRunSeesItsOwnPart) {
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(company(w));
    ASSERT_EQ(run(w).exitCode, 0);
    // The second run traces E003 only, into the same file.
    Db(w.path("company.db")).exec("UPDATE CPT_PARAM SET VALOR = 'E003' WHERE PARAMETRO = 'RetDebugEmp'");
    ASSERT_EQ(run(w).exitCode, 0);
    ASSERT_EQ(w.run({"view", "--db", "company.db", "--run", "1", "--out", "uno.html"}).exitCode, 0);
    ASSERT_EQ(w.run({"view", "--db", "company.db", "--out", "dos.html"}).exitCode, 0);
    const std::string first = readFile(w.path("uno.html"));
    const std::string second = readFile(w.path("dos.html"));
    EXPECT_NE(detail(first, 2).find(" EMP:EMPLEADO E002 "), std::string::npos);
    EXPECT_EQ(detail(first, 3).find(" EMP:EMPLEADO E003 "), std::string::npos);
    EXPECT_NE(detail(second, 3).find(" EMP:EMPLEADO E003 "), std::string::npos);
    EXPECT_EQ(second.find(" EMP:EMPLEADO E002 "), std::string::npos);
    EXPECT_NE(second.find("— Corrida 2</h1>"), std::string::npos);
}

TEST(ViewPage, AFilterOnTwoLinesDoesNotShiftTheEmployeesTraceLines) {
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(company(w));
    const Outcome o = w.run({"run", "--db", "company.db", "--concept", "RF01", "--from", "2025-07-01", "--to",
                             "2026-06-30", "--web", "--user", "ANA", "--pathbase", ".", "--trace", "run.trace",
                             "--filter", "EMP.EMPLEADO <> 'E009'\n  AND EMP.EMPLEADO <> 'E008'"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    ASSERT_EQ(w.run({"view", "--db", "company.db", "--out", "pagina.html"}).exitCode, 0);
    const std::string page = readFile(w.path("pagina.html"));
    EXPECT_NE(detail(page, 2).find("<pre class=\"traza\"> ****************Para la Politica KOLT2  Inicia Debug para "
                                   "MUÑOZ DÍAZ ANA"),
              std::string::npos)
        << detail(page, 2);
    EXPECT_NE(detail(page, 1).find("<pre class=\"traza\"> ------------------------------------INICIA CALCULO "
                                   "EMPLEADO E001-"),
              std::string::npos)
        << detail(page, 1);
}

TEST(ViewPage, BadInputWritesNoPage) {
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(company(w));
    const Outcome none = w.run({"view", "--db", "company.db"});
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_NE(none.err.find("no tiene historial de corridas"), std::string::npos) << none.err;
    ASSERT_EQ(run(w).exitCode, 0);
    const Outcome missing = w.run({"view", "--db", "company.db", "--run", "7"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("la corrida 7 no existe"), std::string::npos) << missing.err;
    const Outcome folder = w.run({"view", "--db", "company.db", "--out", "no/existe/pagina.html"});
    EXPECT_EQ(folder.exitCode, 4);
    EXPECT_NE(folder.err.find("no se pudo escribir no/existe/pagina.html"), std::string::npos) << folder.err;
    for (const std::string& name : w.files()) EXPECT_FALSE(name.ends_with(".html")) << name;
}

// A run that wrote no text file: the listing shows the listed percentage
// and the bases of the report's detail, and says that the other amounts are
// not there.
TEST(ViewPage, ARunWithoutItsTextFileShowsTheBasesOfTheReport) {
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(company(w));
    const Outcome o = w.run({"run", "--db", "company.db", "--concept", "RF01", "--from", "2025-07-01", "--to",
                             "2026-06-30", "--user", "ANA", "--pathbase", ".", "--destination", "Pantalla"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    ASSERT_EQ(w.run({"view", "--db", "company.db", "--out", "page.html"}).exitCode, 0);
    const std::string page = readOutput(w.path("page.html"));
    const auto start = page.find(">E002</td>");
    ASSERT_NE(start, std::string::npos);
    const std::string e002 = page.substr(start, page.find("</tr>", start) - start);
    EXPECT_NE(e002.find(">4,79 %<"), std::string::npos) << e002;
    EXPECT_NE(e002.find(">$ 3.802.500<"), std::string::npos) << e002;
    EXPECT_NE(e002.find(">127,00<"), std::string::npos) << e002;
    // Every amount the report printed, the total income among them.
    EXPECT_NE(e002.find(">$ 97.200.000<"), std::string::npos) << e002;
    EXPECT_NE(e002.find(">$ 60.840.000<"), std::string::npos) << e002;
}

TEST(ViewPage, AmountsInColombianPesos) {
    struct Case {
        double value;
        std::string pesos;
        std::string decimal;
    };
    const Case cases[] = {
        {0.0, "$ 0", "0,00"},
        {999.0, "$ 999", "999,00"},
        {1000.0, "$ 1.000", "1.000,00"},
        {97200000.0, "$ 97.200.000", "97.200.000,00"},
        {3802500.5, "$ 3.802.500,50", "3.802.500,50"},
        {-1234.5, "-$ 1.234,50", "-1.234,50"},
        {-0.001, "$ 0", "0,00"},
        {1234567.125, "$ 1.234.567,13", "1.234.567,13"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pesos(c.value), c.pesos) << c.value;
        EXPECT_EQ(decimalEs(c.value), c.decimal) << c.value;
    }
    EXPECT_EQ(escapeHtml("<a href=\"x\">&'</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
}

// ---- the page in a browser --------------------------------------------------------

TEST(ViewInBrowser, OneRowPerListedEmployeeAndSortingAndFilteringWork) {
    ASSERT_EQ(std::system("command -v chromium > /dev/null"), 0) << "chromium no está instalado (scripts/setup.sh)";
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(company(w));
    ASSERT_EQ(run(w).exitCode, 0);
    ASSERT_EQ(w.run({"view", "--db", "company.db", "--out", "pagina.html"}).exitCode, 0);
    Db db(w.path("company.db"));

    // As opened: the rows in the order fetched, one per listed employee.
    const std::vector<Row> opened = listingRows(browserDom(w, "pagina.html", ""));
    std::vector<std::string> listed;
    for (const std::string& code : db.rows("SELECT EMPLEADO FROM KOLT3_RUN_EMPLOYEE WHERE OUTCOME IN "
                                           "('LISTADO', 'ACTUALIZADO') ORDER BY SEQ")) {
        listed.push_back(std::regex_replace(std::regex_replace(code, std::regex("&"), "&amp;"), std::regex("<"), "&lt;"));
        listed.back() = std::regex_replace(listed.back(), std::regex(">"), "&gt;");
    }
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(visibleCodes(opened), listed);

    // Two clicks on "% act.": by the new percentage, highest first.
    const std::string sortedDom = browserDom(w, "pagina.html", "?ordenar=5&sentido=desc");
    const std::vector<Row> sorted = listingRows(sortedDom);
    std::vector<std::string> byPercentage;
    for (const std::string& row : db.rows("SELECT EMPLEADO FROM KOLT3_RUN_EMPLOYEE WHERE OUTCOME IN "
                                          "('LISTADO', 'ACTUALIZADO') ORDER BY PERCENTAGE_LISTED DESC, SEQ DESC")) {
        byPercentage.push_back(row);
    }
    std::vector<std::string> sortedCodes = visibleCodes(sorted);
    for (std::string& code : sortedCodes) {
        code = std::regex_replace(code, std::regex("&lt;"), "<");
        code = std::regex_replace(code, std::regex("&gt;"), ">");
        code = std::regex_replace(code, std::regex("&amp;"), "&");
    }
    EXPECT_EQ(sortedCodes, byPercentage);
    EXPECT_NE(sortedDom.find("aria-sort=\"descending\">% act.</th>"), std::string::npos);
    // One click on "Empleado": by code, ascending.
    std::vector<std::string> byCode = visibleCodes(listingRows(browserDom(w, "pagina.html", "?ordenar=0")));
    EXPECT_TRUE(std::is_sorted(byCode.begin(), byCode.end())) << byCode.front();
    EXPECT_EQ(byCode.size(), 5u);

    // Filters: a name without regard to case, a name outside Windows-1252,
    // the outcome.
    struct Filter {
        std::string query;
        std::vector<std::string> shown;
        std::string count;
    };
    const Filter filters[] = {
        {"?filtro=lopez", {"E003"}, "1 de 5 empleados"},
        {"?filtro=%CF%89%CE%BC%CE%AD%CE%B3%CE%B1", {"E006"}, "1 de 5 empleados"},  // ωμέγα
        {"?filtro=comillas", {"E&lt;5&gt;&amp;\"'"}, "1 de 5 empleados"},
        {"?resultado=LISTADO", {"E001"}, "1 de 5 empleados"},
        {"?filtro=nadie", {}, "0 de 5 empleados"},
    };
    for (const Filter& f : filters) {
        SCOPED_TRACE(f.query);
        const std::string dom = browserDom(w, "pagina.html", f.query);
        const std::vector<Row> rows = listingRows(dom);
        EXPECT_EQ(rows.size(), 5u);
        EXPECT_EQ(visibleCodes(rows), f.shown);
        EXPECT_NE(dom.find("<span id=\"conteo\">" + f.count + "</span>"), std::string::npos);
    }
    // The browser reads the markup of a name as text.
    const std::string dom = browserDom(w, "pagina.html", "");
    EXPECT_EQ(dom.find("<script>alert"), std::string::npos);
    EXPECT_NE(dom.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; \"comillas\" 'simples'"), std::string::npos);
}

}  // namespace
}  // namespace kolt3::cli
