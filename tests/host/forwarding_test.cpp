// The forwarding bases pass each call to the call of the same name, with
// its arguments and result, so a wrapper built on them changes only what it
// overrides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/forwarding_data_library.h"
#include "host/forwarding_runtime.h"
#include "host/memory/memory_host.h"

namespace kolt3::host {
namespace {

// A runtime that answers each call with its own name.
class NamingRuntime final : public Runtime {
public:
    // Keeps the calls in arrival order. The forwarding test compares the whole list at its end, so
    // a lost, doubled or reordered call shows up there.
    std::vector<std::string> calls;
    // The comma operator logs the call, drops the text said() returns and yields the number. The
    // numbers 11 and 12 differ, so a wrapper that crossed today and clockTime would be caught.
    std::int32_t today() override { return said("today"), 11; }
    std::int32_t clockTime() override { return said("clockTime"), 12; }
    // Answers No while the test passes Ok as the last argument, so a wrapper that answered by
    // itself with that argument would fail. Of the arguments, only the text is logged.
    Answer messageBox(std::string_view text, std::string_view, Icon, Buttons, Answer) override {
        said("messageBox " + std::string(text));
        return Answer::No;
    }
    void stopPrompt(std::string_view text) override { said("stopPrompt " + std::string(text)); }
    void setClipboard(std::string_view text) override { said("setClipboard " + std::string(text)); }
    void progressOpen(std::string_view title) override {
        said("progressOpen " + std::string(title));
    }
    void progressText(std::string_view text) override { said("progressText " + std::string(text)); }
    void progressClose() override { said("progressClose"); }
    // The logged text is also the result, so one comparison in the test covers both the argument
    // passed in and the string handed back.
    std::string textMakeNew(std::string_view name) override {
        return said("textMakeNew " + std::string(name));
    }
    std::string textAppend(std::string_view line) override {
        return said("textAppend " + std::string(line));
    }
    std::string textClose() override { return said("textClose"); }
    ReportEngine& report() override { return said("report"), nullReportEngine(); }
    Printer& printer() override { return said("printer"), printer_; }
    FileState probeFile(std::string_view name) override {
        return said("probeFile " + std::string(name)), FileState::Empty;
    }
    // Logs both names in order, so swapped arguments would read "copyFile b a" and fail.
    std::string copyFile(std::string_view from, std::string_view to) override {
        return said("copyFile " + std::string(from) + " " + std::string(to));
    }

private:
    std::string said(std::string call) {
        calls.push_back(call);
        return call;
    }
    // Belongs to this object, so its address shows whether the wrapper handed out the inner
    // runtime's printer or another one.
    Printer printer_;
};

// Overrides one call; every other one goes through.
class OneChange final : public ForwardingRuntime {
public:
    using ForwardingRuntime::ForwardingRuntime;
    // Stops the call here, which is why progressClose is missing from the log the test expects.
    void progressClose() override {}
};

TEST(ForwardingRuntime, EveryCallButTheOverriddenOneReachesTheInnerRuntimeUnchanged) {
    NamingRuntime inner;
    OneChange wrapper(inner);
    // The calls go through the base interface, as a user of Runtime would make them, so virtual
    // dispatch picks the override or the forwarding method.
    Runtime& r = wrapper;
    EXPECT_EQ(r.today(), 11);
    EXPECT_EQ(r.clockTime(), 12);
    EXPECT_EQ(r.messageBox("m", "c", Icon::Question, Buttons::OkNo, Answer::Ok), Answer::No);
    r.stopPrompt("s");
    r.setClipboard("k");
    r.progressOpen("t");
    r.progressText("p");
    r.progressClose();
    EXPECT_EQ(r.textMakeNew("n"), "textMakeNew n");
    EXPECT_EQ(r.textAppend("l"), "textAppend l");
    EXPECT_EQ(r.textClose(), "textClose");
    EXPECT_EQ(&r.report(), &nullReportEngine());
    // Both sides of this comparison call printer() on the inner runtime, so the expected log holds
    // "printer" twice. The report check above names the null engine directly and logs its call
    // once.
    EXPECT_EQ(&r.printer(), &inner.printer());
    EXPECT_EQ(r.probeFile("f"), FileState::Empty);
    EXPECT_EQ(r.copyFile("a", "b"), "copyFile a b");
    EXPECT_EQ(inner.calls,
              (std::vector<std::string>{"today", "clockTime", "messageBox m", "stopPrompt s",
                                        "setClipboard k", "progressOpen t", "progressText p",
                                        "textMakeNew n", "textAppend l", "textClose", "report",
                                        "printer", "printer", "probeFile f", "copyFile a b"}));
}

// The data calls reach the memory host's records and selections.
TEST(ForwardingDataLibrary, RecordsSelectionsAndUnitsAreTheInnerLibrarys) {
    memory::MemoryHost inner;
    ForwardingDataLibrary wrapper(inner);
    DataLibrary& d = wrapper;
    // Comparing addresses proves that the wrapper exposes the inner record itself. Equal values in
    // a copy would not be enough, because callers write into these records.
    EXPECT_EQ(&d.globals(), &inner.globals());
    EXPECT_EQ(&d.emp(), &inner.emp());
    EXPECT_EQ(&d.prf(), &inner.prf());
    EXPECT_EQ(&d.vsy(), &inner.vsy());
    EXPECT_EQ(&d.cpt(), &inner.cpt());
    EXPECT_EQ(&d.tim(), &inner.tim());
    EXPECT_EQ(&d.emv(), &inner.emv());
    EXPECT_EQ(&d.tnm(), &inner.tnm());
    EXPECT_EQ(&d.rru(), &inner.rru());
    // Fills the record through the wrapper and appends through the wrapper, then looks for the
    // line in the inner host. This needs both the record access and the append to be forwarded.
    d.rru() = "una linea";
    d.append(File::RRU);
    ASSERT_EQ(inner.traceLines.size(), 1u);
    EXPECT_EQ(inner.traceLines[0], "una linea");
    EXPECT_EQ(d.errorText(), inner.errorText());
    EXPECT_EQ(d.errorCode(), inner.errorCode());
    EXPECT_EQ(d.fileInError(), inner.fileInError());
    EXPECT_EQ(d.dataSourceMessage(), inner.dataSourceMessage());
}

}  // namespace
}  // namespace kolt3::host
