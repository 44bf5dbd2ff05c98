// The values of trace lines, read by the labels written before them. Unit
// tests check what a line says (its numbers, and the texts they set up)
// without retyping its wording; the whole lines, blanks and all, are the
// golden cases' to check.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kolt3::testing {

// One value and the label it follows: a number compared as a number, a
// text (a code, a date, a word or words the test set up) compared as
// written.
struct TraceValue {
    std::string label;
    std::string text;
    std::optional<double> number;

    TraceValue(std::string l, const char* t) : label(std::move(l)), text(t) {}
    TraceValue(std::string l, std::string t) : label(std::move(l)), text(std::move(t)) {}
    template <class N>
    requires std::is_arithmetic_v<N> TraceValue(std::string l, N n)
        : label(std::move(l)), number(static_cast<double>(n)) {}
};

// What a line holds: the word it starts with (leading blanks aside) and
// its values, in the order they appear. Every word with a figure after the
// first (a number, a date) must be one of the values or a word of a label,
// so a figure added or dropped shows. A value "" is blank: the label ends
// the line, or blanks (more than one) and the next label or the wording
// follow. A blank word and no values: a blank line.
struct LineValues {
    std::string head;
    std::vector<TraceValue> values;
};

namespace trace_values_detail {

inline std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

inline std::optional<double> asNumber(std::string_view word) {
    if (word.empty()) return std::nullopt;
    const std::string w(word);
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (end != w.c_str() + w.size()) return std::nullopt;
    return v;
}

// A word that holds a digit: a number, a date, an amount in a picture.
inline bool hasDigit(std::string_view word) {
    for (char ch : word)
        if (ch >= '0' && ch <= '9') return true;
    return false;
}

// A word of a label or of the wording: small letters, or a label's sign
// ($, :, #, %), as in "Prf:Fechafin", "F_I$", "entre"; not "SAL" nor
// "1,200.00".
inline bool labelOrWording(std::string_view word) {
    for (char ch : word)
        if ((ch >= 'a' && ch <= 'z') || ch == '$' || ch == ':' || ch == '#' || ch == '%')
            return true;
    return false;
}

inline std::size_t figuresIn(std::string_view s) {
    std::size_t n = 0;
    for (std::string_view w : words(s)) n += hasDigit(w) ? 1 : 0;
    return n;
}

// The position of label as whole words at or after from, or npos.
inline std::size_t findLabel(std::string_view line, std::string_view label, std::size_t from) {
    for (std::size_t at = line.find(label, from); at != std::string_view::npos;
         at = line.find(label, at + 1)) {
        const bool startsWord = at == 0 || line[at - 1] == ' ';
        const std::size_t end = at + label.size();
        const bool endsWord = end == line.size() || line[end] == ' ';
        if (startsWord && endsWord) return at;
    }
    return std::string_view::npos;
}

}  // namespace trace_values_detail

// Empty when the line holds the values; otherwise what is wrong.
inline std::string traceMismatch(std::string_view line, const LineValues& expected) {
    namespace d = trace_values_detail;
    const std::vector<std::string_view> all = d::words(line);
    if (expected.head.empty() && expected.values.empty())
        return all.empty() ? "" : "not a blank line";
    if (all.empty() || all.front() != expected.head)
        return "does not start with \"" + expected.head + "\"";
    const std::size_t headAt = line.find(all.front());
    std::size_t at = headAt;
    // The first word's figures count once, in the label that starts there.
    std::size_t expectedFigures = 0;
    bool headInLabel = false;
    std::size_t valueAt = std::string_view::npos;  // where the last value began
    for (std::size_t n = 0; n < expected.values.size(); ++n) {
        const TraceValue& v = expected.values[n];
        const std::size_t found = d::findLabel(line, v.label, at);
        if (found == std::string_view::npos) return "no label \"" + v.label + "\" where expected";
        // A label that starts at the previous value counts that word once.
        std::size_t labelFigures = d::figuresIn(v.label);
        if (found == valueAt && labelFigures > 0 && d::hasDigit(d::words(v.label).front()))
            --labelFigures;
        expectedFigures += labelFigures;
        headInLabel = headInLabel || found == headAt;
        std::size_t i = found + v.label.size();
        while (i < line.size() && line[i] == ' ') ++i;
        if (!v.number && v.text.empty()) {
            // A blank value: the label ends the line, or more than one blank
            // follows it and then the next label or the wording; a code
            // (capitals) or an amount would be the value.
            const std::size_t blanks = i - (found + v.label.size());
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ') ++j;
            const std::string_view next = line.substr(i, j - i);
            if (i != line.size() && (blanks < 2 || !d::labelOrWording(next)))
                return "\"" + v.label + "\" is not blank";
            at = found + v.label.size();
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        // A text of several words (a name, an SQL text, an error) is read
        // as long as it is.
        if (!v.number && v.text.find(' ') != std::string::npos)
            j = std::min(line.size(), i + v.text.size());
        const std::string_view word = line.substr(i, j - i);
        if (v.number) {
            const std::optional<double> got = d::asNumber(word);
            if (!got || *got != *v.number) {
                std::ostringstream shown;
                shown.precision(17);
                shown << "\"" << v.label << "\" is \"" << word << "\", not " << *v.number;
                return shown.str();
            }
        } else if (word != v.text) {
            return "\"" + v.label + "\" is \"" + std::string(word) + "\", not \"" + v.text + "\"";
        }
        expectedFigures += d::figuresIn(word);
        at = valueAt = i;  // a value may itself be the next label
    }
    if (!headInLabel && d::hasDigit(all.front())) ++expectedFigures;
    const std::size_t figures = d::figuresIn(line);
    if (figures != expectedFigures)
        return std::to_string(figures) + " words with figures where " +
               std::to_string(expectedFigures) + " are expected";
    return "";
}

// Each line in turn against its values, and no more lines than expected.
inline void expectTraceValues(const std::vector<std::string>& got,
                              const std::vector<LineValues>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_LT(i, got.size()) << "missing line " << i << " starting \"" << expected[i].head
                                 << "\"";
        const std::string why = traceMismatch(got[i], expected[i]);
        EXPECT_TRUE(why.empty()) << "line " << i << " \"" << got[i] << "\": " << why;
    }
    EXPECT_EQ(got.size(), expected.size())
        << "next line: \"" << (got.size() > expected.size() ? got[expected.size()] : "") << "\"";
}

}  // namespace kolt3::testing
