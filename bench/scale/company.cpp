/*
 * Builds a benchmark company from nothing: the schema text is read from the source tree, then the
 * demo rows are written through the same connection.
 */
#include "bench/scale/company.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cli/demo/writer.h"
#include "host/sqlite/database.h"

namespace kolt3::bench {

namespace {

using sqlite::Database;
using sqlite::execute;

std::string foreignSchema() {
    const char* path = KOLT3_SOURCE_DIR "/bench/scale/foreign_schema.sql";
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("no se puede leer ") + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

void writeCompany(const std::string& path, int employees) {
    // Removing a file that does not exist is no error, so first and repeated runs both start
    // empty.
    std::filesystem::remove(path);
    Database db = Database::open(path, Database::Mode::CreateIfMissing);
    // No journal and no syncs speed up the bulk load, but a crash midway can leave a damaged file.
    execute(db.get(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
    execute(db.get(), foreignSchema().c_str());
    cli::demo::createDemoCompany(db.get(), employees);
}

}  // namespace kolt3::bench
