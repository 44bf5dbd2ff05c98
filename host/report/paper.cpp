/*
 * Maps the sheets to their sizes, option names and media names, and names back to sheets, with
 * fixed cases in code. The report's own page yields a zero sheet or an empty name, and no name
 * leads back to it.
 */
#include "host/report/paper.h"

#include <cctype>

namespace kolt3::report {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // tolower needs a value in the range of unsigned char, and a plain char may be negative for
    // bytes above 0x7F.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

Sheet sheetOf(Paper paper) {
    switch (paper) {
        case Paper::Carta: return {8500, 11000};
        case Paper::Oficio: return {8500, 13000};  // 216 x 330 mm
        case Paper::A4: return {8268, 11693};      // 210 x 297 mm
        case Paper::Report: break;
    }
    return {};
}

std::optional<Paper> paperNamed(std::string_view name) {
    const std::string n = lower(name);
    if (n == "carta") return Paper::Carta;
    if (n == "oficio") return Paper::Oficio;
    if (n == "a4") return Paper::A4;
    return std::nullopt;
}

const char* paperName(Paper paper) {
    switch (paper) {
        case Paper::Carta: return "carta";
        case Paper::Oficio: return "oficio";
        case Paper::A4: return "a4";
        case Paper::Report: break;
    }
    return "";
}

const char* paperMedia(Paper paper) {
    switch (paper) {
        case Paper::Carta: return "na_letter_8.5x11in";
        case Paper::Oficio: return "na_foolscap_8.5x13in";
        case Paper::A4: return "iso_a4_210x297mm";
        case Paper::Report: break;
    }
    return "";
}

std::optional<Paper> paperOfMedia(std::string_view media) {
    const std::string m = lower(media);
    // Compared with the lowered text, so the literals must be lower case and match whole; each
    // name paperMedia gives for an office sheet leads back to that sheet.
    if (m == "letter" || m == "na_letter_8.5x11in") return Paper::Carta;
    if (m == "a4" || m == "iso_a4_210x297mm") return Paper::A4;
    if (m == "foolscap" || m == "na_foolscap_8.5x13in" || m == "oficio") return Paper::Oficio;
    return std::nullopt;
}

}  // namespace kolt3::report
