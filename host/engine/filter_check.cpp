/*
 * Scans a filter from left to right as SQL tokens and gives a Spanish message for what makes it
 * unfit, or an empty string. filterProblem() makes one FilterReader, whose problem() first checks
 * the encoding of the whole text and then reads the tokens, so an encoding error is reported even
 * when a token error stands before it. The token methods share the position i_, which is not set
 * back: a reader serves for one call of problem().
 */
#include "host/engine/filter_check.h"

#include <cstdio>
#include <optional>

#include "base/encoding.h"
#include "base/text.h"

namespace kolt3::host {

namespace {

// Bytes from 0x80 up count as letters, so an accented name stays one word. '$' counts only inside
// a word: a$1 is read whole, while $1 is refused by problem(), which tests for '$' before it tests
// for a word.
bool wordChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c >= 0x80;
}

// The length of the UTF-8 sequence a lead byte starts (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
    // Only the range of the lead is looked at: 0xC0 gives 2 and 0xF8 gives 4, though neither can
    // start a character. encodingProblem() refuses those leads itself.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Holds a view of the filter, so the text must outlive the reader; the messages it returns are
// strings of their own.
class FilterReader {
public:
    explicit FilterReader(std::string_view text) : s_(text) {}

    // Quotes are tested first, so that what a string holds never reaches the other tests. The
    // parameter test lets a cast such as x::text pass: the first colon is not followed by a word
    // character, and the second has a colon before it.
    std::optional<std::string> problem() {
        if (auto bad = encodingProblem()) return bad;
        int depth = 0;
        std::size_t lastOpen = 0;
        while (i_ < s_.size()) {
            const auto c = static_cast<unsigned char>(s_[i_]);
            const std::size_t at = i_;
            if (c == '\'') {
                // skipQuoted() leaves i_ at the end of the text when it fails, so the message uses
                // the opening position kept in at.
                if (!skipQuoted('\''))
                    return at_(at, "abre en la posición {} una cadena (') que no cierra");
            } else if (c == '"') {
                if (!skipQuoted('"'))
                    return at_(at, "abre en la posición {} un nombre entre comillas (\") que no "
                                   "cierra");
            } else if (s_.substr(i_, 2) == "--" || s_.substr(i_, 2) == "/*") {
                return at_(at, "tiene un comentario ('" + std::string(s_.substr(i_, 2)) +
                                   "') en la posición {}");
            } else if (c == ';') {
                return at_(at, "tiene ';' en la posición {}: un filtro es una sola condición, sin "
                               "otra sentencia");
            } else if (c == '[' || c == ']' || c == '`') {
                return at_(at, "tiene '" + std::string(1, char(c)) +
                                   "' en la posición {} fuera de una cadena; los nombres van entre "
                                   "comillas dobles");
            } else if (c == '$') {
                return at_(at, "tiene '$' en la posición {} fuera de una cadena");
            } else if ((c == ':' || c == '@' || c == '#') && i_ + 1 < s_.size() &&
                       wordChar(static_cast<unsigned char>(s_[i_ + 1])) &&
                       !(c == ':' && i_ > 0 && s_[i_ - 1] == ':')) {
                // SQLite reads :name(...), @name(...) and #name(...) as one
                // parameter, hiding quotes and parentheses.
                return at_(at, "tiene un parámetro ('" + std::string(1, char(c)) +
                                   "...') en la posición {}; un filtro no lleva parámetros");
            } else if (c == '(') {
                // Noted only when the depth leaves zero, so at the end it is the outermost
                // parenthesis still open: in "(a) (b" that is position 5, not 1.
                if (depth++ == 0) lastOpen = at;
                ++i_;
            } else if (c == ')') {
                // Tested at each closing one and not just at the end: "a) OR (b" has as many
                // opened as closed, yet it fails at position 2.
                if (--depth < 0)
                    return at_(at, "cierra en la posición {} un paréntesis que no abrió");
                ++i_;
            } else if (wordChar(c)) {
                const std::size_t start = i_;
                while (i_ < s_.size() && wordChar(static_cast<unsigned char>(s_[i_]))) ++i_;
                // Called with i_ already past the word, because wordProblem() takes the word's end
                // from it and looks at the character that follows.
                if (auto bad = wordProblem(start, depth)) return bad;
            } else {
                ++i_;
            }
        }
        if (depth > 0) {
            return at_(lastOpen,
                       depth == 1 ? "abre en la posición {} un paréntesis que no cierra"
                                  : "deja " + std::to_string(depth) +
                                        " paréntesis sin cerrar (el primero, en la posición {})");
        }
        return std::nullopt;
    }

private:
    // Every character must have a Windows-1252 byte: the policy's texts are
    // in that code page, and another character would reach the database as
    // '?', comparing with something else than was written.
    std::optional<std::string> encodingProblem() const {
        for (std::size_t k = 0; k < s_.size();) {
            const auto c = static_cast<unsigned char>(s_[k]);
            if (c == 0) return at_(k, "tiene un carácter nulo en la posición {}");
            const std::size_t n = c < 0x80 ? 1 : sequenceLength(c);
            // substr() stops at the end of the text, so a sequence cut short gives fewer than n
            // bytes, which the size test below catches.
            const std::string_view one = s_.substr(k, n);
            if (c >= 0x80) {
                // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would pass
                // the last Unicode character.
                bool formed = c >= 0xC2 && c <= 0xF4 && one.size() == n;
                for (std::size_t b = 1; formed && b < n; ++b) {
                    const auto next = static_cast<unsigned char>(one[b]);
                    formed = next >= 0x80 && next <= 0xBF;
                }
                if (!formed) {
                    char byte[8];
                    std::snprintf(byte, sizeof byte, "0x%02X", c);
                    // The byte is shown in hexadecimal because, copied as it is, it would make the
                    // message itself malformed UTF-8.
                    return at_(k,
                               "tiene en la posición {} un byte que no forma un carácter UTF-8 (" +
                                   std::string(byte) + ")");
                }
                if (!fitsCp1252(one)) {
                    return at_(k, "tiene el carácter '" + std::string(one) +
                                      "' en la posición {}, que el sistema no admite (fuera de "
                                      "Windows-1252)");
                }
            }
            k += n;
        }
        return std::nullopt;
    }

