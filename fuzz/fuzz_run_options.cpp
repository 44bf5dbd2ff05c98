// The checks of `kolt3 run`'s options. Input: one option value a line, in
// the order of the fields below; the last byte-sized values pick the
// destination and the copies.
#include "cli/errors.h"
#include "cli/run_command.h"
#include "fuzz/fuzz_input.h"

using namespace kolt3;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    cli::RunOptions o;
    o.from = in.line();
    o.to = in.line();
    o.year = in.line();
    o.conceptCode = in.line();
    o.user = in.line();
    o.pathbase = in.line();
    o.tmpfile = in.line();
    o.web = in.take<std::uint8_t>() % 2 == 0;
    const std::string_view destination = in.line();
    if (!destination.empty()) o.destination = std::string(destination);
    o.copies = in.take<std::int16_t>();
    try {
        cli::checkRunOptions(o);
    } catch (const cli::CommandError& e) {
        if (e.exitCode() != cli::kUsage) __builtin_trap();  // only usage errors come from here
    }
    return 0;
}
