// `kolt3 view`: the page of a run, read as text and opened in headless
// Chromium, on the golden company with three more employees whose codes and
// names hold markup characters and letters outside Windows-1252.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "cli/run_trace.h"
#include "cli/view_page.h"
#include "cli/view_page_assets.h"
#include "cli/view_page_trace.h"
#include "tests/cli/browser_page.h"
#include "tests/cli/command_runner.h"

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// The golden company and three more employees (see view_company.sql).
void company(const Workspace& w) {
    // A fatal failure in here leaves this function only, so callers wrap company(w) in
    // ASSERT_NO_FATAL_FAILURE as well; otherwise a test would go on with a half-built database.
    // The golden input is applied first and the extra employees are added to it.
    ASSERT_NO_FATAL_FAILURE(initDatabase(w, "company.db"));
    applySqlFile(w.path("company.db"), goldenDir() / "01-first-run" / "input.sql");
    applySqlFile(w.path("company.db"), goldenDir() / "view_company.sql");
}

// The outcome is returned unchecked, so the caller must assert its exit code. Calling this twice
// in one workspace names the same trace file, and the second run's lines follow the first's, which
// the test of the appended trace relies on.
Outcome run(const Workspace& w) {
    return w.run({"run", "--db", "company.db", "--concept", "RF01", "--from", "2025-07-01", "--to",
                  "2026-06-30", "--web", "--user", "ANA", "--pathbase", ".", "--trace",
                  "run.trace"});
}

// The text looked for must not be empty: an empty one is found at the position where the search
// resumes, and the loop would not advance.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes after the whole match, so overlapping matches count once: "aa" in "aaa"
    // gives 1.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The listing's rows the browser built, in the order of the page, with the
// code of their first cell (as serialized by the browser).
std::vector<std::string> listingCodes(const std::string& dom) {
    std::vector<std::string> codes;
    // The pattern depends on how the browser serializes the row: class before data-seq, then the
    // first cell at once. [^<]* can stop at the closing tag because a "<" inside a code is
    // serialized as "&lt;".
    static const std::regex row("<tr class=\"fila\" data-seq=\"[0-9]+\"><td>([^<]*)</td>");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator();
         ++it) {
        // Group 1 is the text of the cell as serialized, still escaped: the code E<5>&"' comes out
        // as E&lt;5&gt;&amp;"'. Compare it with a database value only after unescaped().
        codes.push_back((*it)[1].str());
    }
    return codes;
}

// "&amp;" must be replaced last. Done first, a code that really holds "&lt;", serialized as
// "&amp;lt;", would become "&lt;" and then "<". Quotes need no step because the browser leaves
// them as they are in the text of an element.
std::string unescaped(std::string code) {
    code = std::regex_replace(code, std::regex("&lt;"), "<");
    code = std::regex_replace(code, std::regex("&gt;"), ">");
    return std::regex_replace(code, std::regex("&amp;"), "&");
}

// ---- the page as written, and as the browser builds it ---------------------------

