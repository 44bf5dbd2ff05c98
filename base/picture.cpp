#include "base/picture.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "base/dates.h"
#include "base/decimal.h"
#include "base/number_text.h"
#include "base/text.h"

namespace kolt3 {

namespace {

constexpr int dateWidth = 10;  // dd.mm.yyyy
constexpr int timeWidth = 8;   // hh.mm.ss

[[noreturn]] void badPicture(std::string_view text) {
    throw std::invalid_argument("unknown picture \"" + std::string(text) + "\"");
}

// Reads up to three digits at pos; -1 when there are none or too many.
int readCount(std::string_view s, std::size_t& pos) {
    const std::size_t start = pos;
    int n = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        if (pos - start < 3) n = n * 10 + (s[pos] - '0');  // more digits refuse the count
        ++pos;
    }
    // Four or more digits give -1, so a count never exceeds 999.
    return pos == start || pos - start > 3 ? -1 : n;
}

// "@N" [-] [0]width [.decimals] [B]
Picture parseNumber(std::string_view p, std::string_view original) {
    Picture picture;
    std::size_t pos = 2;
    if (pos < p.size() && p[pos] == '-') {
        picture.signPosition = true;
        ++pos;
    }
    // A 0 is the padding flag only when another digit follows. It is not skipped, so readCount()
    // takes it as part of the width: "@N08.2" pads to 8, while "@N0100" has four digits and is
    // refused.
    picture.zeroPad = pos + 1 < p.size() && p[pos] == '0' && p[pos + 1] >= '0' && p[pos + 1] <= '9';
    picture.width = readCount(p, pos);
    if (pos < p.size() && p[pos] == '.') {
        ++pos;
        picture.decimals = readCount(p, pos);
        if (picture.decimals < 0) badPicture(original);
    }
    if (pos < p.size() && p[pos] == 'B') {
        picture.blankZero = true;
        ++pos;
    }
    if (picture.width <= 0 || pos != p.size()) badPicture(original);
    return picture;
}

bool isZeroText(std::string_view digits) {
    return digits.find_first_of("123456789") == std::string_view::npos;
}

}  // namespace

Picture Picture::parse(std::string_view text) {
    const std::string p = upper(text);
    if (p.size() < 3 || p[0] != '@') badPicture(text);
    Picture picture;
    switch (p[1]) {
        case 'N': return parseNumber(p, text);
        case 'D':
            if (p != "@D6.") badPicture(text);
            picture.kind = Kind::Date;
            picture.width = dateWidth;
            return picture;
        case 'T':
            if (p != "@T4.") badPicture(text);
            picture.kind = Kind::Time;
            picture.width = timeWidth;
            return picture;
        case 'S': {
            std::size_t pos = 2;
            picture.kind = Kind::String;
            picture.width = readCount(p, pos);
            if (picture.width <= 0 || pos != p.size()) badPicture(text);
            return picture;
        }
        default: badPicture(text);
    }
}

namespace {

// The most a picture's text of a rounded decimal text takes: the text,
// a comma every three whole digits and the blanks of the widest picture.
constexpr std::size_t kFormattedSize = kRoundedDecimalSize * 2 + 1000;

// The picture's text of a rounded decimal text, written once at out (which
// holds kFormattedSize bytes), in its place: the sign, the whole digits
// grouped (or the digits zero-padded), the fraction. Its length.
std::size_t writeFormatted(std::string_view rounded, const Picture& picture, char* out) {
    char* at = out;
    if (picture.blankZero && isZeroText(rounded)) {
        std::fill_n(at, picture.width, ' ');
        return static_cast<std::size_t>(picture.width);
    }
    const bool negative = rounded.front() == '-';
    const std::string_view digits = rounded.substr(negative ? 1 : 0);
    const std::size_t sign = negative ? 1 : 0;
    if (picture.zeroPad) {
        const int digitsWidth = picture.width - static_cast<int>(sign);
        const std::size_t zeros = digits.size() < static_cast<std::size_t>(digitsWidth)
                                      ? static_cast<std::size_t>(digitsWidth) - digits.size()
                                      : 0;
        if (negative) *at++ = '-';
        at = std::fill_n(at, zeros, '0');
        at = std::copy(digits.begin(), digits.end(), at);
        return static_cast<std::size_t>(at - out);
    }
    const std::size_t point = std::min(digits.find('.'), digits.size());
    const std::string_view whole = digits.substr(0, point), fraction = digits.substr(point);
    const std::size_t commas = whole.empty() ? 0 : (whole.size() - 1) / 3;
    const std::size_t size = sign + whole.size() + commas + fraction.size();
    const std::size_t blanks =
        size < static_cast<std::size_t>(picture.width) ? picture.width - size : 0;
    at = std::fill_n(at, blanks, ' ');
    if (negative) *at++ = '-';
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) *at++ = ',';
        *at++ = whole[i];
    }
    at = std::copy(fraction.begin(), fraction.end(), at);
    return static_cast<std::size_t>(at - out);
}

}  // namespace

