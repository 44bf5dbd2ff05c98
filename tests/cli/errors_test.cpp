// How the command reports what stops it: its own errors with their exit
// codes, a programmer's mistake as an internal error, and never a host
// left bound to the thread.
#include "cli/errors.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cli/host_binding.h"
#include "host/console/console_runtime.h"
#include "host/host.h"
#include "host/sqlite/database.h"
#include "host/sqlite/schema.h"
#include "host/sqlite/sqlite_host.h"

namespace kolt3::cli {
namespace {

// Standard error while the body runs, and the exit code it was given.
struct Reported {
    int code;
    std::string err;
};

// Swaps std::cerr's buffer for a string stream while runReportingErrors runs the body, then puts
// the old buffer back before returning. The order matters: `captured` dies with this function, and
// std::cerr must not be left pointing at its buffer.
Reported report(const std::function<int()>& body) {
    std::ostringstream captured;
    std::streambuf* saved = std::cerr.rdbuf(captured.rdbuf());
    const int code = runReportingErrors(body);
    std::cerr.rdbuf(saved);
    return {code, captured.str()};
}

TEST(CommandErrors, EachIsReportedOnceWithItsExitCode) {
    struct Case {
        const char* what;
        std::function<int()> body;
        int code;
        std::string err;
    };
    // The first two bodies return normally, so their codes 0 and 4 come back unchanged with
    // nothing on standard error. The others throw. The last throws the int 42, which has no what()
    // text, so its message carries no detail, unlike the logic_error's.
    const Case cases[] = {
        {"a completed run", [] { return 0; }, 0, ""},
        {"a run that reports its own code", [] { return 4; }, 4, ""},
        {"a usage error", []() -> int { throw usageError("--user", "no es un código simple"); }, 2,
         "kolt3: --user: no es un código simple\n"},
        {"a read-only database",
         []() -> int { throw databaseReadOnly("a.db", "abierta solo para lectura"); }, 3,
         "kolt3: a.db: la base de datos es de solo lectura (abierta solo para lectura); no se "
         "calculó nada\n"},
        {"a run halted", []() -> int { throw runHalted("Error de SQL"); }, 1,
         "kolt3: Error de SQL; no se guardó ningún cambio\n"},
        {"a run not saved", []() -> int { throw runNotSaved("a.db", "database is locked"); }, 4,
         "kolt3: a.db: no se guardó nada de la corrida (database is locked); los registros quedan "
         "como estaban\n"},
        {"a programmer's mistake", []() -> int { throw std::logic_error("índice fuera de rango"); },
         kInternal, "kolt3: error interno: índice fuera de rango (informe este fallo)\n"},
        {"something that is not an exception", []() -> int { throw 42; }, kInternal,
         "kolt3: error interno (informe este fallo)\n"},
    };
    // The whole text is compared, not a part of it, so a message printed twice or with a line too
    // many fails as well.
    for (const Case& c : cases) {
        const Reported r = report(c.body);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

TEST(HostBindingGuard, NoWayOutOfARunLeavesTheHostBound) {
    host::Host* const unbound = nullptr;
    std::string folder = (std::filesystem::temp_directory_path() / "kolt3-binding-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's inside the string itself, so `path` may
    // be built from it only after this call.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/nomina.db";
    sqlite::createSchema(
        sqlite::Database::open(path, sqlite::Database::Mode::CreateIfMissing).get());
    // The locals are destroyed in reverse order as the exception leaves the body: `bound` goes
    // first, while the host, the runtime and the database it refers to still exist. A guard
    // declared earlier would outlive them.
    const Reported r = report([&]() -> int {
        auto db = sqlite::SqliteHost::open(path);
        console::ConsoleRuntime runtime(*db, console::ConsoleSettings{});
        host::Host h{runtime, *db, *db, runtime};
        HostBinding bound(h);
        EXPECT_EQ(host::boundHost(), &h);
        throw std::runtime_error("en medio de la corrida");
    });
    // By now the body's locals are gone, the open database among them, so its folder can be
    // removed. This comes before the checks, which do not need the files.
    std::filesystem::remove_all(folder);
    // A plain std::runtime_error is not one of the command's own errors, so it is expected to come
    // out as an internal error.
    EXPECT_EQ(r.code, kInternal);
    EXPECT_EQ(host::boundHost(), unbound);
}

}  // namespace
}  // namespace kolt3::cli
