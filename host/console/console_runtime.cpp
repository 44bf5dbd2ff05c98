#include "host/console/console_runtime.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "base/atomic_file.h"
#include "base/counted.h"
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

// Ctrl-C, a closed terminal and a request to end: the run stops at its
// next question or employee and unwinds, so the database writes are rolled
// back and no temporary file is left. Holds the signal's number.
volatile std::sig_atomic_t interrupted = 0;
extern "C" void onInterrupt(int signal) { interrupted = signal; }

// Why the run stopped, as the command says it.
const char* stopReason(int signal) {
    switch (signal) {
        case SIGTERM: return "corrida detenida por una señal de terminación (SIGTERM)";
        case SIGHUP: return "corrida detenida: se cerró la terminal (SIGHUP)";
        default: return "corrida interrumpida por el usuario";
    }
}

// The text with every occurrence of from replaced by to.
std::string replacedIn(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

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
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // On a terminal a question being read is interrupted; without one no
    // call is cut short.
    action.sa_flags = settings_.terminal ? 0 : SA_RESTART;
    // Ctrl-C, a closed terminal and a request to end all stop the run the
    // same way, on a terminal or not.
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
    if (interrupted == 0 || saving_) return;
    const int signal = interrupted;
    interrupted = 0;
    if (settings_.terminal) std::cerr << '\n';
    throw ProgramHalt(stopReason(signal));
}

int ConsoleRuntime::lateStop() const { return saving_ ? static_cast<int>(interrupted) : 0; }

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
    haltIfInterrupted();
    if (!settings_.terminal || settings_.yes) return {};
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
        std::cerr << "\r\033[K" << progressTitle_ << ": "
                  << counted(progressCount_, "empleado procesado", "empleados procesados") << '\n'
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
    const long done = progressCount_ > 0 ? progressCount_ - 1 : 0;
    std::cerr << "\r\033[K" << progressTitle_ << " [" << done << ' ' << nounFor(done, "procesado", "procesados")
              << "] " << progressLine_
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

// The message (UTF-8) is kept for the command; the policy gets it in its
// own character set, for the trace.
std::string ConsoleRuntime::fail(std::string message) {
    broken_ = true;
    failures_.push_back("no se pudo escribir " + cp1252ToUtf8(finalName_) + ": " + message);
    return utf8ToCp1252(message);
}

std::string ConsoleRuntime::textMakeNew(std::string_view name) {
    discardOpenFile();
    finalName_ = std::string(rtrim(name));
    lines_ = 0;
    broken_ = false;
    const std::string final = cp1252ToUtf8(finalName_);
    const bool index = final.size() >= 4 && final.compare(final.size() - 4, 4, ".wsy") == 0;
    std::string error;
    const std::string temporary = stageFile(index ? Kind::Index : Kind::Listing, final, error);
    if (temporary.empty()) return fail(systemErrorText(errno));
    textTemporary_ = temporary;
    if (!text_.open(final, temporary).empty()) {
        discardOpenFile();
        return fail(systemErrorText(text_.errorNumber()));
    }
    return {};
}

std::string ConsoleRuntime::textAppend(std::string_view line) {
    if (!text_.isOpen() || broken_) return utf8ToCp1252("el archivo no está abierto");
    std::string record(rtrim(line));
    record += "\r\n";
    text_.write(record);
    if (text_.failed()) return fail(systemErrorText(text_.errorNumber()));
    ++lines_;
    return {};
}

// The file closed waits, complete, for the commit (publishFiles).
std::string ConsoleRuntime::textClose() {
    if (!text_.isOpen()) return broken_ ? utf8ToCp1252("el archivo no está abierto") : "";
    if (broken_) {
        discardOpenFile();
        return utf8ToCp1252("el archivo no se completó");
    }
    if (!text_.close().empty()) {
        fail(systemErrorText(text_.errorNumber()));
        discardOpenFile();
        return utf8ToCp1252("el archivo no se completó");
    }
    text_.release();
    for (Staged& s : staged_) {
        if (s.temporary == textTemporary_) s.file.lines = lines_;
    }
    textTemporary_.clear();
    return {};
}

// A file still open is not complete: its staged name goes with it.
void ConsoleRuntime::discardOpenFile() {
    text_.discard();
    if (!textTemporary_.empty()) dropStaged(textTemporary_);
    textTemporary_.clear();
}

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
    std::string error;
    const std::string temporary = stageFile(Kind::PageImage, target, error);
    if (!temporary.empty()) {
        error = copyFileAtomically(cp1252ToUtf8(rtrim(from)), temporary);
        if (!error.empty()) {
            error = namedAsFinal(error, temporary);
            dropStaged(temporary);
        }
    }
    if (!error.empty()) {
        recordFailure(error);
        return utf8ToCp1252(error);
    }
    return {};
}

