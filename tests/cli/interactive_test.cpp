// Interactive runs of the kolt3 command on the demo company, without a
// terminal: each destination and what it leaves behind, printing, and the
// outputs that cannot be written.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/command_runner.h"
#include "tests/report/fake_print_server.h"
#include "tests/support/file_content.h"
#include "tests/support/svg_text.h"

namespace kolt3::cli {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

const char* const kTitle = "Cálculo Semestral de Retención en la Fuente";
const char* const kIndexHeader =
    "#REPORT,AT(344,2302,9333,8188),PAPER(256,10000,11000)#DETAIL,AT(,,,146)";

// Runs a shell command; its standard output, or "(failed: ...)" .
std::string shell(const std::string& command) {
    // The process id in the name keeps two test processes running at once from writing over each
    // other's output. In a command joined with `&&`, the redirection applies to its last part
    // alone, so that is the output returned.
    const std::string out = "/tmp/kolt3_shell_" + std::to_string(::getpid()) + ".out";
    const int status = std::system((command + " > " + out + " 2>&1").c_str());
    std::string text = readOutput(out);
    fs::remove(out);
    // A failing tool gives a text that starts with "(failed: ", followed by what it printed.
    // Checks that search the result then fail with the tool's own message, and a check for "" can
    // pass only if the command succeeded silently.
    if (status != 0) return "(failed: " + command + ")\n" + text;
    return text;
}

// Counts matches that do not overlap. A pattern for rows may start with "\n" but must not also end
// with one: it would consume the newline the next row needs, and every second row of a block would
// be missed.
long count(const std::string& text, const std::regex& pattern) {
    return std::distance(std::sregex_iterator(text.begin(), text.end(), pattern),
                         std::sregex_iterator());
}

// The demo company in a workspace, a scratch folder for the runs' page files
// and no printer service to reach, so that no test prints for real.
class InteractiveRun : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one gets its own workspace and
    // no test sees another's files.
    Workspace w{"kolt3_interactive"};

    // Makes the company first, then points TMPDIR at the scratch folder, where
    // expectScratchEmpty() later looks for leftovers. CUPS_SERVER names a socket that no test here
    // creates, so printing fails unless a test sets another address.
    void SetUp() override {
        ASSERT_EQ(w.run({"demo", "demo.db"}).exitCode, 0);
        fs::create_directory(w.path("scratch"));
        ::setenv("TMPDIR", w.path("scratch").c_str(), 1);
        ::setenv("CUPS_SERVER", w.path("no-cups.sock").c_str(), 1);
    }
    // The environment belongs to the whole process, so without this the variables would reach
    // later tests, still naming a workspace that is gone. It also clears the address of a fake
    // print server set by a test.
    void TearDown() override {
        ::unsetenv("TMPDIR");
        ::unsetenv("CUPS_SERVER");
    }
    // Runs the command on demo.db with fixed dates, user and company. An empty destination or
    // tmpfile leaves its option out altogether, which is how the tests reach the dialog and the
    // default output name. The extra arguments go last.
    Outcome run(const std::string& destination, const std::string& tmpfile,
                std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"run",
                                      "--db",
                                      "demo.db",
                                      "--concept",
                                      "RF01",
                                      "--from",
                                      "2025-07-01",
                                      "--to",
                                      "2026-06-30",
                                      "--user",
                                      "ANA",
                                      "--company",
                                      "COMERCIAL ANDINA"};
        if (!destination.empty()) args.insert(args.end(), {"--destination", destination});
        if (!tmpfile.empty()) args.insert(args.end(), {"--tmpfile", tmpfile});
        args.insert(args.end(), extra.begin(), extra.end());
        return w.run(args);
    }
    // The employees the run wrote back, to compare runs.
    std::vector<std::string> employees() {
        return Db(w.path("demo.db"))
            .rows("SELECT EMPLEADO, PORC_RET, PROCEDIMTO FROM EMP ORDER BY EMPLEADO");
    }
    // Takes the number after "listados: " in the command's summary. Without that text it gives -1,
    // which no count of matched rows can equal, so a missing summary makes such a comparison fail.
    long listed(const Outcome& o) {
        std::smatch m;
        if (!std::regex_search(o.out, m, std::regex("listados: ([0-9]+)"))) return -1;
        return std::stol(m[1]);
    }
    // What the run itself produced: the workspace's files without the databases, the scratch
    // folder and the trace. Tests compare the whole set, so a file nobody expected fails them as
    // much as a missing one. Erasing a name that is not there does nothing.
    std::set<std::string> outputs() {
        std::set<std::string> names = w.files();
        for (const char* kept : {"demo.db", "reference.db", "scratch", "KOLT3ANA.trace"})
            names.erase(kept);
        return names;
    }
    // The preview's page files are gone after every run.
    void expectScratchEmpty() {
        EXPECT_TRUE(fs::is_empty(w.path("scratch"))) << "scratch folder not emptied";
    }
};

