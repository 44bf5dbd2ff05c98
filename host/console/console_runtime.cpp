#include "host/console/console_runtime.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <iostream>

#include "base/atomic_file.h"
#include "base/dates.h"
#include "base/encoding.h"
#include "base/system_error.h"
#include "base/text.h"

namespace kolt3::console {

namespace {

constexpr const char* kDestinations[] = {"Pantalla", "Archivo", "MetaFile", "Disco"};

std::string toTerminal(std::string_view cp1252) { return cp1252ToUtf8(rtrim(cp1252)); }

std::string pdfFileName(const std::string& name) {
    const bool pdf = name.size() >= 4 && sameTextNoCase(std::string_view(name).substr(name.size() - 4), ".pdf");
    return pdf ? name : name + ".pdf";
}

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

// The first letter of an answer, upper case; empty for an empty answer.
char answerLetter(const std::string& answer) {
    const std::string a = upper(ltrim(rtrim(answer)));
    return a.empty() ? '\0' : a[0];
}

// A program found on PATH.
bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string dir(rest.substr(0, colon));
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

bool hasEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Runs a command with the text on its standard input; true when it ran and
// exited with 0.
// A command that ends before reading (no display to reach) must not end
// the run with a broken pipe, so SIGPIPE is ignored meanwhile.
bool pipeTo(const char* command, const std::string& text) {
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous);
    bool ok = false;
    if (std::FILE* pipe = ::popen(command, "w")) {
        const bool written = std::fwrite(text.data(), 1, text.size(), pipe) == text.size();
        const int status = ::pclose(pipe);
        ok = written && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
    return ok;
}

std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (const char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// Ctrl-C on the terminal: the run stops at its next question or employee
// and unwinds, so the database writes are rolled back and no temporary
// file is left.
volatile std::sig_atomic_t interrupted = 0;
extern "C" void onInterrupt(int) { interrupted = 1; }

// The size of the terminal on standard error; 0 where it is not known.
struct TerminalSize {
    int columns = 0;
    int rows = 0;
};
TerminalSize terminalSize() {
    struct winsize size {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return {size.ws_col, size.ws_row};
    const char* columns = std::getenv("COLUMNS");
    const char* rows = std::getenv("LINES");
    return {columns != nullptr ? std::atoi(columns) : 0, rows != nullptr ? std::atoi(rows) : 0};
}

// The columns from left, at most count of them, of a UTF-8 text: each
// character is one terminal column.
std::string columnsOf(const std::string& utf8, std::size_t left, std::size_t count) {
    return std::string(utf8Prefix(utf8, left + count).substr(utf8Prefix(utf8, left).size()));
}

}  // namespace

bool onTerminal() { return ::isatty(STDIN_FILENO) != 0 && ::isatty(STDERR_FILENO) != 0; }

bool desktopDisplay() { return (hasEnv("DISPLAY") || hasEnv("WAYLAND_DISPLAY")) && onPath("xdg-open"); }

ConsoleRuntime::ConsoleRuntime(host::DataLibrary& data, ConsoleSettings settings)
    : data_(data), settings_(std::move(settings)) {
    if (!settings_.terminal) return;
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a question being read is interrupted
    // Ctrl-C, a closed terminal and a request to end all stop the run the
    // same way.
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        interruptHandled_[i] = ::sigaction(kStopSignals[i], &action, &previousInterrupt_[i]) == 0;
    }
}

ConsoleRuntime::~ConsoleRuntime() {
    // A file still open when the run ends abnormally is not complete.
    discardOpenFile();
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        if (interruptHandled_[i]) ::sigaction(kStopSignals[i], &previousInterrupt_[i], nullptr);
    }
}

void ConsoleRuntime::haltIfInterrupted() {
    if (interrupted == 0) return;
    interrupted = 0;
    std::cerr << '\n';
    throw ProgramHalt("corrida interrumpida por el usuario");
}

std::int32_t ConsoleRuntime::today() {
    const std::tm t = localNow();
    return static_cast<std::int32_t>(dayNumber(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday));
}

std::int32_t ConsoleRuntime::clockTime() {
    const std::tm t = localNow();
    return ((t.tm_hour * 60 + t.tm_min) * 60 + t.tm_sec) * 100 + 1;
}

// ---- questions -------------------------------------------------------------

// Asks on the terminal; without one (or with every question answered by
// its default) nobody is asked and the answer is empty, the default.
std::string ConsoleRuntime::ask(const std::string& prompt) {
    if (!settings_.terminal || settings_.yes) return {};
    haltIfInterrupted();
    std::cerr << prompt << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::cin.clear();
        haltIfInterrupted();
        return {};
    }
    return answer;
}

