// `kolt3 history`: the runs of a database, newest first, or one employee's
// procedure and percentage run by run; as a table, CSV or JSON.
#pragma once

#include <string>

namespace kolt3::cli {

struct HistoryOptions {
    std::string db;
    std::string employee;          // empty: the runs
    std::string format = "texto";  // texto, csv or json
};

int historyCommand(const HistoryOptions& options);

}  // namespace kolt3::cli