TEST_F(InteractiveRun, ArchivoWritesTheSytFileAndShowsThePreview) {
    const Outcome o = run("Archivo", "lista");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(outputs(), (std::set<std::string>{"lista.syt"}));
    const auto syt = lines(readOutput(w.path("lista.syt")));
    // rfind with position 0 looks at the start of the text alone, so this asks whether the line
    // begins with the two headings.
    EXPECT_EQ(syt.at(0).rfind("EMPLEADO|NOMBRE|", 0), 0u);
    EXPECT_EQ(static_cast<long>(syt.size()) - 1, listed(o)) << o.out;  // and the header line
    EXPECT_NE(o.out.find("Listado: lista.syt"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Vista previa"), std::string::npos) << o.out;
    expectScratchEmpty();
}

TEST_F(InteractiveRun, MetaFileWritesNumberedMetafilesThatOpenAndTheIndex) {
    const Outcome o = run("metafile", "paginas");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::set<std::string> files = outputs();
    // Rebuilds the index from the number of files. One of them is the .wsy, so four files mean
    // three pages, and paginas001.wmf to paginas003.wmf must all exist. A gap in the numbers or a
    // stray file fails at the name it displaces.
    std::vector<std::string> index{kIndexHeader};
    for (int k = 1; k <= static_cast<int>(files.size()) - 1; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "paginas%03d.wmf", k);
        EXPECT_EQ(files.count(name), 1u) << name;
        index.push_back(name);
    }
    // The header line counts as one entry, so three entries mean at least two pages.
    ASSERT_GE(index.size(), 3u) << "the demo's listing takes several pages";
    EXPECT_EQ(files.count("paginas.wsy"), 1u);
    std::string wsy = readOutput(w.path("paginas.wsy"));
    // The index file ends its lines with CRLF, and lines() leaves the "\r" in place, so it is
    // added to each expected line before comparing.
    EXPECT_EQ(lines(wsy), [&] {
        std::vector<std::string> crlf;
        for (const auto& l : index) crlf.push_back(l + "\r");
        return crlf;
    }());
    // The first page converts with libwmf and holds the header and the first
    // employee's values.
    const std::string svg =
        shell("wmf2svg -o " + w.path("p1.svg").string() + " " + w.path("paginas001.wmf").string() +
              " && cat " + w.path("p1.svg").string());
    const auto texts = kolt3::test_support::libwmfTexts(svg);
    // The searched text stops before the accented letter, so the check does not depend on how the
    // converter renders it.
    EXPECT_TRUE(kolt3::test_support::hasText(texts, "Semestral de Retenci")) << svg.substr(0, 400);
    EXPECT_TRUE(kolt3::test_support::hasText(texts, "10010101"));
    EXPECT_TRUE(kolt3::test_support::hasText(texts, "Devengados"));
    EXPECT_NE(o.out.find("Imágenes de página: " + std::to_string(index.size() - 1)),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("Índice de páginas: paginas.wsy"), std::string::npos) << o.out;
    expectScratchEmpty();
}

// A second run on the same base with fewer pages: the first run's later
// pages go, so the pages beside the index are the index's, and the trace
// names each page removed. Files that only look alike stay.
TEST_F(InteractiveRun, AShorterMetaFileRunRemovesTheEarlierRunsLaterPages) {
    // The unfiltered run sets the scene: its pages are collected by their exact pattern, and at
    // least three are required so that more than one is left over for the shorter run to remove.
    ASSERT_EQ(run("MetaFile", "paginas").exitCode, 0);
    std::set<std::string> first;
    for (const std::string& name : outputs()) {
        if (std::regex_match(name, std::regex("paginas[0-9]{3}\\.wmf"))) first.insert(name);
    }
    ASSERT_GE(first.size(), 3u) << "the demo's listing takes several pages";
    // Two names that nearly match a page's: one has something after ".wmf", the other a letter
    // where the first digit belongs. Both must still be there after the second run.
    writeFile(w.path("paginas001.wmf.copia"), "mine");
    writeFile(w.path("paginasX01.wmf"), "mine");
    // Starts a fresh trace, so the lines searched for below can come only from the second run.
    fs::remove(w.path("KOLT3ANA.trace"));
    const Outcome o = run("MetaFile", "paginas", {"--filter", "EMP.EMPLEADO = '10010101'"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    std::vector<std::string> pages;
    for (const std::string& line : lines(readOutput(w.path("paginas.wsy")))) {
        // Keeps the page names and drops the index's header line. Each name still carries the "\r"
        // of its CRLF, which is cut off.
        if (line.ends_with(".wmf\r")) pages.push_back(line.substr(0, line.size() - 1));
    }
    ASSERT_EQ(pages, (std::vector<std::string>{"paginas001.wmf"}));
    EXPECT_EQ(outputs(), (std::set<std::string>{"paginas.wsy", "paginas001.wmf",
                                                "paginas001.wmf.copia", "paginasX01.wmf"}));
    const std::string trace = readOutput(w.path("KOLT3ANA.trace"));
    for (const std::string& name : first) {
        // Page 001 is written again by the second run, so it is not reported as removed. For the
        // others, substr(7) drops the seven letters of "paginas": "paginas002.wmf" gives
        // "002.wmf", which is put back after the prefix in the expected message.
        if (name == "paginas001.wmf") continue;
        EXPECT_NE(trace.find(" Archivo paginas" + name.substr(7) +
                             " borrado: imagen de página de una corrida anterior"),
                  std::string::npos)
            << name << "\n"
            << trace;
    }
}

// The words of a PDF's first page with their boxes, as pdftotext gives them.
struct Word {
    // The edges are in points, measured from the page's top left corner, so yMax is a word's lower
    // edge and words of one printed row share nearly the same yMax.
    double xMin, yMin, xMax, yMax;
    std::string text;
};
std::vector<Word> firstPageWords(const std::string& pdf) {
    const std::string xml = shell("pdftotext -f 1 -l 1 -bbox '" + pdf + "' -");
    std::vector<Word> words;
    // The raw string needs its own delimiter, `re`, because the pattern contains `)"`, which would
    // end a plain raw string early.
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator();
         ++it) {
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                         std::stod((*it)[4]), (*it)[5]});
    }
    return words;
}

