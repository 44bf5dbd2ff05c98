// The employee filter as a run takes it: read as SQL tokens first (the
// command refuses what could reach past the parentheses), then, when it is
// fit, joined to the selection in parentheses on the SQLite host, which
// refuses what is not one read-only query. Whatever the filter, the
// database is never written; and a filter the token check let through
// never selects a row the fixed conditions leave out (E002 is retired,
// E003 not to be settled).
// Input: the filter text (UTF-8, as given on the command line).
#include <sqlite3.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/encoding.h"
#include "fuzz/fuzz_input.h"
#include "host/engine/filter_check.h"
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
            sqlite::Database db =
                sqlite::Database::open(path.string(), sqlite::Database::Mode::CreateIfMissing);
            sqlite::createSchema(db.get());
            sqlite::execute(db.get(), "INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, ESTADO, "
                                      "IND_P_LIQ, PORC_RET) VALUES "
                                      "('E001', 'PEREZ', 'ANA', ' ', 1, 5.5), ('E002', 'GOMEZ', "
                                      "'LUIS', 'R', 1, 0), "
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
    const std::string filter(in.rest());
    const std::string problem = host::filterProblem(filter);
    if (problem != host::filterProblem(filter)) std::abort();  // the same text, another answer
    if (!problem.empty()) {
        if (problem.rfind("el filtro ", 0) != 0) std::abort();  // every refusal says what it found
        return 0;  // refused before the run: nothing is joined
    }
    sqlite::SqliteHost& h = filterHost();
    steps = 0;
    const int changesBefore = sqlite3_total_changes(h.handle());
    h.setSelection(host::File::EMP, std::string(kSelection) + utf8ToCp1252(filter) + ")");
    while (h.next(host::File::EMP)) {
        // Only E001 is to be settled and not retired.
        if (std::string(h.emp().EMPLEADO.trimmed()) != "E001") std::abort();
    }
    if (sqlite3_total_changes(h.handle()) != changesBefore) std::abort();  // a filter wrote
    if (sqlite3_get_autocommit(h.handle()) == 0) std::abort();             // or left a transaction
    return 0;
}