host::Answer ConsoleRuntime::messageBox(std::string_view text, std::string_view caption, host::Icon,
                                        host::Buttons buttons, host::Answer defaultAnswer) {
    suspendProgress();
    std::cerr << "== " << toTerminal(caption) << " ==\n" << toTerminal(text) << '\n';
    host::Answer answer = defaultAnswer;
    if (buttons == host::Buttons::Ok) {
        ask("  [Enter] Aceptar ");
    } else {
        const char* prompt = defaultAnswer == host::Answer::Ok ? "  [S]í / [N]o (S): " : "  [S]í / [N]o (N): ";
        const char letter = answerLetter(ask(prompt));
        if (letter == 'S') answer = host::Answer::Ok;
        if (letter == 'N') answer = host::Answer::No;
    }
    return answer;
}

void ConsoleRuntime::stopPrompt(std::string_view text) {
    suspendProgress();
    std::cerr << "== ATENCION ==\n" << toTerminal(text) << '\n';
    // Nobody to answer, or the default asked for: the run goes on.
    const char letter = answerLetter(ask("  [T]erminar el programa / [C]ontinuar (C): "));
    if (letter == 'T') throw ProgramHalt();
}

// The system clipboard when one is reachable; otherwise a file, whose name
// is shown, so the text is not lost.
void ConsoleRuntime::setClipboard(std::string_view text) {
    clipboard_ = std::string(text);
    const std::string utf8 = cp1252ToUtf8(text);
    // A long text is named by its size, not shown.
    const std::string shown = utf8.size() <= 2000 ? utf8 : "(" + std::to_string(text.size()) + " caracteres)";
    suspendProgress();
    bool copied = false;
    if (hasEnv("WAYLAND_DISPLAY") && onPath("wl-copy")) copied = pipeTo("wl-copy >/dev/null 2>&1", utf8);
    if (!copied && hasEnv("DISPLAY") && onPath("xclip")) {
        copied = pipeTo("xclip -selection clipboard >/dev/null 2>&1", utf8);
    }
    if (copied) {
        std::cerr << "Copiado al portapapeles: " << shown << '\n';
    } else {
        const std::string file = toTerminal(data_.globals().SYF_PATHBASE.str()) + "KOLT3" +
                                 std::string(rtrim(data_.globals().GLO_USUARIO)) + ".portapapeles.txt";
        const std::string error = writeFileAtomically(file, utf8 + "\n");
        if (error.empty()) {
            recordWritten(Kind::Clipboard, file);
            std::cerr << "Sin portapapeles del sistema; el texto quedó en " << file << ": " << shown << '\n';
        } else {
            std::cerr << "Sin portapapeles del sistema y " << error << ": " << shown << '\n';
        }
    }
}

// ---- progress line ---------------------------------------------------------

void ConsoleRuntime::progressOpen(std::string_view title) {
    progressShown_ = settings_.terminal;
    progressTitle_ = toTerminal(title);
    progressLine_.clear();
    progressCount_ = 0;
    drawProgress();
}

void ConsoleRuntime::progressText(std::string_view text) {
    haltIfInterrupted();
    progressLine_ = toTerminal(text);
    if (!progressLine_.empty()) ++progressCount_;
    drawProgress();
}

void ConsoleRuntime::progressClose() {
    if (progressShown_) {
        std::cerr << "\r\033[K" << progressTitle_ << ": " << progressCount_ << " empleados procesados\n"
                  << std::flush;
    }
    progressShown_ = false;
    progressDrawn_ = false;
}

