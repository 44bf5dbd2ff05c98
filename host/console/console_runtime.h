// The runtime of the command-line host: the host::Runtime the policy sees,
// made of the console's parts: the clock, the device dialog, the questions
// on the terminal (or the answers given as options when there is none), the
// clipboard, the progress window, the preview on the terminal or in the
// desktop's viewer, the text files and file copies staged until the run is
// saved, the stop signals, and the report engine with its printer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/console/console_settings.h"
#include "host/console/device_dialog.h"
#include "host/console/preview_pages.h"
#include "host/console/program_halt.h"
#include "host/console/progress_window.h"
#include "host/console/staged_files.h"
#include "host/console/stop_signals.h"
#include "host/console/terminal_prompt.h"
#include "host/console/text_output.h"
#include "host/data_library.h"
#include "host/runtime.h"
#include "host/system_library.h"

namespace kolt3::console {

class ConsoleRuntime final : public host::Runtime, public host::SystemLibrary {
public:
    ConsoleRuntime(host::DataLibrary& data, ConsoleSettings settings);

    std::int32_t today() override;
    std::int32_t clockTime() override;
    host::Answer messageBox(std::string_view text, std::string_view caption, host::Icon icon,
                            host::Buttons buttons, host::Answer defaultAnswer) override;
    void stopPrompt(std::string_view text) override;
    void setClipboard(std::string_view text) override;
    void progressOpen(std::string_view title) override;
    void progressText(std::string_view text) override;
    void progressClose() override;
    [[nodiscard]] std::string textMakeNew(std::string_view name) override;
    [[nodiscard]] std::string textAppend(std::string_view line) override;
    [[nodiscard]] std::string textClose() override;
    host::ReportEngine& report() override;
    host::Printer& printer() override { return printer_; }
    host::FileState probeFile(std::string_view name) override;
    [[nodiscard]] std::string copyFile(std::string_view from, std::string_view to) override;

    void O_GETDEV() override;

    // What the command reports after the run.
    using Kind = OutputKind;
    using WrittenFile = console::WrittenFile;
    const std::vector<WrittenFile>& writtenFiles() const { return written_; }
    const std::vector<std::string>& failures() const { return failures_; }
    const std::string& clipboard() const { return clipboard_; }
    bool dialogCancelled() const { return dialogCancelled_; }
    // The report reached the preview; previewSeen: and somebody saw it, on
    // the terminal or in the desktop's viewer (not so without a terminal or
    // with every question answered by its default).
    bool previewShown() const { return previewShown_; }
    bool previewSeen() const { return previewSeen_; }
    bool printAsked() const { return printAsked_; }
    // The report went to the printer or into its file.
    bool printed() const { return printed_; }

    // The device dialog asks again for an output name this refuses.
    using OutputNameCheck = console::OutputNameCheck;
    void setOutputNameCheck(OutputNameCheck check) { outputNameCheck_ = std::move(check); }

    // ---- for the report engine ------------------------------------------
    // The engine report() gives (the command's); without one, a report that
    // keeps nothing.
    void setReportEngine(host::ReportEngine* engine) { engine_ = engine; }
    // Shows the pages; true when the user asks to print them. scratch: a
    // folder for the preview's own files.
    bool showPreview(const PreviewPages& pages, const std::string& scratch);
    void recordWritten(Kind kind, std::string name);
    void recordFailure(std::string message);
    void recordPrinted() { printed_ = true; }
    // A log line in the trace file (UTF-8 text).
    void logLine(const std::string& text);
    // Where a PDF for the printer is kept: SYF:TMPFILE followed by ".pdf"
    // (itself when it ends in ".pdf").
    std::string keptPdfName() const;

    // ---- files published once the run is saved (StagedFiles) -------------
    [[nodiscard]] std::string stageFile(Kind kind, const std::string& name, std::string& temporary,
                                        bool printedWhenPublished = false) {
        return staged_.stage(kind, name, temporary, printedWhenPublished);
    }
    void dropStaged(const std::string& temporary) { staged_.drop(temporary); }
    void stagePrintJob(const std::string& temporary, StagedFiles::PrintJob send) {
        staged_.setPrintJob(temporary, std::move(send));
    }
    // After the commit: the staged files under their names, then the print
    // jobs. Returns the log lines that say what went wrong or was removed
    // (UTF-8).
    std::vector<std::string> publishFiles();
    // The run was not saved: the staged files are removed, nothing is
    // printed. Returns the final names they would have had.
    std::vector<std::string> withdrawFiles();
    std::string namedAsFinal(std::string error, const std::string& temporary) const {
        return staged_.namedAsFinal(std::move(error), temporary);
    }

    // ---- stop requests (StopSignals) --------------------------------------
    void haltIfInterrupted() { stops_.haltIfRequested(); }
    void commitStarting() { stops_.commitStarting(); }
    int lateStop() const { return stops_.lateStop(); }

private:
    bool askPreview(const PreviewPages& pages, const std::string& scratch);
    std::vector<std::string> syncStaged();

    host::DataLibrary& data_;
    ConsoleSettings settings_;
    StopSignals stops_;
    TerminalPrompt prompt_{settings_, stops_};
    ProgressWindow progress_;
    host::ReportEngine* engine_ = nullptr;
    OutputNameCheck outputNameCheck_;
    host::Printer printer_;
    std::string clipboard_;
    bool dialogCancelled_ = false;
    bool previewShown_ = false;
    bool previewSeen_ = false;
    bool printAsked_ = false;
    bool printed_ = false;

    StagedFiles staged_;
    std::vector<std::string> unsynced_;  // page copies staged, not yet waited for on the disk
    std::vector<WrittenFile> written_;
    std::vector<std::string> failures_;
    // Declared after the files it stages: a file still open when the run
    // ends abnormally is dropped first.
    TextOutput text_{staged_, failures_};
};

}  // namespace kolt3::console
