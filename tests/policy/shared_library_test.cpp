// The shared library as a host program meets it: the symbols it exports,
// and a run through them alone.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "host/memory/memory_host.h"
#include "tests/support/web_run.h"

namespace kolt3 {
namespace {

// The defined dynamic symbols of a file, demangled.
std::set<std::string> exportedSymbols(const std::string& file) {
    const std::string command = "nm -D --defined-only -C --format=just-symbols '" + file + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
    std::set<std::string> symbols;
    if (!out) return symbols;
    char line[4096];
    while (std::fgets(line, sizeof line, out.get()) != nullptr) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (!name.empty()) symbols.insert(name);
    }
    return symbols;
}

TEST(SharedLibrary, ExportsItsApiOnly) {
    EXPECT_EQ(exportedSymbols(KOLT3_POLICY_LIBRARY),
              (std::set<std::string>{"KOLT3", "kolt3::host::bindHost(kolt3::host::Host*)",
                                     "kolt3::host::boundHost()"}));
}

// A host program that loads the library binds its host and calls KOLT3
// through the exported symbols only.
TEST(SharedLibrary, RunsOnTheHostBoundThroughItsExports) {
    void* library = dlopen(KOLT3_POLICY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Procedure = void (*)();
    using Bind = void (*)(host::Host*);
    const auto run = reinterpret_cast<Procedure>(dlsym(library, "KOLT3"));
    const auto bind = reinterpret_cast<Bind>(dlsym(library, "_ZN5kolt34host8bindHostEPNS0_4HostE"));
    ASSERT_NE(run, nullptr);
    ASSERT_NE(bind, nullptr);

    host::memory::MemoryHost mem;
    testing::setUpWebRun(mem, "DL");
    run();  // nothing bound in the library yet
    EXPECT_TRUE(mem.textFiles.empty());
    bind(&mem.host());
    run();
    bind(nullptr);
    EXPECT_EQ(mem.textFiles.count("KOLT3DL.txt"), 1u);
    EXPECT_EQ(host::boundHost(), nullptr);  // the program's own binding is another
    dlclose(library);
}

}  // namespace
}  // namespace kolt3