// One status line, redrawn in place: the title, the count of employees
// done and the one being processed.
void ConsoleRuntime::drawProgress() {
    if (!progressShown_) return;
    // The employee shown is the one being calculated; those before it are done.
    std::cerr << "\r\033[K" << progressTitle_ << " [" << (progressCount_ > 0 ? progressCount_ - 1 : 0)
              << " procesados] " << progressLine_
              << std::flush;
    progressDrawn_ = true;
}

// A question or a message goes below the status line, which stays as it
// stands when it names an employee (the one the question is about); the
// next employee draws it again.
void ConsoleRuntime::suspendProgress() {
    if (!progressShown_ || !progressDrawn_) return;
    std::cerr << (progressCount_ > 0 ? "\n" : "\r\033[K") << std::flush;
    progressDrawn_ = false;
}

// ---- text files ------------------------------------------------------------

std::string ConsoleRuntime::fail(std::string message) {
    broken_ = true;
    failures_.push_back("no se pudo escribir " + cp1252ToUtf8(finalName_) + ": " + message);
    return message;
}

std::string ConsoleRuntime::textMakeNew(std::string_view name) {
    discardOpenFile();
    finalName_ = std::string(rtrim(name));
    lines_ = 0;
    broken_ = false;
    const std::string final = cp1252ToUtf8(finalName_);
    if (!text_.open(final, final + ".tmp" + std::to_string(::getpid())).empty()) {
        return fail(systemErrorText(text_.errorNumber()));
    }
    return {};
}

std::string ConsoleRuntime::textAppend(std::string_view line) {
    if (!text_.isOpen() || broken_) return "el archivo no está abierto";
    std::string record(rtrim(line));
    record += "\r\n";
    text_.write(record);
    if (text_.failed()) return fail(systemErrorText(text_.errorNumber()));
    ++lines_;
    return {};
}

std::string ConsoleRuntime::textClose() {
    if (!text_.isOpen()) return broken_ ? "el archivo no está abierto" : "";
    if (broken_) {
        text_.discard();
        return "el archivo no se completó";
    }
    if (!text_.close().empty()) {
        fail(systemErrorText(text_.errorNumber()));
        return "el archivo no se completó";
    }
    if (!text_.commit().empty()) return fail(systemErrorText(text_.errorNumber()));
    const std::string& final = text_.path();
    const bool index = final.size() >= 4 && final.compare(final.size() - 4, 4, ".wsy") == 0;
    written_.push_back({index ? Kind::Index : Kind::Listing, final, lines_});
    return {};
}

void ConsoleRuntime::discardOpenFile() { text_.discard(); }

// ---- page files ------------------------------------------------------------

host::FileState ConsoleRuntime::probeFile(std::string_view name) {
    const std::string path = cp1252ToUtf8(rtrim(name));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return host::FileState::Unreadable;
    host::FileState state = host::FileState::Unreadable;
    struct stat st {};
    // Exclusive: a page another process still holds is left out.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        state = st.st_size == 0 ? host::FileState::Empty : host::FileState::Readable;
    }
    ::close(fd);
    return state;
}

std::string ConsoleRuntime::copyFile(std::string_view from, std::string_view to) {
    const std::string target = cp1252ToUtf8(rtrim(to));
    const std::string error = copyFileAtomically(cp1252ToUtf8(rtrim(from)), target);
    if (!error.empty()) {
        recordFailure(error);
        return utf8ToCp1252(error);
    }
    recordWritten(Kind::PageImage, target);
    return {};
}

// ---- report ----------------------------------------------------------------

host::ReportEngine& ConsoleRuntime::report() {
    return engine_ != nullptr ? *engine_ : host::nullReportEngine();
}

void ConsoleRuntime::recordWritten(Kind kind, std::string name) { written_.push_back({kind, std::move(name), 0}); }

void ConsoleRuntime::recordFailure(std::string message) { failures_.push_back(std::move(message)); }

void ConsoleRuntime::logLine(const std::string& text) {
    data_.rru() = utf8ToCp1252(text);
    data_.append(host::File::RRU);
}

