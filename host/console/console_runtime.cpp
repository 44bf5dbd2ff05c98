#include "host/console/console_runtime.h"

#include <fcntl.h>
#include <unistd.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <iostream>
#include <iterator>

#include "base/counted.h"
#include "base/dates.h"
#include "base/encoding.h"
#include "base/system_error.h"
#include "base/text.h"
#include "base/write_all.h"
#include "host/console/clipboard.h"
#include "host/console/desktop_viewer.h"
#include "host/console/preview_pager.h"

namespace kolt3::console {

namespace {

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

// A copy of the file from written into the file to, which the run already
// holds for it (staged): in place, so that a page costs no further file
// made and renamed over it. The copy is handed to the disk but not waited
// for: syncStaged() waits for every page at once. Returns an error text
// naming the file that failed, empty on success.
std::string copyInto(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return "no se pudo leer el archivo " + from + ": " + systemErrorText(errno);
    const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return "no se pudo escribir el archivo " + to + ": " + systemErrorText(e);
    }
    auto writeError = [&] {
        return "no se pudo escribir el archivo " + to + ": " + systemErrorText(errno);
    };
    std::string error;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = "no se pudo leer el archivo " + from + ": " + systemErrorText(errno);
        if (n <= 0) break;
        if (!writeAll(out, buffer, static_cast<std::size_t>(n))) {
            error = writeError();
            break;
        }
    }
    if (error.empty()) ::sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(out) != 0 && error.empty()) error = writeError();
    ::close(in);
    return error;
}

// Waits until the file's bytes are on the disk. Returns an error text
// naming the file, empty on success.
std::string syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (fd >= 0) ::close(fd);
    if (error == 0) return {};
    return "no se pudo escribir el archivo " + path + ": " + systemErrorText(error);
}

}  // namespace

ConsoleRuntime::ConsoleRuntime(host::DataLibrary& data, ConsoleSettings settings)
    : data_(data), settings_(std::move(settings)), stops_(settings_.terminal),
      progress_(settings_.terminal) {}

std::int32_t ConsoleRuntime::today() {
    const std::tm t = localNow();
    return static_cast<std::int32_t>(dayNumber(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday));
}

std::int32_t ConsoleRuntime::clockTime() {
    const std::tm t = localNow();
    return ((t.tm_hour * 60 + t.tm_min) * 60 + t.tm_sec) * 100 + 1;
}

// ---- questions -------------------------------------------------------------

host::Answer ConsoleRuntime::messageBox(std::string_view text, std::string_view caption, host::Icon,
                                        host::Buttons buttons, host::Answer defaultAnswer) {
    progress_.suspend();
    return prompt_.messageBox(text, caption, buttons, defaultAnswer);
}

void ConsoleRuntime::stopPrompt(std::string_view text) {
    progress_.suspend();
    prompt_.stopPrompt(text);
}

void ConsoleRuntime::O_GETDEV() {
    if (askDevice(data_.globals(), settings_, prompt_, outputNameCheck_)) dialogCancelled_ = true;
}

void ConsoleRuntime::setClipboard(std::string_view text) {
    clipboard_ = std::string(text);
    progress_.suspend();
    const std::string file = toTerminal(data_.globals().SYF_PATHBASE.str()) + "KOLT3" +
                             std::string(rtrim(data_.globals().GLO_USUARIO)) + ".portapapeles.txt";
    const std::string written = copyToClipboard(text, file);
    if (!written.empty()) recordWritten(Kind::Clipboard, written);
}

// ---- progress window -------------------------------------------------------

void ConsoleRuntime::progressOpen(std::string_view title) { progress_.open(title); }

void ConsoleRuntime::progressText(std::string_view text) {
    haltIfInterrupted();
    progress_.text(text);
}

void ConsoleRuntime::progressClose() { progress_.close(); }

// ---- text files ------------------------------------------------------------

std::string ConsoleRuntime::textMakeNew(std::string_view name) { return text_.makeNew(name); }

std::string ConsoleRuntime::textAppend(std::string_view line) { return text_.append(line); }

std::string ConsoleRuntime::textClose() { return text_.close(); }

// ---- page files ------------------------------------------------------------

