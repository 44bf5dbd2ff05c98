#include "host/console/console_runtime.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iostream>

#include "base/dates.h"
#include "base/encoding.h"
#include "base/text.h"

namespace kolt3::console {

namespace {

std::string toTerminal(std::string_view cp1252) { return cp1252ToUtf8(rtrim(cp1252)); }

std::string askLine(std::string_view prompt) {
    std::cerr << prompt << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return {};
    return answer;
}

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

}  // namespace

ConsoleRuntime::ConsoleRuntime(host::DataLibrary& data, std::optional<std::string> destination,
                               bool interactiveTerminal)
    : data_(data), destination_(std::move(destination)), terminal_(interactiveTerminal) {}

ConsoleRuntime::~ConsoleRuntime() {
    // A file still open when the run ends abnormally is not complete.
    discardOpenFile();
}

std::int32_t ConsoleRuntime::today() {
    const std::tm t = localNow();
    return static_cast<std::int32_t>(dayNumber(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday));
}

std::int32_t ConsoleRuntime::clockTime() {
    const std::tm t = localNow();
    return ((t.tm_hour * 60 + t.tm_min) * 60 + t.tm_sec) * 100 + 1;
}

host::Answer ConsoleRuntime::messageBox(std::string_view text, std::string_view caption,
                                        host::Icon, host::Buttons buttons,
                                        host::Answer defaultAnswer) {
    std::cerr << toTerminal(caption) << ": " << toTerminal(text) << '\n';
    if (buttons == host::Buttons::Ok || !terminal_) return defaultAnswer;
    const std::string answer = upper(rtrim(askLine("  [S]i / [N]o: ")));
    if (answer.empty()) return defaultAnswer;
    return answer[0] == 'N' ? host::Answer::No : host::Answer::Ok;
}

void ConsoleRuntime::stopPrompt(std::string_view text) {
    std::cerr << "ATENCION: " << toTerminal(text) << '\n';
    if (!terminal_) return;  // nobody to answer: the run goes on
    const std::string answer = upper(rtrim(askLine("  ¿Terminar el programa? [s/N]: ")));
    if (!answer.empty() && answer[0] == 'S') throw ProgramHalt();
}

void ConsoleRuntime::setClipboard(std::string_view text) {
    clipboard_ = std::string(text);
    std::cerr << "Copiado al portapapeles: " << toTerminal(text) << '\n';
}

void ConsoleRuntime::progressOpen(std::string_view title) {
    progressShown_ = terminal_;
    if (progressShown_) std::cerr << toTerminal(title) << '\n';
}

void ConsoleRuntime::progressText(std::string_view text) {
    if (progressShown_) std::cerr << "\r\033[K" << toTerminal(text) << std::flush;
}

void ConsoleRuntime::progressClose() {
    if (progressShown_) std::cerr << "\r\033[K" << std::flush;
    progressShown_ = false;
}

std::string ConsoleRuntime::fail(std::string message) {
    broken_ = true;
    failures_.push_back(finalName_ + ": " + message);
    return message;
}

std::string ConsoleRuntime::textMakeNew(std::string_view name) {
    discardOpenFile();
    finalName_ = std::string(rtrim(name));
    tempName_ = finalName_ + ".tmp" + std::to_string(::getpid());
    lines_ = 0;
    broken_ = false;
    file_ = std::fopen(tempName_.c_str(), "wb");
    if (file_ == nullptr) return fail(std::strerror(errno));
    return {};
}

std::string ConsoleRuntime::textAppend(std::string_view line) {
    if (file_ == nullptr || broken_) return "el archivo no está abierto";
    std::string record(rtrim(line));
    record += "\r\n";
    if (std::fwrite(record.data(), 1, record.size(), file_) != record.size()) {
        return fail(std::strerror(errno));
    }
    ++lines_;
    return {};
}

std::string ConsoleRuntime::textClose() {
    if (file_ == nullptr) return broken_ ? "el archivo no está abierto" : "";
    const bool flushed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed && !broken_) fail(std::strerror(errno));
    if (broken_) {
        std::remove(tempName_.c_str());
        return "el archivo no se completó";
    }
    if (std::rename(tempName_.c_str(), finalName_.c_str()) != 0) {
        const std::string message = fail(std::strerror(errno));
        std::remove(tempName_.c_str());
        return message;
    }
    written_.push_back({finalName_, lines_});
    return {};
}

void ConsoleRuntime::discardOpenFile() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    std::remove(tempName_.c_str());
}

void ConsoleRuntime::O_GETDEV() {
    host::Globals& g = data_.globals();
    std::optional<std::string> chosen = destination_;
    if (!chosen && terminal_) {
        const std::string answer(
            rtrim(askLine("Destino (Pantalla, Archivo, MetaFile, Disco; vacío para cancelar): ")));
        if (!answer.empty()) chosen = answer;
    }
    if (!chosen) {
        dialogCancelled_ = true;
        g.GLOBALRESPONSE = 0;
        return;
    }
    g.SYF_DESTINO = *chosen;
    g.GLOBALRESPONSE = 1;
}

}  // namespace kolt3::console
