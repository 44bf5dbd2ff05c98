// The command's runtime with the trace written out before every question
// to the user: the trace is buffered, and whoever answers a stop prompt or
// a message box may want to read it first (or end the program there).
#pragma once

#include <string>

#include "host/runtime.h"
#include "host/trace_sink.h"

namespace kolt3::cli {

class FlushingRuntime final : public host::Runtime {
public:
    FlushingRuntime(host::Runtime& inner, host::TraceSink& trace) : inner_(inner), trace_(trace) {}

    std::int32_t today() override { return inner_.today(); }
    std::int32_t clockTime() override { return inner_.clockTime(); }
    host::Answer messageBox(std::string_view text, std::string_view caption, host::Icon icon,
                            host::Buttons buttons, host::Answer defaultAnswer) override {
        flush();
        return inner_.messageBox(text, caption, icon, buttons, defaultAnswer);
    }
    void stopPrompt(std::string_view text) override {
        flush();
        inner_.stopPrompt(text);
    }
    void setClipboard(std::string_view text) override { inner_.setClipboard(text); }
    void progressOpen(std::string_view title) override { inner_.progressOpen(title); }
    void progressText(std::string_view text) override { inner_.progressText(text); }
    void progressClose() override { inner_.progressClose(); }
    std::string textMakeNew(std::string_view name) override { return inner_.textMakeNew(name); }
    std::string textAppend(std::string_view line) override { return inner_.textAppend(line); }
    std::string textClose() override { return inner_.textClose(); }
    host::ReportEngine& report() override { return inner_.report(); }
    host::Printer& printer() override { return inner_.printer(); }
    host::FileState probeFile(std::string_view name) override { return inner_.probeFile(name); }
    std::string copyFile(std::string_view from, std::string_view to) override { return inner_.copyFile(from, to); }

private:
    // A block that cannot be written is counted by the sink.
    void flush() {
        std::string error;
        trace_.flush(error);
    }

    host::Runtime& inner_;
    host::TraceSink& trace_;
};

}  // namespace kolt3::cli
