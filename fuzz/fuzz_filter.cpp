// The employee filter as the SQLite host checks it: the selection of a run
// with the filter joined in parentheses, refused unless it is one
// read-only query. Whatever the filter, the database is never written.
// Input: the filter text (Windows-1252, as the policy passes it).
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>

#include "fuzz/fuzz_input.h"
#include "host/sqlite/database.h"
#include "host/sqlite/schema.h"
#include "host/sqlite/sqlite_host.h"

using namespace kolt3;

namespace {

constexpr const char* kSelection =
    "SELECT * FROM EMP WHERE EMP.ESTADO = ' ' AND EMP.IND_P_LIQ <> '0' AND (";

long steps = 0;

// Stops a query that runs too long (a recursive common table expression),
// as a refusal rather than a fuzzer timeout.
int progress(void*) { return ++steps > 200 ? 1 : 0; }

sqlite::SqliteHost& filterHost() {
    static std::unique_ptr<sqlite::SqliteHost> h = [] {
        const auto path = std::filesystem::temp_directory_path() /
                          ("kolt3_fuzz_filter_" + std::to_string(::getpid()) + ".db");
        std::filesystem::remove(path);
        {
            sqlite::Database db = sqlite::Database::open(path.string(), sqlite::Database::Mode::CreateIfMissing);
            sqlite::createSchema(db.get());
            sqlite::execute(db.get(),
                            "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, ESTADO, IND_P_LIQ, PORC_RET) VALUES "
                            "('E001', 'PEREZ', 'ANA', ' ', 1, 5.5), ('E002', 'GOMEZ', 'LUIS', 'R', 1, 0), "
                            "('E003', 'DIAZ', 'EVA', ' ', 0, 1)");
        }
        auto opened = sqlite::SqliteHost::open(path.string());
        std::filesystem::remove(path);  // the open connection keeps it
        sqlite3_progress_handler(opened->handle(), 1000, progress, nullptr);
        return opened;
    }();
    return *h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    sqlite::SqliteHost& h = filterHost();
    steps = 0;
    const int changesBefore = sqlite3_total_changes(h.handle());
    h.setSelection(host::File::EMP, std::string(kSelection) + std::string(in.rest()) + ")");
    while (h.next(host::File::EMP)) {
    }
    if (sqlite3_total_changes(h.handle()) != changesBefore) std::abort();  // a filter wrote
    if (sqlite3_get_autocommit(h.handle()) == 0) std::abort();             // or left a transaction
    return 0;
}