// ---- files published once the run is saved ----------------------------------

std::string ConsoleRuntime::stageFile(Kind kind, const std::string& name, std::string& error,
                                      bool printedWhenPublished) {
    const std::string temporary = pending_.reserve(name, error);
    if (!temporary.empty()) staged_.push_back({temporary, {kind, name, 0}, printedWhenPublished, nullptr});
    return temporary;
}

void ConsoleRuntime::dropStaged(const std::string& temporary) {
    pending_.drop(temporary);
    std::erase_if(staged_, [&](const Staged& s) { return s.temporary == temporary; });
}

void ConsoleRuntime::stagePrintJob(const std::string& temporary,
                                   std::function<std::string(const std::string&)> send) {
    for (Staged& s : staged_) {
        if (s.temporary == temporary) s.send = std::move(send);
    }
}

std::string ConsoleRuntime::namedAsFinal(std::string error, const std::string& temporary) const {
    for (const Staged& s : staged_) {
        if (s.temporary == temporary) return replacedIn(std::move(error), temporary, s.file.name);
    }
    return error;
}

std::vector<std::string> ConsoleRuntime::publishFiles() {
    std::vector<std::string> log;
    std::vector<std::string> pages;
    std::vector<Staged> jobs;
    for (Staged& s : staged_) {
        if (s.send) {
            jobs.push_back(std::move(s));
            continue;
        }
        const std::string error = pending_.publish(s.temporary);
        if (!error.empty()) {
            recordFailure(error);
            log.push_back(" " + error);
            continue;
        }
        if (s.file.kind == Kind::PageImage) pages.push_back(s.file.name);
        written_.push_back(s.file);
        if (s.printed) printed_ = true;
    }
    staged_.clear();
    if (!pages.empty()) removeEarlierPages(pages, log);
    // The printer gets the report only now that the run is saved; a refused
    // job keeps the PDF under its name.
    for (Staged& job : jobs) {
        std::string error = job.send(job.temporary);
        if (error.empty()) {
            pending_.drop(job.temporary);
            printed_ = true;
            continue;
        }
        error = replacedIn(std::move(error), job.temporary, job.file.name);
        const std::string kept = pending_.publish(job.temporary);
        if (kept.empty()) written_.push_back(job.file);
        recordFailure(error);
        log.push_back(" Impresion no realizada: " + error);
    }
    return log;
}

std::vector<std::string> ConsoleRuntime::withdrawFiles() {
    std::vector<std::string> names;
    for (const Staged& s : staged_) names.push_back(s.file.name);
    discardOpenFile();
    pending_.discard();
    staged_.clear();
    return names;
}

// The page images of an earlier run on the same base that this run did not
// write: only names of the base's own page numbering (the base, three or
// more digits, ".wmf"), so that the index and the pages beside it agree.
void ConsoleRuntime::removeEarlierPages(const std::vector<std::string>& written, std::vector<std::string>& log) {
    const std::string base = toTerminal(data_.globals().SYF_TMPFILE.str());
    const std::size_t slash = base.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : base.substr(0, slash));
    const std::string stem = slash == std::string::npos ? base : base.substr(slash + 1);
    if (stem.empty()) return;
    std::vector<std::string> earlier;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < stem.size() + 3 + 4 || name.compare(0, stem.size(), stem) != 0 || !name.ends_with(".wmf")) {
            continue;
        }
        const std::string number = name.substr(stem.size(), name.size() - stem.size() - 4);
        if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        const std::string path = base + number + ".wmf";
        if (std::find(written.begin(), written.end(), path) != written.end()) continue;
        std::error_code type;
        if (!it->is_regular_file(type)) continue;
        earlier.push_back(path);
    }
    std::sort(earlier.begin(), earlier.end());
    for (const std::string& path : earlier) {
        if (::unlink(path.c_str()) == 0) {
            log.push_back(" Archivo " + path + " borrado: imagen de página de una corrida anterior");
        } else {
            log.push_back(" Archivo " + path + " de una corrida anterior no se pudo borrar: " + systemErrorText(errno));
        }
    }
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
        std::cerr << "Vista previa: " << counted(pages.count(), "página", "páginas")
                  << (print ? "; se imprime (--print)\n" : "; no se imprime\n");
        return print;
    }
    previewSeen_ = true;
    if (settings_.display && !scratch.empty()) return viewerPreview(pages, scratch);
    return pagePreview(pages);
}