    // A quoted string or name from i_, its quote doubled inside; false when
    // it does not close.
    bool skipQuoted(char quote) {
        // Expects i_ on the opening quote and steps over it, or it would be taken for the closing
        // one.
        ++i_;
        while (i_ < s_.size()) {
            if (s_[i_] == quote) {
                // A doubled quote is passed over as a pair. In 'a''b' the pair at offsets 2 and 3
                // moves i_ to 4, and the quote at 5 closes the string, leaving i_ at 6.
                if (i_ + 1 < s_.size() && s_[i_ + 1] == quote) {
                    i_ += 2;
                    continue;
                }
                ++i_;
                return true;
            }
            ++i_;
        }
        return false;
    }

    std::optional<std::string> wordProblem(std::size_t start, int depth) const {
        std::string_view word = s_.substr(start, i_ - start);
        // A number run into a word (1UNION) is read by some servers as two
        // tokens.
        while (!word.empty() && word.front() >= '0' && word.front() <= '9') word.remove_prefix(1);
        // E'...' holds backslash escapes on PostgreSQL, where \' does not
        // close the string.
        if (i_ < s_.size() && s_[i_] == '\'' && (word == "E" || word == "e")) {
            // i_ - 1 is the E itself, even when digits were dropped in front of it. This test
            // comes before the one on depth, so such strings are refused inside parentheses too.
            return at_(i_ - 1, "tiene en la posición {} una cadena con escapes (E'...'); use una "
                               "cadena simple");
        }
        // Inside parentheses these words join the parts of a subquery, which remains a single
        // operand of the filter.
        if (depth > 0) return std::nullopt;
        for (const char* joiner : {"UNION", "INTERSECT", "EXCEPT"}) {
            if (sameTextNoCase(word, joiner)) {
                // start still points at any digits dropped above, so 1UNION is reported at the 1.
                return at_(start, "tiene " + std::string(joiner) +
                                      " en la posición {} fuera de paréntesis: un filtro es una "
                                      "sola condición");
            }
        }
        return std::nullopt;
    }

    // The message with the character position (from 1) of a byte offset.
    std::string at_(std::size_t offset, std::string message) const {
        // Counts characters, not bytes: in "é;" the semicolon is at byte offset 2 but is reported
        // at position 2, one character being before it. When encodingProblem() calls this, the
        // text before offset has already passed its checks.
        const std::string where = std::to_string(utf8Length(s_.substr(0, offset)) + 1);
        const std::size_t mark = message.find("{}");
        if (mark != std::string::npos) message.replace(mark, 2, where);
        return "el filtro " + message;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

std::string filterProblem(std::string_view utf8) {
    return FilterReader(utf8).problem().value_or(std::string());
}

}  // namespace kolt3::host
