// Display pictures: parsing a picture text, formatting a value with it and
// reading the shown text back. Input: a picture line, then the value's
// eight bytes, then a picture text to read.
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "base/picture.h"
#include "fuzz/fuzz_input.h"

using namespace kolt3;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::string_view pictureText = in.line();
    const double value = in.take<double>();
    const std::string_view shown = in.rest();

    (void)readPicture(shown);
    (void)readPicture(pictureText);
    formatDate(
        static_cast<std::int32_t>(std::llround(std::isfinite(value) ? std::fmod(value, 4e9) : 0)));
    formatTime(in.take<std::int32_t>());

    Picture picture;
    try {
        picture = Picture::parse(pictureText);
    } catch (const std::invalid_argument&) {
        return 0;  // not a picture: the documented refusal
    }
    (void)format(value, pictureText);
    if (picture.kind == Picture::Kind::String) {
        if (formatText(shown, picture).size() != static_cast<std::size_t>(picture.width))
            std::abort();
        return 0;
    }
    if (picture.kind != Picture::Kind::Number) return 0;
    (void)formatNumber(value, picture);
    // A picture text holds the rounded value: reading it back gives it.
    PictureText field(pictureText);
    field.store(value);
    const double stored = field.value();
    if (!std::isnan(stored) && stored != readPicture(field.text())) std::abort();
    return 0;
}