TEST_F(InteractiveRun, DiscoPrintsThePdfIntoTheOutputFileWithOneLinePerListedEmployee) {
    const Outcome o = run("Disco", "listado.pdf", {"--print"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(outputs(), (std::set<std::string>{"listado.pdf"}));
    EXPECT_NE(o.out.find("PDF: listado.pdf"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Vista previa: no mostrada (sin terminal o con --yes), y el reporte "
                         "enviado a imprimir\n"),
              std::string::npos)
        << o.out;
    // The -layout option keeps what stands side by side on the page on one text line. The row
    // pattern below relies on this, as it expects the employee's code to open the line.
    const std::string text = shell("pdftotext -layout " + w.path("listado.pdf").string() + " -");
    EXPECT_NE(text.find(kTitle), std::string::npos) << text.substr(0, 600);
    for (const char* heading : {"Procedimiento", "Porcentaje", "Variables y/o Deducciones",
                                "Devengados", "Gravable", "Antiguedad", "Valor UVT : 52,374.00",
                                "COMERCIAL ANDINA", "Del : 2025 07", "Ref - KOLT3"}) {
        EXPECT_NE(text.find(heading), std::string::npos) << heading;
    }
    // pdftotext ends each page with a form feed, so the number of form feeds is the number of
    // pages.
    EXPECT_EQ(count(text, std::regex("Página +[0-9]+\n")),
              count(text, std::regex("\f")));  // a page number a page
    // A listed employee's row starts with a code such as 10010101: "1001" and four more digits,
    // after optional blanks. The number of such rows must equal the count the command reported.
    EXPECT_EQ(count(text, std::regex("\n *1001[0-9]{4} ")), listed(o));
    EXPECT_GT(listed(o), 200);

    // As printed: numbers right-aligned under their heading, the procedures
    // centred under theirs, one row per detail line.
    const std::vector<Word> words = firstPageWords(w.path("listado.pdf").string());
    const auto find = [&](const std::string& t) {
        return std::find_if(words.begin(), words.end(), [&](const Word& x) { return x.text == t; });
    };
    const auto devengados = find("Devengados");
    ASSERT_NE(devengados, words.end());
    // The first "Ant." heads the previous procedure.
    const auto ant = std::min_element(words.begin(), words.end(), [](const Word& a, const Word& b) {
        // Any other word weighs 1e9, so the smallest value belongs to the leftmost "Ant.". If
        // there is none, all weigh the same and the first word is returned, which the assertion
        // after this rejects.
        return (a.text == "Ant." ? a.xMin : 1e9) < (b.text == "Ant." ? b.xMin : 1e9);
    });
    ASSERT_EQ(ant->text, "Ant.");
    const double antCentre = (ant->xMin + ant->xMax) / 2;
    std::map<long, std::vector<const Word*>> rows;  // by baseline
    // The key is the lower edge in tenths of a point, rounded: 123.44 gives 1234 and 123.46 gives
    // 1235. The pointers stay valid because `words` is const and outlives the map.
    for (const Word& x : words) rows[std::lround(x.yMax * 10)].push_back(&x);
    int checked = 0;
    for (const auto& [y, row] : rows) {
        // Headings, totals and other text are skipped: a row counts only if its first word is an
        // employee's code.
        if (!std::regex_match(row.front()->text, std::regex("1001[0-9]{4}"))) continue;
        const Word* salary = nullptr;
        const Word* procedure = nullptr;
        for (const Word* x : row) {
            // The search is looser than the check that follows. A figure with a thousands comma
            // within 3 points of the heading's right edge is taken as the salary, then must lie
            // within 0.6. A slightly shifted column is thus reported with its distance instead of
            // as not found.
            if (std::abs(x->xMax - devengados->xMax) < 3 && x->text.find(',') != std::string::npos)
                salary = x;
            // The procedure is a single character, found within 8 points of the heading's centre
            // and then held to 0.6 like the salary. The length test keeps out longer words that
            // happen to be centred there.
            if (std::abs((x->xMin + x->xMax) / 2 - antCentre) < 8 && x->text.size() == 1)
                procedure = x;
        }
        ASSERT_NE(salary, nullptr) << "row at " << y;
        ASSERT_NE(procedure, nullptr) << "row at " << y;
        EXPECT_NEAR(salary->xMax, devengados->xMax, 0.6) << salary->text;
        EXPECT_NEAR((procedure->xMin + procedure->xMax) / 2, antCentre, 0.6);
        ++checked;
    }
    // Without a minimum, a page on which no row was recognised would pass, since the checks in the
    // loop would not have run.
    EXPECT_GT(checked, 40);
    expectScratchEmpty();
}

// Disco writes its PDF only when the preview prints, and says so when it
// does not; its default name is a PDF's, and a name ending in ".pdf" is
// never given a second one.
TEST_F(InteractiveRun, DiscoWritesItsPdfOnlyWhenThePreviewPrintsAndSaysSoOtherwise) {
    struct Case {
        const char* destination;
        const char* tmpfile;  // empty: the default name
        std::vector<std::string> extra;
        int exitCode;
        std::set<std::string> files;
        bool saysNotWritten;
    };
    // The first two cases do not print, with --no-print and by default, and so leave no file. The
    // last two give "dl.pdf" and "dl" and must both end with the one file dl.pdf.
    const Case cases[] = {
        {"Disco", "listado.pdf", {"--no-print"}, 0, {}, true},
        {"Disco", "listado.pdf", {}, 0, {}, true},
        {"Disco", "", {"--print"}, 0, {"KOLT3.pdf"}, false},
        {"Disco", "listado.pdf", {"--print"}, 0, {"listado.pdf"}, false},
        // disco prints to the printer; with no print service the PDF is kept
        // under the output name, which already ends in ".pdf".
        {"disco", "dl.pdf", {"--print"}, 4, {"dl.pdf"}, false},
        {"disco", "dl", {"--print"}, 4, {"dl.pdf"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.destination) + " " + c.tmpfile);
        std::vector<std::string> extra = c.extra;
        // With no --tmpfile the file goes under its default name, so the base folder is set to the
        // workspace, where outputs() can see it.
        if (!*c.tmpfile) extra.insert(extra.end(), {"--pathbase", w.path("").string()});
        const Outcome o = run(c.destination, c.tmpfile, extra);
        EXPECT_EQ(o.exitCode, c.exitCode) << o.err;
        EXPECT_EQ(outputs(), c.files) << o.out << o.err;
        const std::string said = "no se escribió el PDF: la vista previa se cerró sin imprimir";
        // The same sentence must be in both standard error and the trace, or in neither. Comparing
        // "found" with the expected flag covers both directions in one check.
        EXPECT_EQ(o.err.find(said) != std::string::npos, c.saysNotWritten) << o.err;
        EXPECT_EQ(readOutput(w.path("KOLT3ANA.trace")).find(said) != std::string::npos,
                  c.saysNotWritten);
        // The next case compares the full set of outputs and searches the trace for the same
        // sentence, so this case's files and trace must not remain.
        for (const std::string& f : outputs()) fs::remove(w.path(f));
        fs::remove(w.path("KOLT3ANA.trace"));
    }
}

// --paper lays the PDF out on the office's sheet, turned for the report's
// width; without it the PDF keeps the report's own page.
TEST_F(InteractiveRun, ThePaperOptionChoosesThePdfsSheet) {
    struct Case {
        std::vector<std::string> paper;
        const char* size;  // as pdfinfo gives it
    };
    // PDF sizes are in points, 72 to the inch. Carta turned on its side is 11 x 8.5 inches, so 11
    // * 72 = 792 by 8.5 * 72 = 612. Oficio is 13 inches long here: 13 * 72 = 936. The capital in
    // "Oficio" shows that the name's case does not matter.
    const Case cases[] = {{{}, "792 x 863.568 pts"},
                          {{"--paper", "carta"}, "792 x 612 pts (letter)"},
                          {{"--paper", "Oficio"}, "936 x 612 pts"},
                          {{"--paper", "a4"}, "841.896 x 595.296 pts"}};
    // Filled by the case without --paper, which must stay first in the table: the others compare
    // their page count with it.
    long ownPages = 0;
    for (const Case& c : cases) {
        std::vector<std::string> extra{"--print"};
        extra.insert(extra.end(), c.paper.begin(), c.paper.end());
        const Outcome o = run("Disco", "hoja.pdf", extra);
        ASSERT_EQ(o.exitCode, 0) << o.err;
        const std::string info = shell("pdfinfo " + w.path("hoja.pdf").string());
        // pdfinfo lines its values up with a varying number of blanks. Runs of blanks are reduced
        // to one so that the expected text can be written plainly.
        EXPECT_NE(std::regex_replace(info, std::regex(" +"), " ")
                      .find(std::string("Page size: ") + c.size),
                  std::string::npos)
            << info;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pages:\s+([0-9]+))")));
        const long pages = std::stol(m[1]);
        // A lower sheet holds fewer rows a page: more pages, same rows.
        if (c.paper.empty()) ownPages = pages;
        else EXPECT_GT(pages, ownPages) << c.size;
        const std::string text = shell("pdftotext -layout " + w.path("hoja.pdf").string() + " -");
        EXPECT_EQ(count(text, std::regex("\n *1001[0-9]{4} ")), listed(o)) << c.size;
        fs::remove(w.path("hoja.pdf"));
    }
    // A sheet name the option does not know is a usage error, exit code 2, and the message lists
    // the accepted names.
    const Outcome bad = run("Disco", "hoja.pdf", {"--print", "--paper", "legal"});
    EXPECT_EQ(bad.exitCode, 2) << bad.err;
    EXPECT_NE(bad.err.find("carta, oficio o a4"), std::string::npos) << bad.err;
}

// Printing lays the report out for the printer's sheet: the one --paper
// names, else the one the printer holds, and the job asks for it.
TEST_F(InteractiveRun, PrintingAsksForTheSheetTheReportWasLaidOutFor) {
    struct Case {
        std::string printerMedia;
        std::vector<std::string> paper;
        std::string media;
    };
    // In order: the sheet the printer holds is used, --paper wins over it, and letter is the
    // fallback when the printer names none.
    const Case cases[] = {{"iso_a4_210x297mm", {}, "iso_a4_210x297mm"},
                          {"iso_a4_210x297mm", {"--paper", "oficio"}, "na_foolscap_8.5x13in"},
                          {"", {}, "na_letter_8.5x11in"}};
    for (const Case& c : cases) {
        // Each case has its own server, so the one job counted below is this run's. Its address
        // replaces the unreachable one from SetUp().
        report::testing::FakePrintServer server({"Oficina"}, "Oficina", false, c.printerMedia);
        ::setenv("CUPS_SERVER", server.address().c_str(), 1);
        std::vector<std::string> extra{"--print"};
        extra.insert(extra.end(), c.paper.begin(), c.paper.end());
        const Outcome o = run("Pantalla", "lista", extra);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(server.jobs(), 1) << o.err;
        EXPECT_EQ(server.job().media, c.media);
        // The job carries no fit-to-page value: the pages are already laid out for the sheet it
        // asks for, so they need no scaling at the printer.
        EXPECT_EQ(server.job().fitToPage, "");
        // A preview that prints successfully leaves no PDF behind. One is kept when the printer
        // cannot be reached, as a later test shows.
        EXPECT_TRUE(outputs().empty());
    }
}

// --font prints in the face's regular weight; --font-size alone sizes the
// report's own face; a face too wide for the columns is said once.
TEST_F(InteractiveRun, TheFontOptionsGiveTheRegularWeightTheSizeAndSayWhenTheFaceIsTooWide) {
    struct Case {
        std::vector<std::string> font;
        const char* face;  // in pdffonts' list
        double height;     // of "COMERCIAL", against the default 6 points
        bool tooWide;
    };
    // The blank after each face name matters: it closes the name in pdffonts' list, so a bold
    // variant, with a suffix there, does not match. Heights are ratios to the default 6 points: 12
    // / 6 = 2, and 8 / 6 is about 1.33.
    const Case cases[] =
        {{{}, "LiberationSansNarrow ", 1, false},
         {{"--font-size", "12"}, "LiberationSansNarrow ", 2, true},
         {{"--font", "DejaVu Sans"}, "DejaVuSans ", 1, true},
         {{"--font", "DejaVu Serif", "--font-size", "8"}, "DejaVuSerif ", 8.0 / 6, true}};
    double base = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        std::vector<std::string> extra{"--print"};
        extra.insert(extra.end(), c.font.begin(), c.font.end());
        const Outcome o = run("Disco", "letra.pdf", extra);
        ASSERT_EQ(o.exitCode, 0) << o.err;
        const std::string pdf = w.path("letra.pdf").string();
        const std::string fonts = shell("pdffonts " + pdf);
        EXPECT_NE(fonts.find(c.face), std::string::npos) << fonts;
        EXPECT_EQ(fonts.find("Light"), std::string::npos) << fonts;
        const std::vector<Word> words = firstPageWords(pdf);
        const auto company = std::find_if(words.begin(), words.end(),
                                          [](const Word& x) { return x.text == "COMERCIAL"; });
        ASSERT_NE(company, words.end());
        const double height = company->yMax - company->yMin;
        // The first case uses the default font and sets the base, so it must stay first. Later
        // heights are divided by it, which avoids writing a box height in points into the test.
        if (base == 0) base = height;
        EXPECT_NEAR(height / base, c.height, 0.02);
        const std::string said = "es demasiado ancha para sus columnas";
        const std::size_t first = o.err.find(said);
        EXPECT_EQ(first != std::string::npos, c.tooWide) << o.err;
        if (first != std::string::npos) {
            // Searches again from just after the first hit, so a warning repeated per page or per
            // column is caught.
            EXPECT_EQ(o.err.find(said, first + 1), std::string::npos) << "said once";
        }
        const std::string trace = readOutput(w.path("KOLT3ANA.trace"));
        EXPECT_EQ(count(trace, std::regex(said)), c.tooWide ? 1 : 0);
        // The PDF and the trace go before the next case, whose trace is counted for exactly one
        // warning or none.
        fs::remove(pdf);
        fs::remove(w.path("KOLT3ANA.trace"));
    }
}