TEST(ViewPage, ShowsTheRunWithEveryTextEscapedAndNothingFromOutside) {
    // The shell's exit status is 0 when the command is found. A machine without the browser fails
    // the test here, with a hint, instead of skipping it.
    ASSERT_EQ(std::system("command -v chromium > /dev/null"), 0)
        << "chromium no está instalado (scripts/setup.sh)";
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(company(w));
    ASSERT_EQ(run(w).exitCode, 0);
    // With neither --run nor --out, the command takes the run by itself and builds the file name
    // from its number, hence kolt3-corrida-1.html in the message and on disk.
    const Outcome o = w.run({"view", "--db", "company.db"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "Página de la corrida 1: kolt3-corrida-1.html\n");
    const std::string page = readFile(w.path("kolt3-corrida-1.html"));

    EXPECT_NE(page.find("<html lang=\"es\">"), std::string::npos);
    // The markup of a code or name is data inside the page's data, never
    // markup of the page: no element ends early, none is added.
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    // One employee's name is <script>alert(1)</script> & "comillas" 'simples'. Written raw, its
    // closing tag followed by " &" would appear here, which the page's own closing tags do not
    // produce.
    EXPECT_EQ(page.find("</script> &"), std::string::npos);
    // "<script" does not match inside "</script>", so the two counts are independent, and a lone
    // opening or closing tag coming from data would make them differ.
    EXPECT_EQ(count(page, "<script"), count(page, "</script>"));
    EXPECT_NE(page.find(R"("E\u003c5\u003e\u0026\"'")"), std::string::npos);
    // Nothing loads from elsewhere: no script, style, font or image source.
    static const std::regex outside("(src=|href=\"?https?:|@import|url\\()", std::regex::icase);
    // Any src= attribute counts as an outside load, whatever its value, while href= counts only
    // with an http or https address, so links within the page are allowed.
    EXPECT_FALSE(std::regex_search(page, outside));

    // From here on the checks read the document after its scripts have run. The rows are built by
    // the script, so the file as written would not show them as table rows.
    const std::string dom = browserDom(w, "kolt3-corrida-1.html", "");
    // Seven employees were selected: these 5 have a listing row, and E004 and EΩ7 appear in the
    // other table with their outcome. That agrees with the 7 "seleccionados" checked below.
    EXPECT_EQ(count(dom, "<tr class=\"fila\""), 5);  // E001, E002, E003, E005, E006
    EXPECT_EQ(dom.find("<script>alert"), std::string::npos);
    // The serialized DOM escapes <, > and & in text but not quotes, so the expected string has
    // entities next to plain quotes.
    EXPECT_NE(dom.find("<td>E&lt;5&gt;&amp;\"'</td>"), std::string::npos);
    EXPECT_NE(dom.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; \"comillas\" 'simples'"),
              std::string::npos);
    // The database's own code and name, not the listing's "?".
    EXPECT_NE(dom.find("<td>E006</td><td>Ωμέγα 李四</td>"), std::string::npos);
    // The class "codigo" marks the first cell in the table of employees without a listing row, so
    // this also proves that EΩ7 is shown there and not in the listing.
    EXPECT_NE(dom.find("<td class=\"codigo\">EΩ7</td><td>Ωμέγα Ζ</td><td>no calculado</td>"),
              std::string::npos);
    // Amounts in pesos, percentages with a decimal comma.
    EXPECT_NE(dom.find(">$ 97.200.000</td>"), std::string::npos);
    EXPECT_NE(dom.find(">4,79 %</td>"), std::string::npos);
    // Those that went up and those that went down add to the listed employees, 3 + 2 = 5, and the
    // chart has the same number of circles. E002, from 8.50 to 4.79, is one of the two that went
    // down.
    EXPECT_NE(dom.find("Subieron: <b id=\"suben\">3</b>"), std::string::npos);
    EXPECT_NE(dom.find("Bajaron: <b id=\"bajan\">2</b>"), std::string::npos);
    EXPECT_EQ(count(dom, "<circle class="), 5);
    EXPECT_NE(dom.find("<dt>Usuario</dt><dd>ANA</dd>"), std::string::npos);
    EXPECT_NE(dom.find("<b>7</b>seleccionados"), std::string::npos);
    // E004 was passed over: listed apart with its outcome.
    EXPECT_NE(dom.find("<td class=\"codigo\">E004</td><td>RUIZ PEDRO</td><td>pasado por alto</td>"),
              std::string::npos);

    // Each employee has the trace lines written while it was the current
    // one: E002 its traced calculation, the others their header lines (when
    // the flag was on) and their log lines.
    const std::string e001 = detail(w, "kolt3-corrida-1.html", 1);
    // The last argument is the employee's sequence number in the run, not its code: 2 is E002 and
    // 7 is EΩ7.
    const std::string e002 = detail(w, "kolt3-corrida-1.html", 2);
    const std::string e007 = detail(w, "kolt3-corrida-1.html", 7);
    EXPECT_NE(e002.find("Inicia Debug para MUÑOZ DÍAZ ANA"), std::string::npos) << e002;
    EXPECT_NE(e002.find(" EMP:EMPLEADO E002 "), std::string::npos) << e002;
    EXPECT_NE(e002.find(" ACTUALIZANDO EMP "), std::string::npos) << e002;
    // The neighbours' codes must be absent: a cut one line too early or too late would bring in a
    // line of E001 or E003.
    EXPECT_EQ(e002.find("E001"), std::string::npos) << e002;
    EXPECT_EQ(e002.find("E003"), std::string::npos) << e002;
    EXPECT_NE(e001.find("INICIA CALCULO EMPLEADO E001-"), std::string::npos) << e001;
    // The line break in the expected text closes the amount, so a longer number beginning with
    // 90000000 would not match.
    EXPECT_NE(e001.find("DEVENGADOS AL FINAL 90000000\n"), std::string::npos) << e001;
    EXPECT_EQ(e001.find("Inicia Debug para"), std::string::npos) << e001;
    // The trace holds "?" where the code has Ω, while the page's table shows EΩ7 from the
    // database. The match is therefore by place in the trace and cannot be by searching for the
    // code's text.
    EXPECT_NE(e007.find("\nEmpleado sin acumulado E?7"), std::string::npos) << e007;
    EXPECT_NE(e007.find("Motivo: Empleado sin acumulado E?7"), std::string::npos) << e007;
    EXPECT_NE(e007.find("Sin línea en el listado."), std::string::npos) << e007;
    // Each detail holds the employee's listing line and its history.
    EXPECT_NE(e002.find("<pre class=\"linea\">E002|MUÑOZ DÍAZ ANA|2|2| 8.50| 4.79|"),
              std::string::npos)
        << e002;
    // The class "actual" marks, in the employee's history, the row of the run whose page this is.
    EXPECT_NE(e002.find("<tr class=\"actual\"><td>1</td><td>corrida</td>"), std::string::npos)
        << e002;
}

TEST(ViewPage, AMissingOrRotatedTraceStillGivesThePage) {
    // Each case damages the trace with change() after the run has recorded it; says is the end of
    // the reason the page must give.
    struct Case {
        std::string what;
        std::function<void(const fs::path&)> change;
        std::string says;
    };
    const Case cases[] = {
        {"removed", [](const fs::path& trace) { fs::remove(trace); }, "ya no existe"},
        {"rotated",
         [](const fs::path& trace) {
             // The new file is 10 bytes longer than the old one, so the recorded span still fits
             // in it and the change can be noticed only by its content. The "cut" case is the
             // opposite: half the file, too short for the span.
             writeFile(trace, std::string(fs::file_size(trace) + 10, 'x'));
         },
         "cambió después de la corrida"},
        {"cut", [](const fs::path& trace) { fs::resize_file(trace, fs::file_size(trace) / 2); },
         "cambió después de la corrida"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace w;
        ASSERT_NO_FATAL_FAILURE(company(w));
        ASSERT_EQ(run(w).exitCode, 0);
        // This must come between the run and the view: the run records where its part of the trace
        // is, and the view checks that part when it writes the page.
        c.change(w.path("run.trace"));
        const Outcome o =
            w.run({"view", "--db", "company.db", "--run", "1", "--out", "pagina.html"});
        // A trace that cannot be used is no error for the command: it exits with 0, says so on its
        // output and still writes the page.
        ASSERT_EQ(o.exitCode, 0) << o.err;
        EXPECT_NE(o.out.find("Traza no disponible"), std::string::npos) << o.out;
        // The run was given the relative name run.trace, yet the message must show the full path
        // in the workspace.
        const std::string why =
            "el archivo de traza " + w.path("run.trace").string() + " " + c.says;
        const std::string dom = browserDom(w, "pagina.html", "");
        EXPECT_NE(dom.find("La traza de la corrida no está disponible: " + why), std::string::npos);
        // The listing does not depend on the trace: its 5 rows are the same as with the trace
        // intact, and only the section of the run's lines is left out.
        EXPECT_EQ(count(dom, "<tr class=\"fila\""), 5);
        EXPECT_EQ(dom.find("id=\"traza-corrida\""), std::string::npos);
        // Two listed employees and one that was not calculated: both kinds of detail must give the
        // reason in place of the lines.
        for (const int seq : {1, 2, 7}) {
            const std::string d = detail(w, "pagina.html", seq);
            EXPECT_NE(d.find("La traza no está disponible: " + why), std::string::npos) << d;
            EXPECT_EQ(d.find("INICIA CALCULO EMPLEADO"), std::string::npos) << d;
        }
    }
}

TEST(ViewPage, AnAppendedTraceStaysTheRunsAndEachRunSeesItsOwnPart) {
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(company(w));
    ASSERT_EQ(run(w).exitCode, 0);
    // The second run traces E003 only, into the same file.
    Db(w.path("company.db"))
        .exec("UPDATE CPT_PARAM SET VALOR = 'E003' WHERE PARAMETRO = 'RetDebugEmp'");
    // Run 2 writes after run 1 in the same file. Run 1 traced E002 and run 2 traces E003, so which
    // of them has calculation lines tells whose part a page is reading.
    ASSERT_EQ(run(w).exitCode, 0);
    ASSERT_EQ(w.run({"view", "--db", "company.db", "--run", "1", "--out", "uno.html"}).exitCode, 0);
    // Without --run the command shows the latest run, here the second, as the heading "Corrida 2"
    // checked at the end confirms.
    ASSERT_EQ(w.run({"view", "--db", "company.db", "--out", "dos.html"}).exitCode, 0);
    // The four checks cross over: each page must have the lines of the employee its own run traced
    // and must lack those of the employee the other run traced.
    EXPECT_NE(detail(w, "uno.html", 2).find(" EMP:EMPLEADO E002 "), std::string::npos);
    EXPECT_EQ(detail(w, "uno.html", 3).find(" EMP:EMPLEADO E003 "), std::string::npos);
    EXPECT_NE(detail(w, "dos.html", 3).find(" EMP:EMPLEADO E003 "), std::string::npos);
    EXPECT_EQ(detail(w, "dos.html", 2).find(" EMP:EMPLEADO E002 "), std::string::npos);
    // The run's own lines: those of the second run only.
    const std::string runLines = browserDom(w, "dos.html", "#traza-corrida");
    // The empty open attribute shows that the address's fragment opened this section when the page
    // loaded.
    const auto at = runLines.find("<details class=\"empleado\" id=\"traza-corrida\" open=\"\">");
    ASSERT_NE(at, std::string::npos) << runLines;
    // The text is cut at the section's end so that the check for absent lines looks at this
    // section and not at the rest of the page.
    const std::string own = runLines.substr(at, runLines.find("</details>", at) - at);
    EXPECT_NE(own.find("<pre class=\"traza\">"), std::string::npos) << own;
    EXPECT_EQ(own.find(" EMP:EMPLEADO E002 "), std::string::npos) << own;
    EXPECT_NE(browserDom(w, "dos.html", "").find("— Corrida 2</h1>"), std::string::npos);
}

TEST(ViewPage, AFilterOnTwoLinesDoesNotShiftTheEmployeesTraceLines) {
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(company(w));
    // The filter's value has a line break inside. If the places of the employees in the trace were
    // counted without it, each detail would start on a neighbouring line.
    const Outcome o =
        w.run({"run", "--db", "company.db", "--concept", "RF01", "--from", "2025-07-01", "--to",
               "2026-06-30", "--web", "--user", "ANA", "--pathbase", ".", "--trace", "run.trace",
               "--filter", "EMP.EMPLEADO <> 'E009'\n  AND EMP.EMPLEADO <> 'E008'"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    ASSERT_EQ(w.run({"view", "--db", "company.db", "--out", "pagina.html"}).exitCode, 0);
    const std::string e002 = detail(w, "pagina.html", 2), e001 = detail(w, "pagina.html", 1);
    // The opening tag is part of the expected text, so this must be the first line of the block;
    // finding it further down would not be enough. E002 starts with its debug heading, and E001,
    // which is not traced, with its calculation line.
    EXPECT_NE(e002.find(
                  "<pre class=\"traza\"> ****************Para la Politica KOLT2  Inicia Debug para "
                  "MUÑOZ DÍAZ ANA"),
              std::string::npos)
        << e002;
    EXPECT_NE(e001.find("<pre class=\"traza\"> ------------------------------------INICIA CALCULO "
                        "EMPLEADO E001-"),
              std::string::npos)
        << e001;
}

TEST(ViewPage, BadInputWritesNoPage) {
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(company(w));
    // This has to come before the first run, while the database has no history. The three refusals
    // have different exit codes: 3 for no history, 2 for a run that does not exist and 4 for a
    // file that cannot be written.
    const Outcome none = w.run({"view", "--db", "company.db"});
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_NE(none.err.find("no tiene historial de corridas"), std::string::npos) << none.err;
    ASSERT_EQ(run(w).exitCode, 0);
    const Outcome missing = w.run({"view", "--db", "company.db", "--run", "7"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("la corrida 7 no existe"), std::string::npos) << missing.err;
    // The run exists by now, so writing into a folder that does not exist is the one thing wrong
    // with this command.
    const Outcome folder = w.run({"view", "--db", "company.db", "--out", "no/existe/pagina.html"});
    EXPECT_EQ(folder.exitCode, 4);
    EXPECT_NE(folder.err.find("no se pudo escribir no/existe/pagina.html"), std::string::npos)
        << folder.err;
    // Checked once at the end for all three commands: none may leave a page behind, not even an
    // empty or partial one.
    for (const std::string& name : w.files()) EXPECT_FALSE(name.ends_with(".html")) << name;
}

// A run that wrote no text file: the listing shows the listed percentage
// and the bases of the report's detail, and says that the other amounts are
// not there.
TEST(ViewPage, ARunWithoutItsTextFileShowsTheBasesOfTheReport) {
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(company(w));
    // The command is spelled out instead of using run() because it must lack --web and --trace and
    // send the report to the screen.
    const Outcome o =
        w.run({"run", "--db", "company.db", "--concept", "RF01", "--from", "2025-07-01", "--to",
               "2026-06-30", "--user", "ANA", "--pathbase", ".", "--destination", "Pantalla"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    ASSERT_EQ(w.run({"view", "--db", "company.db", "--out", "page.html"}).exitCode, 0);
    const std::string dom = browserDom(w, "page.html", "");
    // The report's detail gave every listed column: no notice of amounts missing.
    EXPECT_NE(dom.find("<p class=\"aviso\" id=\"sin-texto\" hidden=\"\">"), std::string::npos);
    const auto start = dom.find("<td>E002</td>");
    ASSERT_NE(start, std::string::npos) << dom;
    // Cut to the row of E002, so that an amount found below belongs to that employee and not to
    // another row or to a detail.
    const std::string e002 = dom.substr(start, dom.find("</tr>", start) - start);
    // The > and < around each value make it the whole text of its cell. Without them "4,79 %"
    // would also be found inside "14,79 %".
    EXPECT_NE(e002.find(">4,79 %<"), std::string::npos) << e002;
    EXPECT_NE(e002.find(">$ 3.802.500<"), std::string::npos) << e002;
    EXPECT_NE(e002.find(">127,00<"), std::string::npos) << e002;
    // Every amount the report printed, the total income among them.
    EXPECT_NE(e002.find(">$ 97.200.000<"), std::string::npos) << e002;
    EXPECT_NE(e002.find(">$ 60.840.000<"), std::string::npos) << e002;
}

// Data in a <script> element stays data: it can neither end the element
// nor start a comment, and what is not UTF-8 becomes U+FFFD.
TEST(ViewPage, TextsAreJsonThatCannotLeaveTheirScriptElement) {
    // json is the complete literal, with its surrounding quotes, as jsonText returns it.
    struct Case {
        std::string text;
        std::string json;
    };
    // Bytes that are not UTF-8 give one U+FFFD each, not one per sequence: the three bytes of the
    // surrogate give three. The literal "a\xff" is split before "b" because the hex escape would
    // otherwise take the b as a digit, and the NUL case passes a length because a plain literal
    // would end there. U+2028 and U+2029 are valid in JSON but were line ends in older JavaScript
    // strings.
    const Case cases[] = {
        {"", R"("")"},
        {"LÓPEZ Ωμέγα 李四 😀", "\"LÓPEZ Ωμέγα 李四 😀\""},
        {"</script><script>alert(1)</script>",
         R"("\u003c/script\u003e\u003cscript\u003ealert(1)\u003c/script\u003e")"},
        {"<!-- x", R"("\u003c!-- x")"},
        {"a\"b\\c'd&e", R"("a\"b\\c'd\u0026e")"},
        {"uno\ndos\r\tx", R"("uno\ndos\r\tx")"},
        {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"a\xff"
         "b",
         R"("a\ufffdb")"},                                      // not a lead byte
        {"\xc0\xaf", R"("\ufffd\ufffd")"},                      // overlong "/"
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},            // a surrogate
        {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // past U+10FFFF
        {"fin\xe2\x82", R"("fin\ufffd\ufffd")"},                // cut short
        {"\xe2\x80\xa8|\xe2\x80\xa9", R"("\u2028|\u2029")"},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonText(c.text), c.json) << c.text;
    // For HTML both kinds of quotes are escaped too, so the result also fits inside an attribute.
    // Each character is escaped once: "<" gives "&lt;" and not "&amp;lt;".
    EXPECT_EQ(escapeHtml("<a href=\"x\">&'</a>"),
              "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
}

// The run's part of its trace, read a piece at a time: lines that cross
// the pieces, a line longer than a piece, a last line without its end,
// and a part that is not the run's any more.
TEST(ViewPage, TheTraceIsReadLineByLineAcrossItsPieces) {
    Workspace w;
    // Another run's line goes first so that the span does not start at 0. The offsets are bytes,
    // not characters: this line has 22 characters and 23 bytes, because í takes two, so start is
    // 23.
    const std::string before = "línea de otra corrida\n";
    std::vector<std::string> expected;
    std::string part;
    for (int i = 0; part.size() < 3u * 1024 * 1024; ++i) {
        expected.push_back("línea " + std::to_string(i) + " " +
                           std::string(static_cast<std::size_t>(i % 997), 'x'));
        if (i == 1500) expected.back() += std::string(1536 * 1024, 'y');  // longer than a piece
        part += expected.back() + "\n";
        if (i % 400 == 0) {
            expected.emplace_back();  // an empty line
            part += "\n";
        }
    }
    // No line break follows this line in the file: "después" comes right after it. It must end
    // where the span ends, not at the next line break.
    expected.push_back("sin fin de línea");
    part += expected.back();
    writeFile(w.path("run.trace"), before + part + "después\n");
    const std::string path = w.path("run.trace").string();
    const std::int64_t start = static_cast<std::int64_t>(before.size());
    // The end is exclusive: it is the offset of the first byte after the run's part, where
    // "después" begins.
    const std::int64_t end = start + static_cast<std::int64_t>(part.size());
    const auto digest = spanDigest(path, start, end);
    ASSERT_TRUE(digest);

    const PageTrace trace = PageTrace::open(path, start, end, *digest);
    ASSERT_TRUE(trace.available()) << trace.why();
    std::vector<std::string> read;
    // The lines are copied into strings, so the comparison does not depend on the views once the
    // call for each line has returned.
    EXPECT_TRUE(trace.forEachLine([&read](std::string_view line) { read.emplace_back(line); }));
    ASSERT_EQ(read.size(), expected.size());
    // Compared as a plain condition because EXPECT_EQ would print the vectors, megabytes of text,
    // on a failure. The sizes were asserted just before, so a missing or extra line shows up as a
    // number.
    EXPECT_TRUE(read == expected);

    struct Case {
        std::string what;
        std::string path;
        std::optional<std::int64_t> start, end;
        std::string digest;
        std::string why;
    };
    // "other bytes" keeps the length but moves the span one byte back, so its digest differs.
    // "past the end" asks for 100 bytes more when only the 9 of "después" and its line break are
    // left. "other digest" has the right span with a digest that does not match.
    const Case cases[] = {
        {"no file recorded", "", start, end, *digest, "la corrida no registró su archivo de traza"},
        {"no span recorded", path, std::nullopt, end, *digest,
         "la corrida no registró su archivo de traza"},
        {"gone", path + ".no", start, end, *digest,
         "el archivo de traza " + path + ".no ya no existe"},
        {"other bytes", path, start - 1, end - 1, *digest,
         "el archivo de traza " + path + " cambió después"},
        {"past the end", path, start, end + 100, *digest,
         "el archivo de traza " + path + " cambió después"},
        {"other digest", path, start, end, "0000000000000000",
         "el archivo de traza " + path + " cambió después"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PageTrace t = PageTrace::open(c.path, c.start, c.end, c.digest);
        EXPECT_FALSE(t.available());
        // Only the start is compared, because the reason for a changed file goes on after "cambió
        // después".
        EXPECT_TRUE(t.why().starts_with(c.why)) << t.why();
        int lines = 0;
        // An unavailable trace is read as an empty one: the call returns true without giving a
        // line. A caller that must tell it from an empty span has to ask available().
        EXPECT_TRUE(t.forEachLine([&lines](std::string_view) { ++lines; }));
        EXPECT_EQ(lines, 0);
    }
}

// ---- the page in a browser --------------------------------------------------------

// The page's formatting and search functions, run in the browser on a
// page that holds only the page's script.
TEST(ViewInBrowser, AmountsInColombianPesosAndSearchWithoutAccentsOrCase) {
    ASSERT_EQ(std::system("command -v chromium > /dev/null"), 0)
        << "chromium no está instalado (scripts/setup.sh)";
    Workspace w;
    // The first script element defines window.kolt3Pagina and the second uses it, so their order
    // matters. The results go in through textContent, which keeps them as text, with a line break
    // after the last one as well.
    writeFile(w.path("funciones.html"),
              "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><pre "
              "id=\"r\"></pre><script>" +
                  std::string(page_assets::kScript) +
                  "</script><script>\n"
                  "var f = window.kolt3Pagina, r = [];\n"
                  "[0, 999, 1000, 97200000, 3802500.5, -1234.5, -0.001, 1234567.13, 0.5, -0.004]\n"
                  "  .forEach(function (v) { r.push(v + '=' + f.pesos(v) + '|' + f.decimal(v)); "
                  "});\n"
                  "['LÓPEZ', 'Muñoz Díaz', 'ΩΜΈΓΑ', 'Ærø', 'ÇÀ', 'lopez']\n"
                  "  .forEach(function (t) { r.push(t + '=' + f.plegar(t)); });\n"
                  "document.getElementById('r').textContent = r.join('\\n') + '\\n';\n"
                  "</script></body></html>");
    const std::string dom = browserDom(w, "funciones.html", "");
    // pesos() leaves out the decimals when the amount is whole, while decimal() always has two:
    // 1000 gives "$ 1.000" and "1.000,00". Values that round to zero lose their sign, so -0.004 is
    // "$ 0". plegar() lowers the case and drops accents, ñ to n and Ç to c, but keeps letters such
    // as æ and ø, which are not a base letter with an accent.
    const std::string shown[] = {
        "0=$ 0|0,00",
        "999=$ 999|999,00",
        "1000=$ 1.000|1.000,00",
        "97200000=$ 97.200.000|97.200.000,00",
        "3802500.5=$ 3.802.500,50|3.802.500,50",
        "-1234.5=-$ 1.234,50|-1.234,50",
        "-0.001=$ 0|0,00",
        "1234567.13=$ 1.234.567,13|1.234.567,13",
        "0.5=$ 0,50|0,50",
        "-0.004=$ 0|0,00",
        "LÓPEZ=lopez",
        "Muñoz Díaz=munoz diaz",
        "ΩΜΈΓΑ=ωμεγα",
        "Ærø=ærø",
        "ÇÀ=ca",
        "lopez=lopez",
    };
    // The line break closes the match, so "999=$ 999|999,00" followed by more digits would not
    // pass.
    for (const std::string& line : shown)
        EXPECT_NE(dom.find(line + "\n"), std::string::npos) << line << "\n" << dom;
}

TEST(ViewInBrowser, OneRowPerListedEmployeeAndSortingAndFilteringWork) {
    ASSERT_EQ(std::system("command -v chromium > /dev/null"), 0)
        << "chromium no está instalado (scripts/setup.sh)";
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(company(w));
    ASSERT_EQ(run(w).exitCode, 0);
    ASSERT_EQ(w.run({"view", "--db", "company.db", "--out", "pagina.html"}).exitCode, 0);
    Db db(w.path("company.db"));

    // As opened: the rows in the order fetched, one per listed employee.
    std::vector<std::string> listed;
    // The query has no condition on the run, which is right only while this workspace holds a
    // single run; a second one would add its employees to the expected list.
    for (const std::string& code :
         db.rows("SELECT EMPLEADO FROM KOLT3_RUN_EMPLOYEE WHERE OUTCOME IN "
                 "('LISTADO', 'ACTUALIZADO') ORDER BY SEQ")) {
        listed.push_back(code);
    }
    // Guards the comparisons below: if the query gave no rows, an empty page would match an empty
    // list.
    ASSERT_EQ(listed.size(), 5u);
    std::vector<std::string> opened = listingCodes(browserDom(w, "pagina.html", ""));
    for (std::string& code : opened) code = unescaped(code);
    EXPECT_EQ(opened, listed);

    // Two clicks on "% act.": by the new percentage, highest first.
    const std::string sortedDom = browserDom(w, "pagina.html", "?ordenar=5&sentido=desc");
    // In the address, ordenar is the column's position counted from 0, so 5 is "% act." and 0 is
    // "Empleado". For equal percentages the expected order is the later employee first, hence SEQ
    // DESC in the query.
    std::vector<std::string> byPercentage;
    for (const std::string& row :
         db.rows("SELECT EMPLEADO FROM KOLT3_RUN_EMPLOYEE WHERE OUTCOME IN "
                 "('LISTADO', 'ACTUALIZADO') ORDER BY PERCENTAGE_LISTED DESC, SEQ DESC")) {
        byPercentage.push_back(row);
    }
    std::vector<std::string> sortedCodes = listingCodes(sortedDom);
    for (std::string& code : sortedCodes) code = unescaped(code);
    EXPECT_EQ(sortedCodes, byPercentage);
    EXPECT_TRUE(
        std::regex_search(sortedDom,
                          std::regex("<th[^>]* aria-sort=\"descending\"[^>]*>% act\\.</th>")));
    // The previous check finds the mark on the right heading; this one counts it over all
    // headings, since the column sorted before must not keep its own.
    static const std::regex sortedHeading("<th[^>]* aria-sort=");
    EXPECT_EQ(std::distance(std::sregex_iterator(sortedDom.begin(), sortedDom.end(), sortedHeading),
                            std::sregex_iterator()),
              1);
    // One click on "Empleado": by code, ascending.
    std::vector<std::string> byCode = listingCodes(browserDom(w, "pagina.html", "?ordenar=0"));
    // The codes are compared still escaped. E&lt;5&gt;&amp;"' comes before E001 because "&"
    // precedes "0", so the page must put that code first; unescaped, "<" would follow the digits
    // and this check would ask for a different order.
    EXPECT_TRUE(std::is_sorted(byCode.begin(), byCode.end())) << byCode.front();
    EXPECT_EQ(byCode.size(), 5u);

    // Filters: a name without regard to case or accents, as a person
    // types it; a name outside Windows-1252; the outcome; both.
    struct Filter {
        std::string query;
        std::vector<std::string> shown;
        std::string count;
    };
    // The queries are percent-encoded UTF-8. "e00" matches codes as well as names and gives 4 of
    // 5, because E<5>&"' does not contain it. "perez" finds E001, but together with ACTUALIZADO it
    // finds nobody, because the outcome of E001 is LISTADO: the two conditions must both hold.
    const Filter filters[] = {
        {"?filtro=lopez", {"E003"}, "1 de 5 empleados"},
        {"?filtro=L%C3%93PEZ", {"E003"}, "1 de 5 empleados"},               // LÓPEZ
        {"?filtro=L%C3%B3pez%20Mar%C3%ADa", {"E003"}, "1 de 5 empleados"},  // López María
        {"?filtro=munoz%20diaz", {"E002"}, "1 de 5 empleados"},
        {"?filtro=%20MU%C3%91OZ%20%20", {"E002"}, "1 de 5 empleados"},             // " MUÑOZ  "
        {"?filtro=%CF%89%CE%BC%CE%AD%CE%B3%CE%B1", {"E006"}, "1 de 5 empleados"},  // ωμέγα
        {"?filtro=%CE%A9%CE%9C%CE%95%CE%93%CE%91", {"E006"}, "1 de 5 empleados"},  // ΩΜΕΓΑ
        {"?filtro=e00", {"E001", "E002", "E003", "E006"}, "4 de 5 empleados"},
        {"?filtro=comillas", {"E&lt;5&gt;&amp;\"'"}, "1 de 5 empleados"},
        {"?resultado=LISTADO", {"E001"}, "1 de 5 empleados"},
        {"?resultado=ACTUALIZADO&filtro=perez", {}, "0 de 5 empleados"},
        {"?filtro=perez&ordenar=0", {"E001"}, "1 de 5 empleados"},
        {"?filtro=nadie", {}, "0 de 5 empleados"},
        {"?ordenar=5&sentido=desc&filtro=lopez&resultado=ACTUALIZADO",
         {"E003"},
         "1 de 5 empleados"},
    };
    for (const Filter& f : filters) {
        SCOPED_TRACE(f.query);
        const std::string dom = browserDom(w, "pagina.html", f.query);
        EXPECT_EQ(listingCodes(dom), f.shown);
        EXPECT_NE(dom.find("<span id=\"conteo\">" + f.count + "</span>"), std::string::npos);
    }
}

// The page of an undo: the employees it considered, with their outcome,
// and neither listing nor chart.
TEST(ViewInBrowser, AnUndosPageListsTheEmployeesItConsidered) {
    ASSERT_EQ(std::system("command -v chromium > /dev/null"), 0)
        << "chromium no está instalado (scripts/setup.sh)";
    Workspace w;
    ASSERT_NO_FATAL_FAILURE(company(w));
    ASSERT_EQ(run(w).exitCode, 0);
    // The undo is recorded as a run of its own, with the next number, so the page of run 1's undo
    // is asked for as run 2.
    const Outcome undo = w.run({"undo", "--db", "company.db", "1"});
    ASSERT_EQ(undo.exitCode, 0) << undo.err;
    const Outcome o =
        w.run({"view", "--db", "company.db", "--run", "2", "--out", "reversion.html"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("Traza no disponible: una reversión no escribe traza"), std::string::npos)
        << o.out;
    const std::string dom = browserDom(w, "reversion.html", "#e-1");
    EXPECT_NE(dom.find("— Reversión 2</h1>"), std::string::npos);
    EXPECT_NE(dom.find("<dt>Tipo</dt><dd>reversión de la corrida 1</dd>"), std::string::npos);
    EXPECT_EQ(dom.find("<dt>Destino</dt>"), std::string::npos);
    EXPECT_NE(dom.find("<h2 id=\"titulo-otros\">Empleados de la reversión</h2>"),
              std::string::npos);
    // The listing and the chart stay in the document but hidden, so their absence is checked by
    // the attribute and by the count of 0 rows.
    EXPECT_NE(dom.find("<section id=\"listado\" hidden=\"\">"), std::string::npos);
    EXPECT_NE(dom.find("<section id=\"cambios\" hidden=\"\">"), std::string::npos);
    EXPECT_EQ(count(dom, "<tr class=\"fila\""), 0);
    Db db(w.path("company.db"));
    const std::vector<std::string> restored = db.rows(
        "SELECT COUNT(*) FROM KOLT3_RUN_EMPLOYEE WHERE RUN_ID = 2 AND OUTCOME = 'RESTAURADO'");
    ASSERT_EQ(restored.size(), 1u);
    // Needed for the count below to mean something: with 0 restored employees, an empty table
    // would pass too.
    EXPECT_GT(std::stoi(restored[0]), 0);
    const auto table = dom.find("<table id=\"tabla-otros\">");
    ASSERT_NE(table, std::string::npos);
    // Cut to the table, because the word "restaurado" in a cell elsewhere on the page would spoil
    // the count.
    const std::string considered = dom.substr(table, dom.find("</table>", table) - table);
    EXPECT_EQ(count(considered, "<td>restaurado</td>"), std::stoi(restored[0])) << considered;
    // Its detail: the employee's series, with the undo's row.
    const auto at = dom.find("<details class=\"empleado\" id=\"e-1\" open=\"\">");
    ASSERT_NE(at, std::string::npos);
    const std::string e1 = dom.substr(at, dom.find("</details>", at) - at);
    EXPECT_NE(e1.find("<tr class=\"actual\"><td>2</td><td>reversión</td>"), std::string::npos)
        << e1;
    EXPECT_NE(e1.find("La traza no está disponible: una reversión no escribe traza."),
              std::string::npos)
        << e1;
    EXPECT_NE(dom.find("<b>" + restored[0] + "</b>restaurados"), std::string::npos);
}

// A page of 100,000 employees, each with trace lines: the browser builds
// the rows in view only, the count and the last employee's detail are
// right, and sorting reaches the far end of the listing.
TEST(ViewInBrowser, ALargePageOpensWithItsFirstRowsAndEveryDetail) {
    ASSERT_EQ(std::system("command -v chromium > /dev/null"), 0)
        << "chromium no está instalado (scripts/setup.sh)";
    Workspace w;
    constexpr int kEmployees = 100000;
    // The page is filled by hand, without a database or a command, so the rows, the series and the
    // trace below must agree with one another.
    RunPage page;
    page.run.id = 3;
    page.run.settings.conceptCode = "RF01";
    page.run.selected = page.run.listed = kEmployees;
    std::vector<host::EmployeeRow> rows;
    EmployeeSeries series;
    std::string trace = "cabecera de la corrida\n";
    // Employee i has code C followed by 1000000 + i, so all codes have the same width and their
    // text order is their number order. Odd numbers are LÓPEZ and even ones PÉREZ. The amount i *
    // 1000 reaches 100,000,000 at most, which fits in an int.
    for (int i = 1; i <= kEmployees; ++i) {
        host::EmployeeRow r;
        r.runId = 3;
        r.seq = i;
        r.code = "C" + std::to_string(1000000 + i);
        r.name = i % 2 ? "LÓPEZ NÚMERO " + std::to_string(i) : "PÉREZ NÚMERO " + std::to_string(i);
        r.outcome = host::RowOutcome::Updated;
        r.percentageBefore = (i % 2000) / 100.0;
        // emplace returns the value it stored, so both percentages are the same number.
        r.percentageAfter = r.percentageListed.emplace((i % 3000) / 100.0);
        r.listingLine = r.code + "|" + r.name + "|2|2| " + std::to_string(r.percentageBefore) + "|";
        trace += "INICIA CALCULO EMPLEADO " + r.code + "\nDEVENGADOS AL FINAL " +
                 std::to_string(i * 1000) + "\n";
        rows.push_back(std::move(r));
        // r has been moved from by now, so its code and data must be read from the stored row.
        series[rows.back().code] = {rows.back()};
    }
    for (int i = 0; i < kEmployees; ++i) rows[static_cast<std::size_t>(i)].traceLine = 1 + 2 * i;
    holdRows(page, std::move(rows), std::move(series));
    page.run.traceWalkEnd = 1 + 2 * kEmployees;
    trace += "fin de la corrida\n";
    writeFile(w.path("run.trace"), trace);
    const auto digest =
        spanDigest(w.path("run.trace").string(), 0, static_cast<std::int64_t>(trace.size()));
    ASSERT_TRUE(digest);
    const PageTrace pageTrace = PageTrace::open(w.path("run.trace").string(), 0,
                                                static_cast<std::int64_t>(trace.size()), *digest);
    ASSERT_TRUE(pageTrace.available()) << pageTrace.why();
    std::string html;
    writeRunPage(page, pageTrace, [&html](std::string_view bytes) { html += bytes; });
    writeFile(w.path("grande.html"), html);
    // The trace is in the page compressed, not as text.
    EXPECT_EQ(html.find("DEVENGADOS AL FINAL 5000000"), std::string::npos);

    const std::string dom = browserDom(w, "grande.html", "#e-100000");
    const std::vector<std::string> codes = listingCodes(dom);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), "C1000001");
    // The upper limit shows that the browser did not build all 100,000 rows; the counter checked
    // next must still give the full number.
    EXPECT_LT(codes.size(), 200u);
    EXPECT_NE(dom.find("<span id=\"conteo\">100000 de 100000 empleados</span>"), std::string::npos);
    const auto at = dom.find("<details class=\"empleado\" id=\"e-100000\" open=\"\">");
    ASSERT_NE(at, std::string::npos);
    const std::string last = dom.substr(at, dom.find("</details>", at) - at);
    // The block must hold exactly the two lines of the last employee. The closing tag right after
    // them proves that "fin de la corrida", the next line in the trace, was left out.
    EXPECT_NE(last.find("<pre class=\"traza\">INICIA CALCULO EMPLEADO C1100000\nDEVENGADOS AL "
                        "FINAL 100000000\n</pre>"),
              std::string::npos)
        << last;
    EXPECT_NE(last.find("<pre class=\"linea\">C1100000|PÉREZ NÚMERO 100000|"), std::string::npos)
        << last;

    // The last employee is not among the rows built on opening, so it can come first only if the
    // sort covers all the data and not just the rows in view.
    const std::vector<std::string> descending =
        listingCodes(browserDom(w, "grande.html", "?ordenar=0&sentido=desc"));
    ASSERT_FALSE(descending.empty());
    EXPECT_EQ(descending.front(), "C1100000");
    const std::string lopez = browserDom(w, "grande.html", "?filtro=lopez%20numero%2099999");
    EXPECT_EQ(listingCodes(lopez), std::vector<std::string>{"C1099999"});
    // Scrolled to its middle, the listing shows the rows there, built as
    // they come into view.
    std::string scrolled = html;
    // The script goes in before the last "</body>", after the page's own content. It measures a
    // built row, scrolls by 50,000 such heights and sends the scroll event itself, because
    // dispatchEvent runs the listeners before it returns while the browser's own event comes
    // later. It then notes the codes of rows that lie entirely within the box.
    scrolled.insert(scrolled.rfind("</body>"), R"(<script>
document.addEventListener('DOMContentLoaded', function () {
  var caja = document.querySelector('#listado .tabla');
  var alto = document.querySelector('#tabla-listado tbody tr.fila').getBoundingClientRect().height;
  caja.scrollTop = alto * 50000;
  caja.dispatchEvent(new Event('scroll'));
  var marco = caja.getBoundingClientRect(), vistas = [];
  document.querySelectorAll('#tabla-listado tbody tr.fila').forEach(function (f) {
    var b = f.getBoundingClientRect();
    if (b.top >= marco.top && b.bottom <= marco.bottom) vistas.push(f.cells[0].textContent);
  });
  var p = document.createElement('pre');
  p.id = 'vistas';
  p.textContent = vistas.join(' ');
  document.body.appendChild(p);
});
</script>)");
    writeFile(w.path("desplazada.html"), scrolled);
    const std::string middle = browserDom(w, "desplazada.html", "");
    const auto shown = middle.find("<pre id=\"vistas\">");
    ASSERT_NE(shown, std::string::npos);
    const std::string inView = middle.substr(shown, middle.find("</pre>", shown) - shown);
    // Row 50,000 counted from 0 is C1050001, so these two lie a few rows below the top edge. The
    // spaces on both sides require a visible neighbour before and after, and a row cut off at the
    // edge does not matter.
    EXPECT_NE(inView.find(" C1050005 C1050006 "), std::string::npos) << inView;
    EXPECT_EQ(inView.find("C1000001"), std::string::npos) << inView;

    // The run's own lines: before the first employee and after the walk.
    const std::string runLines = browserDom(w, "grande.html", "#traza-corrida");
    EXPECT_NE(runLines.find("Líneas de la corrida en la traza (2)"), std::string::npos);
    EXPECT_NE(runLines.find(
                  "<pre class=\"traza\">cabecera de la corrida\nfin de la corrida\n</pre>"),
              std::string::npos);
}

}  // namespace
}  // namespace kolt3::cli
