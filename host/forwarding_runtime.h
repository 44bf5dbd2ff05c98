// A runtime that passes every call to another one: the base of a wrapper
// that changes a few calls and leaves the rest as they are, so a new
// runtime call is added here once and not in every wrapper.
#pragma once

#include "host/runtime.h"

namespace kolt3::host {

class ForwardingRuntime : public Runtime {
public:
    explicit ForwardingRuntime(Runtime& inner) : inner_(inner) {}

    std::int32_t today() override { return inner_.today(); }
    std::int32_t clockTime() override { return inner_.clockTime(); }
    Answer messageBox(std::string_view text, std::string_view caption, Icon icon, Buttons buttons,
                      Answer defaultAnswer) override {
        return inner_.messageBox(text, caption, icon, buttons, defaultAnswer);
    }
    void stopPrompt(std::string_view text) override { inner_.stopPrompt(text); }
    void setClipboard(std::string_view text) override { inner_.setClipboard(text); }
    void progressOpen(std::string_view title) override { inner_.progressOpen(title); }
    void progressText(std::string_view text) override { inner_.progressText(text); }
    void progressClose() override { inner_.progressClose(); }
    [[nodiscard]] std::string textMakeNew(std::string_view name) override {
        return inner_.textMakeNew(name);
    }
    [[nodiscard]] std::string textAppend(std::string_view line) override {
        return inner_.textAppend(line);
    }
    [[nodiscard]] std::string textClose() override { return inner_.textClose(); }
    ReportEngine& report() override { return inner_.report(); }
    Printer& printer() override { return inner_.printer(); }
    FileState probeFile(std::string_view name) override { return inner_.probeFile(name); }
    [[nodiscard]] std::string copyFile(std::string_view from, std::string_view to) override {
        return inner_.copyFile(from, to);
    }

protected:
    Runtime& inner() { return inner_; }

private:
    Runtime& inner_;
};

}  // namespace kolt3::host