// A name that ends in ".pdf" already is kept as it is.
std::string ConsoleRuntime::keptPdfName() const { return pdfFileName(toTerminal(data_.globals().SYF_TMPFILE.str())); }

bool ConsoleRuntime::showPreview(const PreviewPages& pages, const std::string& scratch) {
    previewShown_ = true;
    printAsked_ = askPreview(pages, scratch);
    return printAsked_;
}

bool ConsoleRuntime::askPreview(const PreviewPages& pages, const std::string& scratch) {
    suspendProgress();
    if (!settings_.terminal || settings_.yes) {
        const bool print = settings_.print.value_or(false);
        std::cerr << "Vista previa: " << pages.count() << (pages.count() == 1 ? " página" : " páginas")
                  << (print ? "; se imprime (--print)\n" : "; no se imprime\n");
        return print;
    }
    if (settings_.display && !scratch.empty()) return viewerPreview(pages, scratch);
    return pagePreview(pages);
}

// The pages one at a time on the terminal, at the paper's own proportions:
// a page taller than the terminal one screen at a time, a page wider than
// it through a window of its columns, moved with < and >.
bool ConsoleRuntime::pagePreview(const PreviewPages& pages) {
    const int count = pages.count();
    int current = 0;
    std::size_t top = 0;   // the first line shown of the current page
    std::size_t left = 0;  // the first column shown
    for (;;) {
        const TerminalSize size = terminalSize();
        const std::vector<std::string> lines =
            count > 0 ? pages.lines(current) : std::vector<std::string>{};
        std::size_t widest = 0;
        for (const std::string& l : lines) widest = std::max(widest, utf8Length(l));
        // One column stays for the cursor, three lines for the footer and
        // the question.
        const std::size_t shown = size.columns > 1 ? static_cast<std::size_t>(size.columns - 1) : widest;
        const std::size_t screen = size.rows > 8 ? static_cast<std::size_t>(size.rows - 3) : lines.size();
        if (left + shown > widest) left = widest > shown ? widest - shown : 0;
        if (top >= lines.size()) top = 0;
        const std::size_t end = std::min(lines.size(), top + std::max<std::size_t>(screen, 1));

        std::cerr << "\033[H\033[2J";
        for (std::size_t i = top; i < end; ++i) std::cerr << columnsOf(lines[i], left, shown) << '\n';
        std::cerr << "-- Vista previa: página " << (count > 0 ? current + 1 : 0) << " de " << count;
        if (top > 0 || end < lines.size()) std::cerr << ", líneas " << top + 1 << " a " << end << " de " << lines.size();
        const bool wide = widest > shown;
        if (wide) std::cerr << ", columnas " << left + 1 << " a " << std::min(widest, left + shown) << " de " << widest;
        std::cerr << " --\n";
        const char letter = answerLetter(
            ask(wide ? "[S]iguiente [A]nterior [P]rimera [U]ltima [I]mprimir [C]errar, < > desplazar: "
                     : "[S]iguiente [A]nterior [P]rimera [U]ltima [I]mprimir [C]errar: "));
        switch (letter) {
            case '\0':  // Enter: the next screen or page, or close after the last
            case 'S':
                if (end < lines.size()) {
                    top = end;
                } else if (current + 1 < count) {
                    ++current;
                    top = 0;
                } else if (letter == '\0') {
                    return false;
                }
                break;
            case 'A':
                if (top > 0) {
                    top = top > screen ? top - screen : 0;
                } else if (current > 0) {
                    --current;
                }
                break;
            case 'P': current = 0; top = 0; break;
            case 'U': current = count > 0 ? count - 1 : 0; top = 0; break;
            case '>': left += shown / 2; break;
            case '<': left = left > shown / 2 ? left - shown / 2 : 0; break;
            case 'I': return true;
            case 'C': return false;
            default: break;
        }
        if (std::cin.eof()) return false;
    }
}

