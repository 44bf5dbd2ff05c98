/*
 * Fills an existing file with the demo company, or builds it in a scratch database on first
 * request and keeps that open for the table source it hands out.
 */
#include "cli/demo/demo_rows.h"

#include <unistd.h>

#include <string>

#include "host/sqlite/schema.h"
#include "host/sqlite/table_source.h"

namespace kolt3::cli::demo {

namespace fs = std::filesystem;

DemoRows::~DemoRows() {
    // tables_ was built on made_'s handle, so it goes first, then the connection, and the file
    // last.
    tables_.reset();
    made_ = sqlite::Database();
    std::error_code ignored;
    if (!scratch_.empty()) fs::remove(scratch_, ignored);
}

void DemoRows::writeFile(const std::string& path) {
    sqlite::Database db = sqlite::Database::open(path, sqlite::Database::Mode::Existing);
    summary_ = createDemoCompany(db.get(), employees_);
}

host::TableSource& DemoRows::tables() {
    if (tables_) return *tables_;
    scratch_ = fs::temp_directory_path() / ("kolt3-demo-" + std::to_string(::getpid()) + ".db");
    // A file left by an earlier process with the same number could hold data, which
    // createDemoCompany refuses.
    fs::remove(scratch_);
    made_ = sqlite::Database::open(scratch_.string(), sqlite::Database::Mode::CreateIfMissing);
    sqlite::createSchema(made_.get());
    summary_ = createDemoCompany(made_.get(), employees_);
    tables_ = std::make_unique<sqlite::FileTables>(made_.get());
    return *tables_;
}

}  // namespace kolt3::cli::demo
