// Fixed-width and variable-width texts of the policy's 8-bit character set
// (Windows-1252, one byte a character).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace kolt3 {

// The text without its trailing blanks (only ' ' counts as a blank).
std::string_view rtrim(std::string_view s);
// The text without its leading blanks.
std::string_view ltrim(std::string_view s);

// Upper case of a Windows-1252 text: ASCII letters and the accented
// letters of the code page.
std::string upper(std::string_view s);

// Comparisons that ignore trailing blanks, with and without letter case.
bool sameText(std::string_view a, std::string_view b);
bool sameTextNoCase(std::string_view a, std::string_view b);

// The text cut or padded with blanks to exactly n characters.
std::string fit(std::string_view s, std::size_t n);
// The text cut to at most n characters.
std::string cut(std::string_view s, std::size_t n);

// A fixed text of N characters, padded with blanks; assigning a longer
// text cuts it at N.
template <std::size_t N> class Text {
public:
    Text() : s_(N, ' ') {}
    // Texts convert implicitly.
    Text(std::string_view v) : s_(fit(v, N)), used_(std::min(v.size(), N)) {}  // NOLINT
    Text(const char* v) : Text(std::string_view(v)) {}                         // NOLINT
    Text(const std::string& v) : Text(std::string_view(v)) {}                  // NOLINT

    // In place: a record assigned a line at a time (the trace's 1,500
    // characters) keeps its memory, and only the characters the last text
    // took are blanked again. The text may be a part of this one.
    Text& operator=(std::string_view v) {
        if (s_.size() != N) {  // a text moved from (empty): made whole again first
            s_.assign(N, ' ');
            used_ = 0;
        }
        const std::size_t n = std::min(v.size(), N);
        std::char_traits<char>::move(s_.data(), v.data(), n);
        if (n < used_) std::char_traits<char>::assign(s_.data() + n, used_ - n, ' ');
        used_ = n;
        return *this;
    }
    Text& operator=(const char* v) { return *this = std::string_view(v); }
    Text& operator=(const std::string& v) { return *this = std::string_view(v); }

    static constexpr std::size_t width = N;
    const std::string& str() const { return s_; }
    // Past the characters the text was given there are only blanks.
    std::string_view trimmed() const {
        return rtrim(std::string_view(s_.data(), std::min(used_, s_.size())));
    }
    operator std::string_view() const { return s_; }  // NOLINT
    char operator[](std::size_t i) const { return s_[i]; }
    bool blank() const { return trimmed().empty(); }

private:
    std::string s_;
    std::size_t used_ = 0;  // the characters given, blanks of their own included
};

// A variable text of at most N characters; assigning a longer text cuts it.
template <std::size_t N> class VText {
public:
    VText() = default;
    VText(std::string_view v) : s_(cut(v, N)) {}    // NOLINT
    VText(const char* v) : s_(cut(v, N)) {}         // NOLINT
    VText(const std::string& v) : s_(cut(v, N)) {}  // NOLINT

    VText& operator=(std::string_view v) {
        s_ = cut(v, N);
        return *this;
    }
    VText& operator=(const char* v) {
        s_ = cut(v, N);
        return *this;
    }
    VText& operator=(const std::string& v) {
        s_ = cut(v, N);
        return *this;
    }

    static constexpr std::size_t width = N;
    const std::string& str() const { return s_; }
    std::string_view trimmed() const { return rtrim(s_); }
    operator std::string_view() const { return s_; }  // NOLINT
    bool blank() const { return trimmed().empty(); }

private:
    std::string s_;
};

}  // namespace kolt3