TEST_F(InteractiveRun, PantallaShowsThePreviewAndLeavesNoFile) {
    // An output name is given on purpose: with this destination it must not lead to a file.
    const Outcome o = run("Pantalla", "nada");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(outputs().empty());
    // The preview's own line goes to standard error, while the summary of what became of it goes
    // to standard output. The two are checked separately.
    EXPECT_NE(o.err.find("Vista previa:"), std::string::npos) << o.err;
    // Nobody saw it: no terminal.
    EXPECT_NE(o.out.find("Vista previa: no mostrada (sin terminal o con --yes), sin imprimir\n"),
              std::string::npos)
        << o.out;
    EXPECT_GT(listed(o), 200) << o.out;
    expectScratchEmpty();
}

// A count of one reads in the singular: a listing of its header line only,
// a listing of one employee.
TEST_F(InteractiveRun, CountsOfOneTakeTheSingular) {
    struct Case {
        const char* filter;
        const char* said;
    };
    // The header line is counted too: nobody listed gives 0 + 1 = 1 line, in the singular, and one
    // employee gives 1 + 1 = 2 lines. Both fit on one page, so the preview's count is singular in
    // both cases.
    const Case cases[] = {
        {"EMP.EMPLEADO = 'nadie'", "Listado: lista.syt (1 línea)\n"},
        {"EMP.EMPLEADO = '10010101'", "Listado: lista.syt (2 líneas)\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = run("Archivo", "lista", {"--filter", c.filter});
        ASSERT_EQ(o.exitCode, 0) << o.err;
        EXPECT_NE(o.out.find(c.said), std::string::npos) << c.filter << "\n" << o.out;
        EXPECT_NE(o.err.find("Vista previa: 1 página; no se imprime"), std::string::npos) << o.err;
    }
}

TEST_F(InteractiveRun, YesAnswersTheDialogWithThePreview) {
    // The destination is left out, so the run would have to ask. With --yes it goes ahead with the
    // preview instead; the next test makes the same call without --yes, and nothing is calculated.
    const Outcome o = run("", "nada", {"--yes"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("Vista previa: no mostrada (sin terminal o con --yes)"), std::string::npos)
        << o.out;
    EXPECT_EQ(o.out.find("Vista previa: mostrada"), std::string::npos) << o.out;
}

TEST_F(InteractiveRun,
       WithoutATerminalOrADestinationNothingIsCalculatedAndTheMessageSaysWhatToGive) {
    const Outcome o = run("", "nada");
    // Having nobody to ask counts as a cancelled dialog, not as a failure, so the exit code is 0
    // and the messages carry the explanation.
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.out.find("no se calculó nada"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("indique --destination"), std::string::npos) << o.err;
    EXPECT_TRUE(outputs().empty());
    // No trace made for a run that did nothing; a trace there already is
    // left as it was.
    EXPECT_FALSE(fs::exists(w.path("KOLT3ANA.trace")));
    // A trace with text in it must come through unchanged, not even appended to.
    writeFile(w.path("KOLT3ANA.trace"), "una corrida anterior\r\n");
    EXPECT_EQ(run("", "nada").exitCode, 0);
    EXPECT_EQ(readOutput(w.path("KOLT3ANA.trace")), "una corrida anterior\r\n");
    // An existing but empty trace is the harder case: removing the file merely because it is empty
    // after the run would also delete one that was there before.
    fs::resize_file(w.path("KOLT3ANA.trace"), 0);
    EXPECT_EQ(run("", "nada").exitCode, 0);
    EXPECT_TRUE(fs::exists(w.path("KOLT3ANA.trace"))) << "an empty trace the user made is kept";
}

TEST_F(InteractiveRun, APrinterThatCannotBeReachedExitsFourKeepsThePdfAndTheRunStands) {
    // The same run without printing, on a copy of the company.
    fs::copy_file(w.path("demo.db"), w.path("reference.db"));
    // Calls w.run directly because the fixture's run() is tied to demo.db. The copy was made
    // before either run, so both start from the same records and can be compared afterwards.
    ASSERT_EQ(w.run({"run", "--db", "reference.db", "--concept", "RF01", "--from", "2025-07-01",
                     "--to", "2026-06-30", "--user", "ANA", "--destination", "Pantalla"})
                  .exitCode,
              0);
    // SetUp() left CUPS_SERVER naming a socket that does not exist, so this print job cannot be
    // delivered.
    const Outcome o = run("Pantalla", "lista", {"--print", "--copies", "2"});
    EXPECT_EQ(o.exitCode, 4) << o.err;
    EXPECT_NE(o.err.find("--destination Disco"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("lista.pdf"), std::string::npos) << o.err;
    EXPECT_NE(o.out.find("Vista previa: no mostrada (sin terminal o con --yes), y el reporte no se "
                         "pudo imprimir"),
              std::string::npos)
        << o.out;
    // The kept PDF must hold the report, not just exist: its title is read back from the file.
    EXPECT_NE(shell("pdftotext " + w.path("lista.pdf").string() + " -").find(kTitle),
              std::string::npos);
    // Exit code 4 here concerns the printing alone. The employees' records must equal those of the
    // run that did not print, so the calculation was saved all the same.
    EXPECT_EQ(employees(),
              Db(w.path("reference.db"))
                  .rows("SELECT EMPLEADO, PORC_RET, PROCEDIMTO FROM EMP ORDER BY EMPLEADO"));
    const std::string trace = readOutput(w.path("KOLT3ANA.trace"));
    // The log line names the reason and the kept file, its accents intact.
    const auto traced = lines(trace);
    const auto line = std::find_if(traced.begin(), traced.end(), [](const std::string& l) {
        return l.rfind(" Impresion no realizada: ", 0) == 0;
    });
    ASSERT_NE(line, traced.end()) << trace;
    EXPECT_NE(line->find("lista.pdf"), std::string::npos) << *line;
    EXPECT_NE(line->find("--destination Disco"), std::string::npos) << *line;
    // These two bytes are "Ã" in UTF-8, the mark of text converted twice. An "é" is C3 A9; reading
    // C3 as a character of its own and converting it again gives C3 83.
    EXPECT_EQ(line->find("\xC3\x83"), std::string::npos) << "accents converted twice: " << *line;
    expectScratchEmpty();
}

TEST_F(InteractiveRun, AnOutputFolderThatIsMissingIsRefusedBeforeTheRun) {
    // Taken before the refused runs, to show at the end that none of them touched a record.
    const std::vector<std::string> before = employees();
    for (const char* destination : {"Archivo", "MetaFile", "Disco"}) {
        SCOPED_TRACE(destination);
        const Outcome o = run(destination, "falta/lista", {"--print"});
        EXPECT_EQ(o.exitCode, 2) << o.err;
        EXPECT_NE(o.err.find("--tmpfile: la carpeta 'falta' no existe"), std::string::npos)
            << o.err;
        // The refusal must come before the trace is opened, and the missing folder must not be
        // created on the way.
        EXPECT_FALSE(fs::exists(w.path("KOLT3ANA.trace")));
        EXPECT_FALSE(fs::exists(w.path("falta")));
        EXPECT_TRUE(outputs().empty());
        expectScratchEmpty();
    }
    // Nothing was calculated, so nothing changed.
    EXPECT_EQ(employees(), before);
}

// A small file system that fills up while the outputs are written.
TEST_F(InteractiveRun, ADiskThatFillsLeavesNothingHalfWrittenUnderAFinalName) {
    fs::create_directory(w.path("small"));
    // A tmpfs limited to 16 KB stands in for a full disk. Mounting needs root, so elsewhere the
    // test is skipped, not failed.
    if (::mount("tmpfs", w.path("small").c_str(), "tmpfs", 0, "size=16k") != 0) {
        GTEST_SKIP() << "no small file system to fill (mount needs root)";
    }
    // Unmounts however the test body ends, before the fixture's workspace is taken down with the
    // mounted folder inside it.
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount(at.c_str()); }
    } unmount{w.path("small").string()};
    // The names are the beginnings the error message must contain. "small/lista00" accepts
    // whichever of the first pages failed, and "small/lista" leaves the extension open.
    struct Case {
        const char* destination;
        const char* named;
    } cases[] = {{"Archivo", "small/lista.syt"},
                 {"MetaFile", "small/lista00"},
                 {"Disco", "small/lista"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.destination);
        const Outcome o = run(k.destination, "small/lista", {"--print"});
        EXPECT_EQ(o.exitCode, 4) << o.err;
        EXPECT_NE(o.err.find(k.named), std::string::npos) << o.err;
        for (const auto& e : fs::directory_iterator(w.path("small"))) {
            // Whatever is there is complete: a page image that converts,
            // or the index (written whatever copies failed) in full.
            const std::string name = e.path().filename().string();
            if (name.ends_with(".wsy")) {
                // The index must begin with its complete header line, including the CRLF, so one
                // cut off within that line fails.
                EXPECT_EQ(kolt3::test_support::fileBytes(e.path()).rfind(std::string(kIndexHeader) +
                                                                             "\r\n",
                                                                         0),
                          0u)
                    << name;
                continue;
            }
            // Besides the index, only page images may remain. A .syt, a .pdf or a temporary file
            // left on the full disk fails here.
            EXPECT_TRUE(name.ends_with(".wmf")) << name;
            // An empty result means wmf2svg both succeeded and printed nothing, so an image cut
            // short that the converter complains about fails too.
            EXPECT_EQ(shell("wmf2svg -o /dev/null " + e.path().string()), "") << name;
        }
        // Emptying the disk gives the next destination the full 16 KB again and keeps its
        // leftovers apart from this one's.
        for (const auto& e : fs::directory_iterator(w.path("small"))) fs::remove(e.path());
        // The reason reaches the trace with its accents intact.
        const std::string trace = readOutput(w.path("KOLT3ANA.trace"));
        EXPECT_NE(trace.find("el disco está lleno"), std::string::npos) << trace;
        EXPECT_EQ(trace.find("\xC3\x83"), std::string::npos) << "accents converted twice:\n"
                                                             << trace;
        // The next case searches the trace for the same message, which this case's lines would
        // otherwise satisfy.
        fs::remove(w.path("KOLT3ANA.trace"));
    }
}

TEST_F(InteractiveRun, NobodyListedGivesTheHeaderLineAnEmptyReportAndNoImages) {
    // The filter matches no employee, so the three runs below each handle an empty listing. Disco
    // gets --print as well, since it writes its PDF only when the preview prints.
    const std::vector<std::string> filter{"--filter", "EMP.EMPLEADO = 'NADIE'"};
    std::vector<std::string> print = filter;
    print.push_back("--print");
    EXPECT_EQ(run("Archivo", "lista", filter).exitCode, 0);
    EXPECT_EQ(lines(readOutput(w.path("lista.syt"))).size(), 1u);  // the header line
    EXPECT_EQ(run("MetaFile", "paginas", filter).exitCode, 0);
    EXPECT_EQ(run("Disco", "vacio.pdf", print).exitCode, 0);
    // The MetaFile run adds nothing to the set, neither page images nor an index, while the other
    // two still leave their files.
    EXPECT_EQ(outputs(), (std::set<std::string>{"lista.syt", "vacio.pdf"}));
    const std::string text = shell("pdftotext -layout " + w.path("vacio.pdf").string() + " -");
    EXPECT_NE(text.find(kTitle), std::string::npos) << text;
    EXPECT_NE(text.find("Devengados"), std::string::npos);
    // The title and headings are in the PDF but no employee's row is, using the same row pattern
    // as the tests with a full listing.
    EXPECT_EQ(count(text, std::regex("\n *1001[0-9]{4} ")), 0);
    expectScratchEmpty();
}

}  // namespace
}  // namespace kolt3::cli
