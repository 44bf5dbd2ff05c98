// The kolt3 command on a real terminal, driven through tmux as a payroll
// user works it: the device dialog, the progress line, the "Sigue
// Mostrando?" question, a stop prompt and the preview page by page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/file_content.h"

namespace kolt3::console {
namespace {

namespace fs = std::filesystem;

// Makes one shell word of any text by wrapping it in single quotes. A quote inside closes the
// word, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty text gives '',
// still a word. Quoting can be nested, as the session does with a command that already holds
// quoted paths.
std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (const char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// One tmux session on its own server socket, running one command in a
// shell that prints its exit code when it ends.
class TerminalSession {
public:
    TerminalSession(const fs::path& dir, const std::string& command, int columns = 280,
                    int rows = 110)
        : dir_(dir) {
        static int sessions = 0;  // a server of its own for each session
        socket_ = (dir / ("tmux" + std::to_string(++sessions) + ".sock")).string();
        const std::string shellCommand =
            "cd " + shellQuote(dir.string()) +
            " && env -u DISPLAY -u WAYLAND_DISPLAY CUPS_SERVER=/nonexistent " + command +
            "; echo EXIT=$?; sleep 600";
        started_ = tmux("new-session -d -s kolt3 -x " + std::to_string(columns) + " -y " +
                        std::to_string(rows) + " " + shellQuote(shellCommand)) == 0;
    }
    ~TerminalSession() { tmux("kill-server"); }

    bool started() const { return started_; }
    void key(const std::string& name) { tmux("send-keys -t kolt3 " + name); }
    // Presses the keys as typed, without Enter.
    void press(const std::string& keys) { tmux("send-keys -t kolt3 -l " + shellQuote(keys)); }
    // Types a line and Enter.
    void type(const std::string& keys) {
        if (!keys.empty()) tmux("send-keys -t kolt3 -l " + shellQuote(keys));
        tmux("send-keys -t kolt3 Enter");
    }
    std::string screen() {
        const fs::path out = dir_ / "screen.txt";
        tmux("capture-pane -p -t kolt3 > " + shellQuote(out.string()));
        return test_support::fileBytes(out);
    }
    // The screen once it shows the pattern (at most ten seconds).
    std::string waitFor(const std::string& pattern) {
        const std::regex re(pattern);
        std::string text;
        for (int i = 0; i < 200; ++i) {
            text = screen();
            if (std::regex_search(text, re)) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the screen never showed /" << pattern << "/:\n" << text;
        return text;
    }

private:
    int tmux(const std::string& args) {
        return std::system(("tmux -S " + shellQuote(socket_) + " " + args).c_str());
    }

    fs::path dir_;
    std::string socket_;
    bool started_ = false;
};

long count(const std::string& text, const std::string& part) {
    long n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class TerminalRun : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0)
            << "tmux is needed (scripts/setup.sh installs it)";
        char pattern[] = "/tmp/kolt3_terminal_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(kolt3("demo demo.db > /dev/null"), 0);
    }
    void TearDown() override { fs::remove_all(dir); }

    int kolt3(const std::string& args) {
        return std::system(
            ("cd " + shellQuote(dir.string()) + " && " + KOLT3_BINARY + " " + args).c_str());
    }
    std::string run(const std::string& extra) {
        return std::string(KOLT3_BINARY) +
               " run --db demo.db --concept RF01 --from 2025-07-01 --to 2026-06-30 --user ANA"
               " --company 'COMERCIAL ANDINA' " +
               extra;
    }
};

TEST_F(TerminalRun, DialogProgressQuestionAndPreviewPageByPage) {
    ASSERT_EQ(kolt3("params set --db demo.db --concept RF01 RetDebugEmp 10010140 > /dev/null"), 0);
    TerminalSession t(dir, run(""));
    ASSERT_TRUE(t.started());

    std::string s = t.waitFor("Destino \\(1-4");
    EXPECT_NE(s.find("3 MetaFile"), std::string::npos) << s;
    t.type("3");
    t.waitFor("Nombre de salida");
    t.type("falta/paginas");  // a folder that does not exist is refused at once
    s = t.waitFor("No se puede escribir en la carpeta falta: no existe el archivo o la "
                  "carpeta\nNombre de salida");
    t.type("paginas");
    s = t.waitFor("Confirmar");
    EXPECT_NE(s.find("Destino MetaFile, salida paginas"), std::string::npos) << s;
    t.type("");

    // The traced employee's question, under the status line that names him.
    s = t.waitFor("== Sigue Mostrando\\? ==\n.*\n  \\[S\\]í / \\[N\\]o");
    EXPECT_NE(s.find("10010140             %   13.12"), std::string::npos) << s;
    EXPECT_TRUE(
        std::regex_search(s,
                          std::regex(
                              "Generando Reporte \\[3 procesados\\] MONTOYA LONDOÑO JUAN DAVID\n")))
        << s;
    EXPECT_EQ(count(s, "Generando Reporte ["), 1) << "the status line is redrawn in place:\n" << s;
    t.type("n");

    s = t.waitFor("Vista previa: página 1 de [0-9]+ --");
    std::smatch pages;
    ASSERT_TRUE(std::regex_search(s, pages, std::regex("página 1 de ([0-9]+)")));
    const int n = std::stoi(pages[1]);
    ASSERT_GE(n, 3);
    EXPECT_NE(s.find("Cálculo Semestral de Retención en la Fuente"), std::string::npos) << s;
    EXPECT_TRUE(std::regex_search(s, std::regex("Página +1\n"))) << s;
    EXPECT_TRUE(std::regex_search(s, std::regex("\n10010101 +RAMÍREZ CASTAÑO ÓSCAR EDUARDO +2 +2 "
                                                "+1\\.15 +0\\.00 +99,690,500")))
        << s;
    const std::string N = std::to_string(n);
    const std::pair<const char*, std::string> steps[] = {{"s", "página 2 de " + N},
                                                         {"u", "página " + N + " de " + N},
                                                         {"a", "página " + std::to_string(n - 1) +
                                                                   " de " + N},
                                                         {"p", "página 1 de " + N}};
    // Each key acts as it is pressed, without Enter.
    for (const auto& [key, shown] : steps) {
        t.press(key);
        s = t.waitFor("Vista previa: " + shown + " --");
    }
    t.press("s");
    s = t.waitFor("página 2 de " + N);
    EXPECT_TRUE(std::regex_search(s, std::regex("Página +2\n"))) << s;
    t.press("c");

    s = t.waitFor("EXIT=[0-9]+");
    EXPECT_NE(s.find("EXIT=0"), std::string::npos) << s;
    EXPECT_NE(s.find("Imágenes de página: " + N + ", de paginas001.wmf a paginas" +
                     std::string(3 - N.size(), '0') + N + ".wmf"),
              std::string::npos)
        << s;
    EXPECT_TRUE(fs::exists(dir / "paginas.wsy"));
}

// A name typed in the dialog that would make an output of the database is
// refused there, and the dialog asks again.
TEST_F(TerminalRun, TheDialogRefusesAnOutputNameThatIsTheDatabase) {
    TerminalSession t(dir, run(""));
    ASSERT_TRUE(t.started());
    t.waitFor("Destino \\(1-4");
    t.type("4");
    t.waitFor("Nombre de salida");
    t.type("./demo.db");
    t.waitFor("No se puede usar la salida ./demo.db: el PDF './demo.db' sería la base de datos "
              "'demo.db'\nNombre de "
              "salida");
    t.type("KOLT3ANA.trace");  // the run's own trace
    t.waitFor("No se puede usar la salida KOLT3ANA.trace: la traza './KOLT3ANA.trace' sería el PDF "
              "'KOLT3ANA.trace'"
              "\nNombre de salida");
    t.type("listado.pdf");
    std::string s = t.waitFor("Confirmar");
    EXPECT_NE(s.find("Destino Disco, salida listado.pdf"), std::string::npos) << s;
    t.type("");
    t.waitFor("Sigue Mostrando|Vista previa");
    for (int i = 0; i < 20 && t.screen().find("Vista previa") == std::string::npos; ++i) {
        t.type("n");
        t.waitFor("Sigue Mostrando|Vista previa");
    }
    t.type("i");
    s = t.waitFor("EXIT=[0-9]+");
    EXPECT_NE(s.find("EXIT=0"), std::string::npos) << s;
    EXPECT_EQ(test_support::fileBytes(dir / "demo.db").substr(0, 16),
              std::string("SQLite format 3\0", 16));
    EXPECT_EQ(test_support::fileBytes(dir / "listado.pdf").substr(0, 5), "%PDF-");
}

TEST_F(TerminalRun, AStopPromptGoesOnOrEndsTheProgram) {
    // A filter naming a column that does not exist: the selection is
    // refused, its text goes to the clipboard and a stop prompt asks.
    for (const char* answer : {"c", "t"}) {
        SCOPED_TRACE(answer);
        TerminalSession t(dir, run("--filter 'EMP.NOEXISTE = 1'"));
        ASSERT_TRUE(t.started());
        t.waitFor("Destino \\(1-4");
        t.type("1");
        t.waitFor("Confirmar");
        t.type("");
        std::string s = t.waitFor("\\[T\\]erminar el programa / \\[C\\]ontinuar");
        EXPECT_NE(s.find("== ATENCION =="), std::string::npos) << s;
        EXPECT_NE(s.find("Error de SQL no such column: EMP.NOEXISTE SELECT * FROM EMP"),
                  std::string::npos)
            << s;
        EXPECT_NE(s.find("el texto quedó en ./KOLT3ANA.portapapeles.txt"), std::string::npos) << s;
        t.type(answer);
        if (answer[0] == 'c') {
            // Nobody listed: the preview shows the page header only.
            s = t.waitFor("Vista previa: página 1 de 1 --");
            EXPECT_NE(s.find("Cálculo Semestral de Retención en la Fuente"), std::string::npos)
                << s;
            EXPECT_NE(s.find("Devengados"), std::string::npos) << s;
            EXPECT_FALSE(std::regex_search(s, std::regex("\n1001[0-9]{4} "))) << s;
            t.press("c");
        }
        // Either way the selection failed: the command says so and saves
        // nothing.
        s = t.waitFor("EXIT=[0-9]+");
        EXPECT_NE(s.find("EXIT=3"), std::string::npos) << s;
        EXPECT_NE(s.find("la selección de empleados falló: no such column: EMP.NOEXISTE; no se "
                         "calculó nada"),
                  std::string::npos)
            << s;
    }
}

// With a desktop display the preview is the PDF in the desktop's viewer (a
// stand-in here that keeps what it was given), and the question whether to
// print stays on the terminal.
TEST_F(TerminalRun, WithADisplayThePreviewOpensInTheViewer) {
    fs::create_directory(dir / "bin");
    {
        std::ofstream viewer(dir / "bin" / "xdg-open");
        viewer << "#!/bin/sh\ncp \"$1\" \"$(dirname \"$0\")/../viewed.pdf\"\n";
    }
    fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
    TerminalSession t(dir, "env DISPLAY=:99 PATH=" + shellQuote((dir / "bin").string()) +
                               ":\"$PATH\" " + run("--destination Pantalla"));
    ASSERT_TRUE(t.started());
    std::string s = t.waitFor("Imprimir el reporte\\? \\[S\\]í / \\[N\\]o \\(N\\)");
    EXPECT_NE(s.find("Vista previa abierta en el visor: "), std::string::npos) << s;
    t.press("n");  // one key, as in the preview on the terminal
    s = t.waitFor("EXIT=[0-9]+");
    EXPECT_NE(s.find("EXIT=0"), std::string::npos) << s;
    EXPECT_NE(s.find("cerrada sin imprimir"), std::string::npos) << s;
    const std::string text =
        "pdftotext " + shellQuote((dir / "viewed.pdf").string()) + " - | grep -c '^10010101$'";
    EXPECT_EQ(std::system((text + " > /dev/null").c_str()), 0)
        << "the viewer got the report's pages";
}

// Ctrl-C at a question ends the run: nothing saved, no file left behind.
TEST_F(TerminalRun, AnInterruptedRunSavesNothingAndLeavesNoFile) {
    ASSERT_EQ(kolt3("params set --db demo.db --concept RF01 RetDebugEmp 10010140 > /dev/null"), 0);
    fs::create_directory(dir / "scratch");
    const std::string before = "sqlite3 " + shellQuote((dir / "demo.db").string()) +
                               " 'SELECT SUM(PORC_RET) FROM EMP' > " +
                               shellQuote((dir / "sum.txt").string());
    ASSERT_EQ(std::system(before.c_str()), 0);
    TerminalSession t(dir, "env TMPDIR=" + shellQuote((dir / "scratch").string()) + " " +
                               run("--destination Archivo --tmpfile lista"));
    ASSERT_TRUE(t.started());
    t.waitFor("== Sigue Mostrando\\? ==");
    t.key("C-c");
    const std::string s = t.waitFor("EXIT=[0-9]+");
    EXPECT_NE(s.find("EXIT=1"), std::string::npos) << s;
    EXPECT_NE(s.find("corrida interrumpida por el usuario; no se guardó ningún cambio"),
              std::string::npos)
        << s;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_FALSE(name.starts_with("lista")) << name;
    }
    EXPECT_TRUE(fs::is_empty(dir / "scratch"));
    const std::string after = "sqlite3 " + shellQuote((dir / "demo.db").string()) +
                              " 'SELECT SUM(PORC_RET) FROM EMP' | cmp -s - " +
                              shellQuote((dir / "sum.txt").string());
    EXPECT_EQ(std::system(after.c_str()), 0) << "the employees' percentages changed";
}

// A terminal smaller than the page shows it a screen and a window of
// columns at a time, the columns lined up as on paper.
TEST_F(TerminalRun, ASmallTerminalShowsThePageInParts) {
    TerminalSession t(dir, run("--destination Pantalla"), 100, 30);
    ASSERT_TRUE(t.started());
    std::string s =
        t.waitFor("página 1 de [0-9]+, líneas 1 a 27 de [0-9]+, columnas 1 a 99 de [0-9]+ --");
    EXPECT_NE(s.find("< > desplazar"), std::string::npos) << s;
    EXPECT_TRUE(
        std::regex_search(s, std::regex("\n10010101 +RAMÍREZ CASTAÑO ÓSCAR EDUARDO +2 +2 ")))
        << s;
    t.press(">");
    s = t.waitFor("líneas 1 a 27 de [0-9]+, columnas 50 a 148 de");
    EXPECT_TRUE(
        std::regex_search(s, std::regex("\nAnt\\. +Act\\. +Ant\\. +Act\\. +Devengados +Intereses")))
        << s;
    t.press("s");
    s = t.waitFor("página 1 de [0-9]+, líneas 28 a 54 de");
    t.press("a");
    t.waitFor("página 1 de [0-9]+, líneas 1 a 27 de");
    // The arrow and page keys move as their letters do.
    t.key("Left");
    t.waitFor("líneas 1 a 27 de [0-9]+, columnas 1 a 99 de");
    t.key("Right");
    t.waitFor("líneas 1 a 27 de [0-9]+, columnas 50 a 148 de");
    t.key("PageDown");
    t.waitFor("página 1 de [0-9]+, líneas 28 a 54 de");
    t.key("Up");
    t.waitFor("página 1 de [0-9]+, líneas 1 a 27 de");
    t.press("c");
    s = t.waitFor("EXIT=[0-9]+");
    EXPECT_NE(s.find("EXIT=0"), std::string::npos) << s;
}

TEST_F(TerminalRun, TheDialogCanBeCancelled) {
    for (const char* answers : {"C", "2\n\nn"}) {
        SCOPED_TRACE(answers);
        TerminalSession t(dir, run(""));
        ASSERT_TRUE(t.started());
        t.waitFor("Destino \\(1-4");
        std::stringstream keys(answers);
        for (std::string line; std::getline(keys, line);) t.type(line);
        const std::string s = t.waitFor("EXIT=[0-9]+");
        EXPECT_NE(s.find("Selección de dispositivo cancelada"), std::string::npos) << s;
        EXPECT_NE(s.find("EXIT=0"), std::string::npos) << s;
        EXPECT_FALSE(fs::exists(dir / "KOLT3ANA.trace")) << "a cancelled run leaves no trace file";
    }
}

// Pantalla writes no file and asks for no name; a file destination takes
// a name as long as the field holds, and says so plainly when it is longer.
TEST_F(TerminalRun, TheDialogAsksANameOnlyForAFileAndTakesOneLimit) {
    {
        TerminalSession t(dir, run(""));
        ASSERT_TRUE(t.started());
        t.waitFor("Destino \\(1-4");
        t.type("1");
        std::string s = t.waitFor("Confirmar");
        EXPECT_EQ(s.find("Nombre de salida"), std::string::npos) << s;
        EXPECT_NE(s.find("Destino Pantalla\n"), std::string::npos) << s;
        t.type("n");
        t.waitFor("EXIT=0");
    }
    TerminalSession t(dir, run(""));
    ASSERT_TRUE(t.started());
    t.waitFor("Destino \\(1-4");
    t.type("3");
    t.waitFor("Nombre de salida");
    t.type(std::string(61, 'a'));
    std::string s = t.waitFor("Nombre demasiado largo: 61 caracteres; el nombre de salida admite "
                              "hasta 60, carpeta incluida\n"
                              "Nombre de salida");
    t.type(std::string(60, 'a'));
    s = t.waitFor("Confirmar");
    EXPECT_NE(s.find("Destino MetaFile, salida " + std::string(60, 'a') + "\n"), std::string::npos)
        << s;
    t.type("n");
    t.waitFor("EXIT=0");
}

// Disco prints into the named file: the name the dialog offers is a PDF's.
TEST_F(TerminalRun, TheDialogOffersAPdfNameForDisco) {
    TerminalSession t(dir, run("--pathbase ./"));
    ASSERT_TRUE(t.started());
    t.waitFor("Destino \\(1-4");
    t.type("4");
    std::string s = t.waitFor("Nombre de salida \\(vac");
    EXPECT_NE(s.find("KOLT3.pdf)"), std::string::npos) << s;
    t.type("");
    s = t.waitFor("Confirmar");
    EXPECT_NE(s.find("Destino Disco, salida ./KOLT3.pdf"), std::string::npos) << s;
    t.type("");
    t.waitFor("\\[I\\]mprimir \\[C\\]errar");
    t.press("c");
    s = t.waitFor("EXIT=[0-9]+");
    EXPECT_NE(s.find("EXIT=0"), std::string::npos) << s;
    // Closed without printing: Disco says that it wrote nothing.
    EXPECT_NE(s.find("no se escribió el PDF: la vista previa se cerró sin imprimir"),
              std::string::npos)
        << s;
    EXPECT_FALSE(fs::exists(dir / "KOLT3.pdf"));
}

}  // namespace
}  // namespace kolt3::console
