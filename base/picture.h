// Display pictures: formatting a number, a date, a time or a text for
// display, and reading a picture text back as the number it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kolt3 {

struct Picture {
    enum class Kind { Number, Date, Time, String };
    Kind kind = Kind::Number;
    int width = 0;              // characters, separators and decimal point included
    int decimals = 0;           // digits after the decimal point (numbers)
    bool blankZero = false;     // "B": a zero value shows as blanks
    bool signPosition = false;  // "-": a leading position reserved for the sign
    bool zeroPad = false;       // "@N03": leading zeros, no grouping

    // Parses "@N12", "@N7.2", "@N-14.2B", "@N03", "@D6.", "@T4.", "@S12"
    // (letter case does not matter). Throws std::invalid_argument for any
    // other text: a picture is a programmer's constant, never user input.
    static Picture parse(std::string_view text);
};

// A number formatted with a numeric picture: rounded half away from zero to
// the picture's decimals, digits grouped in threes with ",", a leading "-"
// when negative, right-aligned in the width. A value wider than the picture
// is shown in full, wider than the picture.
std::string formatNumber(double value, const Picture& picture);

// A value formatted with any numeric, date or time picture given as text.
std::string format(double value, std::string_view picture);

// A day number as "dd.mm.yyyy" (@D6.); 0 or less gives 10 blanks; a year
// that does not fit four digits is shown in full.
std::string formatDate(std::int32_t day);
// The characters writeDate may write.
inline constexpr std::size_t kDateSize = 32;
// formatDate's text written at out, which has room for kDateSize
// characters; returns the end of the text.
char* writeDate(std::int32_t day, char* out);

// A time of day (hundredths of a second since midnight, plus one) as
// "hh.mm.ss" (@T4.); 0 or less gives 8 blanks.
std::string formatTime(std::int32_t time);

// A text shown in a @S picture: cut or padded to the width.
std::string formatText(std::string_view text, const Picture& picture);

// The number a picture text shows: grouping commas and blanks ignored; a
// blank text reads as 0.
double readPicture(std::string_view text);

// A fixed text that holds a number formatted with a numeric picture. The
// rounded text is the value: reading it back gives the rounded number.
class PictureText {
public:
    explicit PictureText(std::string_view picture);

    void store(double value);
    double value() const;
    const std::string& text() const { return text_; }
    const Picture& picture() const { return picture_; }

private:
    Picture picture_;
    std::string text_;
    double value_ = 0.0;  // readPicture(text_), kept by store
};

}  // namespace kolt3
