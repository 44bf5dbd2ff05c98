#include "host/console/terminal_prompt.h"

#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <iostream>

#include "base/encoding.h"
#include "base/text.h"
#include "host/console/program_halt.h"

namespace kolt3::console {

std::string toTerminal(std::string_view cp1252) { return cp1252ToUtf8(rtrim(cp1252)); }

char answerLetter(const std::string& answer) {
    const std::string a = upper(ltrim(rtrim(answer)));
    return a.empty() ? '\0' : a[0];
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

// Asks on the terminal; without one (or with every question answered by
// its default) nobody is asked and the answer is empty, the default.
std::string TerminalPrompt::ask(const std::string& prompt) {
    stops_.haltIfRequested();
    if (!settings_.terminal || settings_.yes) return {};
    std::cerr << prompt << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::cin.clear();
        stops_.haltIfRequested();
        return {};
    }
    return answer;
}

char TerminalPrompt::askKey(const std::string& prompt) {
    stops_.haltIfRequested();
    std::cerr << prompt << std::flush;
    OneKeyMode mode;
    if (!mode.on()) return answerLetter(ask(""));
    char c = 0;
    ssize_t n = 0;
    do {
        n = ::read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR &&
             !stops_.requested());  // another signal: the key is still to come
    std::string tail;
    if (n == 1 && c == '\x1b') tail = mode.escapeTail();
    std::cerr << '\n';
    stops_.haltIfRequested();
    if (n != 1) return 'C';
    if (c == '\x1b') return escapeKey(tail);
    if (c == '\r' || c == '\n' || c == ' ') return '\0';
    if (c == 0x04) return 'C';  // Ctrl-D: the end of the input
    return answerLetter(std::string(1, c));
}

host::Answer TerminalPrompt::messageBox(std::string_view text, std::string_view caption,
                                        host::Buttons buttons, host::Answer defaultAnswer) {
    std::cerr << "== " << toTerminal(caption) << " ==\n" << toTerminal(text) << '\n';
    host::Answer answer = defaultAnswer;
    if (buttons == host::Buttons::Ok) {
        ask("  [Enter] Aceptar ");
    } else {
        const char* prompt =
            defaultAnswer == host::Answer::Ok ? "  [S]í / [N]o (S): " : "  [S]í / [N]o (N): ";
        const char letter = askLetter(prompt);
        if (letter == 'S') answer = host::Answer::Ok;
        if (letter == 'N') answer = host::Answer::No;
    }
    return answer;
}

void TerminalPrompt::stopPrompt(std::string_view text) {
    std::cerr << "== ATENCION ==\n" << toTerminal(text) << '\n';
    // Nobody to answer, or the default asked for: the run goes on.
    if (askLetter("  [T]erminar el programa / [C]ontinuar (C): ") == 'T') throw ProgramHalt();
}

}  // namespace kolt3::console
