// `kolt3 view`: writes the page of one run (default the latest) as one
// self-contained HTML file.
#pragma once

#include <string>

namespace kolt3::cli {

struct ViewOptions {
    std::string db;
    std::string run;  // empty: the latest run
    std::string out;  // empty: kolt3-corrida-N.html in the current folder
};

int viewCommand(const ViewOptions& options);

}  // namespace kolt3::cli