// The pages as a PDF in the desktop's viewer; the question stays on the
// terminal.
bool ConsoleRuntime::viewerPreview(const PreviewPages& pages, const std::string& scratch) {
    const std::string pdf = scratch + "/vista-previa.pdf";
    const std::string error = pages.writePdf(pdf);
    if (!error.empty()) {
        std::cerr << "No se pudo preparar la vista previa (" << error << "); se muestra en la terminal\n";
        return pagePreview(pages);
    }
    const std::string command = "xdg-open " + shellQuoted(pdf) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return pagePreview(pages);
    std::cerr << "Vista previa abierta en el visor: " << pdf << '\n';
    return answerLetter(ask("¿Imprimir el reporte? [S]í / [N]o (N): ")) == 'S';
}

// ---- device dialog ---------------------------------------------------------

// The destination and the output name, then confirm or cancel. Given as
// options, they answer the dialog; without a terminal and without them, the
// dialog is cancelled unless every question takes its default.
void ConsoleRuntime::O_GETDEV() {
    host::Globals& g = data_.globals();
    std::optional<std::string> chosen = settings_.destination;
    if (!chosen && settings_.yes) chosen = "Pantalla";
    if (!chosen && settings_.terminal) {
        std::cerr << "== Dispositivo de salida ==\n"
                     "  1 Pantalla   vista previa del reporte\n"
                     "  2 Archivo    archivo de texto .syt y vista previa\n"
                     "  3 MetaFile   imágenes de página .wmf, índice .wsy y vista previa\n"
                     "  4 Disco      el reporte impreso en un archivo PDF\n";
        for (;;) {
            const std::string answer(rtrim(ltrim(ask("Destino (1-4 o nombre; vacío: Pantalla; C: cancelar): "))));
            if (answer.empty()) {
                chosen = "Pantalla";
            } else if (answer.size() == 1 && answer[0] >= '1' && answer[0] <= '4') {
                chosen = kDestinations[answer[0] - '1'];
            } else if (sameTextNoCase(answer, "C") || sameTextNoCase(answer, "cancelar")) {
                break;
            } else {
                for (const char* d : kDestinations) {
                    if (sameTextNoCase(answer, d)) chosen = d;
                }
            }
            if (chosen) break;
            std::cerr << "Destino desconocido: " << answer << '\n';
        }
        while (chosen) {
            // Disco prints into the named file: the default name is a PDF's.
            std::string current = toTerminal(g.SYF_TMPFILE.str());
            if (*chosen == "Disco") current = pdfFileName(current);
            g.SYF_TMPFILE = utf8ToCp1252(current);
            const std::string name(rtrim(ltrim(ask("Nombre de salida (vacío: " + current + "): "))));
            if (name.empty()) break;
            if (!fitsCp1252(name) || utf8ToCp1252(name).size() > 53) {
                std::cerr << "Nombre no válido: hasta 53 caracteres del juego de caracteres del sistema\n";
                continue;
            }
            // The outputs go next to the name: its folder must take them.
            const std::size_t slash = name.rfind('/');
            const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
            if (::access(folder.c_str(), W_OK | X_OK) != 0) {
                std::cerr << "No se puede escribir en la carpeta " << folder << ": " << systemErrorText(errno) << '\n';
                continue;
            }
            g.SYF_TMPFILE = utf8ToCp1252(name);
            break;
        }
        if (chosen) {
            std::cerr << "Destino " << *chosen << ", salida " << toTerminal(g.SYF_TMPFILE.str()) << '\n';
            if (answerLetter(ask("¿Confirmar? [S]í / [N]o, cancelar (S): ")) == 'N') chosen.reset();
        }
    }
    if (!chosen) {
        if (!settings_.terminal) {
            std::cerr << "Sin terminal no se puede elegir el dispositivo de salida: indique --destination "
                         "(Pantalla, Archivo, MetaFile o Disco) o --yes para la vista previa\n";
        }
        dialogCancelled_ = true;
        g.GLOBALRESPONSE = 0;
        return;
    }
    g.SYF_DESTINO = utf8ToCp1252(*chosen);
    g.GLOBALRESPONSE = 1;
}

}  // namespace kolt3::console
