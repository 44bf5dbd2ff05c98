// The demo company as the rows of a new database of either kind: written
// in place into a file, or into a scratch file whose tables a server copies.
#pragma once

#include <filesystem>
#include <memory>

#include "cli/demo/writer.h"
#include "host/backend.h"
#include "host/sqlite/database.h"

namespace kolt3::cli::demo {

class DemoRows final : public host::InitialRows {
public:
    // That many employees (1 to kMaxEmployees).
    explicit DemoRows(int employees) : employees_(employees) {}
    // Removes the scratch file.
    ~DemoRows() override;

    void writeFile(const std::string& path) override;
    // Made in a scratch file in the temporary folder.
    host::TableSource& tables() override;

    // What was written, once it was.
    const DemoSummary& summary() const { return summary_; }

private:
    int employees_;
    DemoSummary summary_;
    std::filesystem::path scratch_;
    sqlite::Database made_;
    std::unique_ptr<host::TableSource> tables_;
};

}  // namespace kolt3::cli::demo
