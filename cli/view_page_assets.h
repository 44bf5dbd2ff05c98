// The run page's template, style and script: the files of cli/view, built
// into the program (cli/view/embed.cmake), so a page is written without
// reading anything but the run's data.
#pragma once

#include <string_view>

namespace kolt3::cli::page_assets {

extern const std::string_view kTemplate;  // cli/view/page.html
extern const std::string_view kStyle;     // cli/view/page.css
extern const std::string_view kScript;    // cli/view/page.js

}  // namespace kolt3::cli::page_assets
