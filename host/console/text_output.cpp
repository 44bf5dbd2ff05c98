#include "host/console/text_output.h"

#include <cerrno>

#include "base/encoding.h"
#include "base/system_error.h"
#include "base/text.h"

namespace kolt3::console {

// The message (UTF-8) is kept for the command; the policy gets it in its
// own character set, for the trace.
std::string TextOutput::fail(const std::string& message) {
    broken_ = true;
    failures_.push_back("no se pudo escribir " + cp1252ToUtf8(finalName_) + ": " + message);
    return utf8ToCp1252(message);
}

std::string TextOutput::makeNew(std::string_view name) {
    discard();
    finalName_ = std::string(rtrim(name));
    lines_ = 0;
    broken_ = false;
    const std::string final = cp1252ToUtf8(finalName_);
    const bool index = final.size() >= 4 && final.compare(final.size() - 4, 4, ".wsy") == 0;
    std::string temporary;
    // A file that cannot be staged is told by the system's error, as one
    // that cannot be opened; a refusal with no system error behind it (no
    // name) by the staging's own words.
    errno = 0;
    const std::string refused =
        staged_.stage(index ? OutputKind::Index : OutputKind::Listing, final, temporary);
    if (!refused.empty()) return fail(errno != 0 ? systemErrorText(errno) : refused);
    temporary_ = temporary;
    if (!file_.open(final, temporary).empty()) {
        discard();
        return fail(systemErrorText(file_.errorNumber()));
    }
    return {};
}

std::string TextOutput::append(std::string_view line) {
    if (!file_.isOpen() || broken_) return utf8ToCp1252("el archivo no está abierto");
    std::string record(rtrim(line));
    record += "\r\n";
    file_.write(record);
    if (file_.failed()) return fail(systemErrorText(file_.errorNumber()));
    ++lines_;
    return {};
}

// The file closed waits, complete, for the commit.
std::string TextOutput::close() {
    if (!file_.isOpen()) return broken_ ? utf8ToCp1252("el archivo no está abierto") : "";
    if (broken_) {
        discard();
        return utf8ToCp1252("el archivo no se completó");
    }
    if (!file_.close().empty()) {
        fail(systemErrorText(file_.errorNumber()));
        discard();
        return utf8ToCp1252("el archivo no se completó");
    }
    file_.release();
    staged_.setLines(temporary_, lines_);
    temporary_.clear();
    return {};
}

void TextOutput::discard() {
    file_.discard();
    if (!temporary_.empty()) staged_.drop(temporary_);
    temporary_.clear();
}

}  // namespace kolt3::console
