// The sheets a report can be laid out for: the report's own page, or an
// office sheet the printer holds (Carta, Oficio, A4).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolt3::report {

enum class Paper { Report, Carta, Oficio, A4 };

// A sheet upright, in thousandths of an inch; the report's own page has none.
struct Sheet {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

Sheet sheetOf(Paper paper);
// "carta", "oficio", "a4", letter case aside; nothing for another name.
std::optional<Paper> paperNamed(std::string_view name);
// The name the option takes ("carta"); "" for the report's own page.
const char* paperName(Paper paper);
// The print service's name of the sheet (e.g. "na_letter_8.5x11in"); "" for
// the report's own page.
const char* paperMedia(Paper paper);
// The sheet a print service's media name describes, when it is one of ours
// ("Letter", "na_letter_8.5x11in", "A4", ...).
std::optional<Paper> paperOfMedia(std::string_view media);

}  // namespace kolt3::report
