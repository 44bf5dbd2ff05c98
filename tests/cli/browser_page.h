// A run page as headless Chromium leaves it after its script ran: the rows
// and an employee's detail exist only there, built as they are opened.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/cli/command_runner.h"

namespace kolt3::cli::test_support {

// The page's DOM for a query of the page's (sorting, filtering) or an
// address (#e-N opens an employee's detail, which the page reads from its
// compressed blocks).
inline std::string browserDom(const Workspace& w, const std::string& page,
                              const std::string& query) {
    const std::filesystem::path out = w.path("dom.html");
    const std::string command =
        "chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir='" +
        w.path("chromium").string() + "' --virtual-time-budget=5000 --dump-dom 'file://" +
        w.path(page).string() + query + "' > '" + out.string() + "' 2> '" +
        w.path("chromium.err").string() + "'";
    const int rc = std::system(command.c_str());
    if (rc != 0) return "(chromium failed: " + readOutput(w.path("chromium.err")) + ")";
    return readOutput(out);
}

// The detail of the employee of that fetch order, as the browser shows it
// once opened (address #e-N).
inline std::string detail(const Workspace& w, const std::string& page, int seq) {
    const std::string dom = browserDom(w, page, "#e-" + std::to_string(seq));
    const auto start =
        dom.find("<details class=\"empleado\" id=\"e-" + std::to_string(seq) + "\" open=\"\">");
    if (start == std::string::npos) return "(no detail e-" + std::to_string(seq) + ")";
    return dom.substr(start, dom.find("</details>", start) - start);
}

}  // namespace kolt3::cli::test_support