std::string formatNumber(double value, const Picture& picture) {
    char text[kRoundedDecimalSize];
    char formatted[kFormattedSize];
    const std::string_view rounded(text, writeRoundedDecimal(value, picture.decimals, text));
    return std::string(formatted, writeFormatted(rounded, picture, formatted));
}

namespace {

// The pictures given as text are few and come again and again (a listing's
// columns, a trace's fields, once a line each): each is parsed once a
// thread, and a picture past the first few is parsed every time.
constexpr std::size_t kMostPicturesKept = 64;

Picture parsedPicture(std::string_view text) {
    struct Parsed {
        std::string text;
        Picture picture;
    };
    thread_local std::vector<Parsed> parsed;
    for (const Parsed& p : parsed)
        if (p.text == text) return p.picture;
    const Picture picture = Picture::parse(text);
    if (parsed.size() < kMostPicturesKept) parsed.push_back({std::string(text), picture});
    return picture;
}

}  // namespace

std::string format(double value, std::string_view picture) {
    const Picture p = parsedPicture(picture);
    switch (p.kind) {
        case Picture::Kind::Date: return formatDate(truncateWhole(value));
        case Picture::Kind::Time: return formatTime(truncateWhole(value));
        case Picture::Kind::String: return formatText(plainNumber(value), p);
        case Picture::Kind::Number: break;
    }
    return formatNumber(value, p);
}

std::string formatDate(std::int32_t day) {
    char text[kDateSize];
    return std::string(text, writeDate(day, text));
}

char* writeDate(std::int32_t day, char* out) {
    if (day <= 0) return std::fill_n(out, dateWidth, ' ');
    // A trace writes the same few dates line after line: the texts of the
    // last days written are kept, a few a thread.
    struct Kept {
        std::int32_t day = 0;  // 0: nothing kept
        char text[dateWidth] = {};
    };
    constexpr std::uint32_t kKept = 16;
    thread_local Kept kept[kKept];
    Kept& slot = kept[static_cast<std::uint32_t>(day) % kKept];
    if (slot.day == day) return std::copy_n(slot.text, dateWidth, out);
    const CivilDate c = civilDate(day);
    if (c.year >= 0 && c.year <= 9999 && c.day >= 0 && c.day <= 99 && c.month >= 0 &&
        c.month <= 99) {
        // dd.mm.yyyy without the formatting machinery: the trace writes
        // several dates a line.
        const auto digit = [](long long n) { return static_cast<char>('0' + n % 10); };
        const long long y = c.year;
        const char text[dateWidth] = {digit(c.day / 10),
                                      digit(c.day),
                                      '.',
                                      digit(c.month / 10),
                                      digit(c.month),
                                      '.',
                                      digit(y / 1000),
                                      digit(y / 100),
                                      digit(y / 10),
                                      digit(y)};
        slot.day = day;
        std::copy_n(text, dateWidth, slot.text);
        return std::copy(text, text + dateWidth, out);
    }
    const int n = std::snprintf(out, kDateSize, "%02d.%02d.%04lld", c.day, c.month,
                                static_cast<long long>(c.year));
    return out + std::clamp(n, 0, static_cast<int>(kDateSize) - 1);
}

std::string formatTime(std::int32_t time) {
    if (time <= 0) return std::string(timeWidth, ' ');
    const std::int32_t seconds = (time - 1) / 100;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buffer;
}

std::string formatText(std::string_view text, const Picture& picture) {
    return fit(text, static_cast<std::size_t>(picture.width));
}

double readPicture(std::string_view text) {
    // Undoes the grouping and padding of formatNumber(): " -1,234.50" becomes "-1234.50". A blank
    // text leaves no digits and reads as 0.
    std::string number;
    for (const char c : text)
        if (c != ',' && c != ' ') number += c;
    return textToReal(number);
}

PictureText::PictureText(std::string_view picture)
    : picture_(Picture::parse(picture)), text_(picture_.width, ' ') {
    if (picture_.kind != Picture::Kind::Number)
        throw std::invalid_argument("a picture text needs a numeric picture, not \"" +
                                    std::string(picture) + "\"");
}

void PictureText::store(double value) {
    // The text reads back as the rounded number itself: its grouping,
    // padding and blanks read as nothing.
    char text[kRoundedDecimalSize];
    const std::string_view rounded(text, writeRoundedDecimal(value, picture_.decimals, text));
    char formatted[kFormattedSize];
    text_.assign(formatted, writeFormatted(rounded, picture_, formatted));
    value_ = textToReal(rounded);
}

double PictureText::value() const { return value_; }

}  // namespace kolt3
