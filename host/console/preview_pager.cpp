#include "host/console/preview_pager.h"

#include <unistd.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "base/encoding.h"

namespace kolt3::console {

namespace {

// The size of the terminal on standard error; 0 where it is not known.
struct TerminalSize {
    int columns = 0;
    int rows = 0;
};
TerminalSize terminalSize() {
    struct winsize size {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return {size.ws_col, size.ws_row};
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

// Moved with < and > across the columns of a wide page.
bool pageThrough(const PreviewPages& pages, TerminalPrompt& prompt) {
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
        const std::size_t shown =
            size.columns > 1 ? static_cast<std::size_t>(size.columns - 1) : widest;
        const std::size_t screen =
            size.rows > 8 ? static_cast<std::size_t>(size.rows - 3) : lines.size();
        if (left + shown > widest) left = widest > shown ? widest - shown : 0;
        if (top >= lines.size()) top = 0;
        const std::size_t end = std::min(lines.size(), top + std::max<std::size_t>(screen, 1));

        std::cerr << "\033[H\033[2J";
        for (std::size_t i = top; i < end; ++i)
            std::cerr << columnsOf(lines[i], left, shown) << '\n';
        std::cerr << "-- Vista previa: página " << (count > 0 ? current + 1 : 0) << " de " << count;
        if (top > 0 || end < lines.size())
            std::cerr << ", líneas " << top + 1 << " a " << end << " de " << lines.size();
        const bool wide = widest > shown;
        if (wide)
            std::cerr << ", columnas " << left + 1 << " a " << std::min(widest, left + shown)
                      << " de " << widest;
        std::cerr << " --\n";
        const char letter = prompt.askKey(
            wide ? "[S]iguiente [A]nterior [P]rimera [U]ltima [I]mprimir [C]errar, < > desplazar: "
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
            case 'P':
                current = 0;
                top = 0;
                break;
            case 'U':
                current = count > 0 ? count - 1 : 0;
                top = 0;
                break;
            case '>': left += shown / 2; break;
            case '<': left = left > shown / 2 ? left - shown / 2 : 0; break;
            case 'I': return true;
            case 'C': return false;
            default: break;
        }
        if (std::cin.eof()) return false;
    }
}

}  // namespace kolt3::console
