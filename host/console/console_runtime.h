// The runtime of the command-line host: the clock, the device dialog,
// message boxes, stop prompts, the clipboard, the progress line and the
// preview on the terminal (or the answers given as options when there is
// none), the text files and file copies, written under hidden temporary
// names and renamed only once the run is saved, the stop signals, and the
// report engine with its printer.
#pragma once

#include <cstdint>
#include <functional>
#include <array>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/atomic_file.h"
#include "host/data_library.h"
#include "host/runtime.h"
#include "host/system_library.h"

namespace kolt3::console {

// The pages the preview shows, as the report engine renders them.
class PreviewPages {
public:
    virtual ~PreviewPages() = default;
    virtual int count() const = 0;
    // A page as lines of UTF-8 text, columns lined up as on paper.
    virtual std::vector<std::string> lines(int page) const = 0;
    // The pages as a PDF; an error text (UTF-8), empty on success.
    virtual std::string writePdf(const std::string& path) const = 0;
};

// Thrown when the user chooses to end the program at a stop prompt.
// Also thrown when the run is asked to stop (Ctrl-C, SIGTERM, SIGHUP)
// before its commit starts.
class ProgramHalt : public std::runtime_error {
public:
    ProgramHalt() : std::runtime_error("proceso terminado por el usuario") {}
    explicit ProgramHalt(const std::string& why) : std::runtime_error(why) {}
};

// How the runtime meets its user.
struct ConsoleSettings {
    std::optional<std::string> destination;  // the device dialog's answer, given as an option
    bool terminal = false;     // questions can be asked on the terminal
    bool display = false;      // a desktop display where the preview opens the PDF
    std::optional<bool> print;  // the preview's answer when nobody is asked
    bool yes = false;           // every question is answered with its default
};

// Whether standard input and standard error are a terminal, where questions
// can be asked.
bool onTerminal();
// Whether a desktop display is there to open a PDF in (DISPLAY or
// WAYLAND_DISPLAY set, and xdg-open on PATH).
bool desktopDisplay();

// The longest output name (SYF:TMPFILE, folder included), in characters as
// the field stores them; --tmpfile and the device dialog take the same.
inline constexpr std::size_t kOutputNameWidth = decltype(host::Globals::SYF_TMPFILE)::width;

class ConsoleRuntime final : public host::Runtime, public host::SystemLibrary {
public:
    ConsoleRuntime(host::DataLibrary& data, ConsoleSettings settings);
    ~ConsoleRuntime() override;

    std::int32_t today() override;
    std::int32_t clockTime() override;
    host::Answer messageBox(std::string_view text, std::string_view caption, host::Icon icon,
                            host::Buttons buttons, host::Answer defaultAnswer) override;
    void stopPrompt(std::string_view text) override;
    void setClipboard(std::string_view text) override;
    void progressOpen(std::string_view title) override;
    void progressText(std::string_view text) override;
    void progressClose() override;
    std::string textMakeNew(std::string_view name) override;
    std::string textAppend(std::string_view line) override;
    std::string textClose() override;
    host::ReportEngine& report() override;
    host::Printer& printer() override { return printer_; }
    host::FileState probeFile(std::string_view name) override;
    std::string copyFile(std::string_view from, std::string_view to) override;

    void O_GETDEV() override;

    // What the command reports after the run.
    enum class Kind { Listing, Index, PageImage, Pdf, Clipboard };
    struct WrittenFile {
        Kind kind = Kind::Listing;
        std::string name;  // UTF-8
        long lines = 0;    // text files: the lines written
    };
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

    // Why an output name typed in the device dialog cannot be used with the
    // destination chosen (an output would be the database or another
    // output), so the dialog asks again; empty when it can.
    using OutputNameCheck =
        std::function<std::string(const std::string& destination, const std::string& name)>;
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

    // ---- files published once the run is saved -------------------------
    // Every output of the run is written under a hidden temporary name and
    // takes its final name only after the database commit; a print job
    // waits for it too. A run that is not saved leaves the earlier files.
    //
    // The hidden name to write the output name into (UTF-8); empty when
    // none could be made, with error naming the file. printedWhenPublished:
    // the file is the printed report (a PDF asked for as a file).
    std::string stageFile(Kind kind, const std::string& name, std::string& error,
                          bool printedWhenPublished = false);
    // A staged file that could not be completed: removed.
    void dropStaged(const std::string& temporary);
    // A staged PDF sent to the printer by send (which returns an error
    // text, empty on success) once the run is saved; when the job is
    // refused the PDF stays under its name.
    void stagePrintJob(const std::string& temporary, std::function<std::string(const std::string&)> send);
    // After the commit: every staged file under its final name (and the
    // page images of an earlier run on the same base that this run did not
    // write removed), then the print jobs. Returns the log lines that say
    // what went wrong or was removed (UTF-8).
    std::vector<std::string> publishFiles();
    // The run was not saved: the staged files are removed, nothing is
    // printed. Returns the final names they would have had.
    std::vector<std::string> withdrawFiles();
    // An error text that names a staged file by its final name.
    std::string namedAsFinal(std::string error, const std::string& temporary) const;

    // ---- stop requests ---------------------------------------------------
    // Ctrl-C, SIGTERM and SIGHUP stop the run at its next question or
    // employee, or here: ProgramHalt is thrown, so the database writes are
    // rolled back and no temporary file is left. Once the commit starts a
    // request no longer stops the run.
    void haltIfInterrupted();
    void commitStarting() { saving_ = true; }
    // The signal that asked the run to stop after its commit had started;
    // 0 when none did.
    int lateStop() const;

private:
    struct Staged {
        std::string temporary;
        WrittenFile file;
        bool printed = false;  // the file is the printed report
        std::function<std::string(const std::string&)> send;  // a print job
    };
    void discardOpenFile();
    std::string fail(std::string message);
    void removeEarlierPages(const std::vector<std::string>& written, std::vector<std::string>& log);
    std::string ask(const std::string& prompt);
    char askKey(const std::string& prompt);
    void suspendProgress();
    void drawProgress();
    bool askPreview(const PreviewPages& pages, const std::string& scratch);
    bool pagePreview(const PreviewPages& pages);
    bool viewerPreview(const PreviewPages& pages, const std::string& scratch);

    host::DataLibrary& data_;
    ConsoleSettings settings_;
    static constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGHUP, SIGTERM};
    std::array<bool, 3> interruptHandled_{};
    std::array<struct sigaction, 3> previousInterrupt_{};
    bool saving_ = false;
    host::ReportEngine* engine_ = nullptr;
    OutputNameCheck outputNameCheck_;
    host::Printer printer_;
    std::string clipboard_;
    bool dialogCancelled_ = false;
    bool previewShown_ = false;
    bool previewSeen_ = false;
    bool printAsked_ = false;
    bool printed_ = false;

    bool progressShown_ = false;
    bool progressDrawn_ = false;  // the status line is the line the cursor is on
    std::string progressTitle_;
    std::string progressLine_;
    long progressCount_ = 0;

    AtomicFile text_;
    std::string textTemporary_;  // the staged name of the text file open
    PendingFiles pending_;
    std::vector<Staged> staged_;
    std::string finalName_;
    long lines_ = 0;
    bool broken_ = false;
    std::vector<WrittenFile> written_;
    std::vector<std::string> failures_;
};

}  // namespace kolt3::console