host::FileState ConsoleRuntime::probeFile(std::string_view name) {
    const std::string path = cp1252ToUtf8(rtrim(name));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return host::FileState::Unreadable;
    host::FileState state = host::FileState::Unreadable;
    struct stat st {};
    // Exclusive: a page another process still holds is left out.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        state = st.st_size == 0 ? host::FileState::Empty : host::FileState::Readable;
    }
    ::close(fd);
    return state;
}

std::string ConsoleRuntime::copyFile(std::string_view from, std::string_view to) {
    const std::string target = cp1252ToUtf8(rtrim(to));
    std::string temporary;
    std::string error = stageFile(Kind::PageImage, target, temporary);
    if (error.empty()) {
        error = copyInto(cp1252ToUtf8(rtrim(from)), temporary);
        if (!error.empty()) {
            error = namedAsFinal(error, temporary);
            dropStaged(temporary);
        } else {
            unsynced_.push_back(temporary);
        }
    }
    if (!error.empty()) {
        recordFailure(error);
        return utf8ToCp1252(error);
    }
    return {};
}

// ---- files published once the run is saved ----------------------------------

// The page copies were handed to the disk one by one and are waited for
// here, together: one wait a page, each after its bytes were already on
// their way, costs a fraction of a flush after each copy. A page that does
// not reach the disk is not published.
std::vector<std::string> ConsoleRuntime::syncStaged() {
    std::vector<std::string> log;
    for (const std::string& temporary : unsynced_) {
        std::string error = syncFile(temporary);
        if (error.empty()) continue;
        error = namedAsFinal(error, temporary);
        dropStaged(temporary);
        log.push_back(" " + error);
        recordFailure(std::move(error));
    }
    unsynced_.clear();
    return log;
}

std::vector<std::string> ConsoleRuntime::publishFiles() {
    std::vector<std::string> log = syncStaged();
    StagedFiles::Published published =
        staged_.publish(toTerminal(data_.globals().SYF_TMPFILE.str()));
    for (WrittenFile& file : published.written) written_.push_back(std::move(file));
    for (std::string& failure : published.failures) recordFailure(std::move(failure));
    if (published.printed) printed_ = true;
    log.insert(log.end(), std::make_move_iterator(published.log.begin()),
               std::make_move_iterator(published.log.end()));
    return log;
}

std::vector<std::string> ConsoleRuntime::withdrawFiles() {
    std::vector<std::string> names = staged_.finalNames();
    text_.discard();
    staged_.discard();
    unsynced_.clear();
    return names;
}

// ---- report ----------------------------------------------------------------

host::ReportEngine& ConsoleRuntime::report() {
    return engine_ != nullptr ? *engine_ : host::nullReportEngine();
}

void ConsoleRuntime::recordWritten(Kind kind, std::string name) {
    written_.push_back({kind, std::move(name), 0});
}

void ConsoleRuntime::recordFailure(std::string message) { failures_.push_back(std::move(message)); }

void ConsoleRuntime::logLine(const std::string& text) {
    data_.rru() = utf8ToCp1252(text);
    data_.append(host::File::RRU);
}

std::string ConsoleRuntime::keptPdfName() const {
    return pdfFileName(toTerminal(data_.globals().SYF_TMPFILE.str()));
}

bool ConsoleRuntime::showPreview(const PreviewPages& pages, const std::string& scratch) {
    previewShown_ = true;
    printAsked_ = askPreview(pages, scratch);
    return printAsked_;
}

// On the terminal, or in the desktop's viewer when there is a display (the
// terminal again when the viewer cannot show it).
bool ConsoleRuntime::askPreview(const PreviewPages& pages, const std::string& scratch) {
    progress_.suspend();
    if (!settings_.terminal || settings_.yes) {
        const bool print = settings_.print.value_or(false);
        std::cerr << "Vista previa: " << counted(pages.count(), "página", "páginas")
                  << (print ? "; se imprime (--print)\n" : "; no se imprime\n");
        return print;
    }
    previewSeen_ = true;
    if (settings_.display && !scratch.empty()) {
        if (const std::optional<bool> print = viewOnDesktop(pages, scratch, prompt_)) return *print;
    }
    return pageThrough(pages, prompt_);
}

}  // namespace kolt3::console