namespace {

// The terminal in its one-key mode while a key is read: no line editing,
// no echo; Ctrl-C still interrupts. The mode it had is put back.
class OneKeyMode {
public:
    OneKeyMode() : on_(::tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (!on_) return;
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        on_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    ~OneKeyMode() {
        if (on_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    OneKeyMode(const OneKeyMode&) = delete;
    OneKeyMode& operator=(const OneKeyMode&) = delete;
    bool on() const { return on_; }

    // The bytes that follow an escape, waiting at most a tenth of a second.
    std::string escapeTail() {
        termios wait = saved_;
        wait.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        wait.c_cc[VMIN] = 0;
        wait.c_cc[VTIME] = 1;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &wait);
        std::string tail;
        char c = 0;
        while (tail.size() < 6 && ::read(STDIN_FILENO, &c, 1) == 1) {
            tail += c;
            if (std::isalpha(static_cast<unsigned char>(c)) || c == '~') break;
        }
        return tail;
    }

private:
    termios saved_{};
    bool on_ = false;
};

// The preview's command for the escape sequence of a key: arrows and page
// keys move as their letters do; a lone escape closes.
char escapeKey(const std::string& tail) {
    if (tail.empty()) return 'C';
    if (tail == "[C" || tail == "OC") return '>';
    if (tail == "[D" || tail == "OD") return '<';
    if (tail == "[B" || tail == "OB" || tail == "[6~") return 'S';
    if (tail == "[A" || tail == "OA" || tail == "[5~") return 'A';
    if (tail == "[H" || tail == "OH" || tail == "[1~") return 'P';
    if (tail == "[F" || tail == "OF" || tail == "[4~") return 'U';
    return '?';
}

}  // namespace

// A key of the preview, acted on as soon as it is pressed: its letter in
// upper case, '\0' for Enter or space, '<' '>' and the letters the arrow
// and page keys stand for; an ended input closes ('C'). Where the terminal
// has no one-key mode the answer is a line.
char ConsoleRuntime::askKey(const std::string& prompt) {
    haltIfInterrupted();
    std::cerr << prompt << std::flush;
    OneKeyMode mode;
    if (!mode.on()) return answerLetter(ask(""));
    char c = 0;
    ssize_t n = 0;
    do {
        n = ::read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR && interrupted == 0);  // another signal: the key is still to come
    std::string tail;
    if (n == 1 && c == '\x1b') tail = mode.escapeTail();
    std::cerr << '\n';
    haltIfInterrupted();
    if (n != 1) return 'C';
    if (c == '\x1b') return escapeKey(tail);
    if (c == '\r' || c == '\n' || c == ' ') return '\0';
    if (c == 0x04) return 'C';  // Ctrl-D: the end of the input
    return answerLetter(std::string(1, c));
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
        const char letter =
            askKey(wide ? "[S]iguiente [A]nterior [P]rimera [U]ltima [I]mprimir [C]errar, < > desplazar: "
                        : "[S]iguiente [A]nterior [P]rimera [U]ltima [I]mprimir [C]errar: ");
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
    return askKey("¿Imprimir el reporte? [S]í / [N]o (N): ") == 'S';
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
        // The preview writes no file: Pantalla needs no output name.
        while (chosen && !sameTextNoCase(*chosen, "Pantalla")) {
            // Disco prints into the named file: the default name is a PDF's.
            std::string current = toTerminal(g.SYF_TMPFILE.str());
            if (*chosen == "Disco") current = pdfFileName(current);
            g.SYF_TMPFILE = utf8ToCp1252(current);
            const std::string name(rtrim(ltrim(ask("Nombre de salida (vacío: " + current + "): "))));
            if (name.empty()) break;
            if (!fitsCp1252(name)) {
                std::cerr << "Nombre no válido: tiene caracteres que el sistema no puede guardar "
                             "(use letras, cifras, espacios y signos comunes)\n";
                continue;
            }
            if (const std::size_t length = utf8ToCp1252(name).size(); length > kOutputNameWidth) {
                std::cerr << "Nombre demasiado largo: " << length << " caracteres; el nombre de salida admite hasta "
                          << kOutputNameWidth << ", carpeta incluida\n";
                continue;
            }
            // The outputs go next to the name: its folder must take them.
            const std::size_t slash = name.rfind('/');
            const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
            if (::access(folder.c_str(), W_OK | X_OK) != 0) {
                std::cerr << "No se puede escribir en la carpeta " << folder << ": " << systemErrorText(errno) << '\n';
                continue;
            }
            if (outputNameCheck_) {
                if (const std::string why = outputNameCheck_(*chosen, name); !why.empty()) {
                    std::cerr << why << '\n';
                    continue;
                }
            }
            g.SYF_TMPFILE = utf8ToCp1252(name);
            break;
        }
        if (chosen) {
            std::cerr << "Destino " << *chosen;
            if (!sameTextNoCase(*chosen, "Pantalla")) std::cerr << ", salida " << toTerminal(g.SYF_TMPFILE.str());
            std::cerr << '\n';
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
