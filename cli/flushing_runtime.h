// The command's runtime with the trace written out before every question
// to the user: the trace is buffered, and whoever answers a stop prompt or
// a message box may want to read it first (or end the program there).
#pragma once

#include <string>

#include "host/forwarding_runtime.h"
#include "host/trace_sink.h"

namespace kolt3::cli {

class FlushingRuntime final : public host::ForwardingRuntime {
public:
    FlushingRuntime(host::Runtime& inner, host::TraceSink& trace)
        : ForwardingRuntime(inner), trace_(trace) {}

    host::Answer messageBox(std::string_view text, std::string_view caption, host::Icon icon,
                            host::Buttons buttons, host::Answer defaultAnswer) override {
        flush();
        return ForwardingRuntime::messageBox(text, caption, icon, buttons, defaultAnswer);
    }
    void stopPrompt(std::string_view text) override {
        flush();
        ForwardingRuntime::stopPrompt(text);
    }

private:
    // A block that cannot be written is counted by the sink.
    void flush() { static_cast<void>(trace_.flush()); }

    host::TraceSink& trace_;
};

}  // namespace kolt3::cli
