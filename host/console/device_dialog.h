// The device dialog: the report's destination (Pantalla, Archivo,
// MetaFile, Disco) and the output name, then confirm or cancel. Given as
// options, they answer the dialog; without a terminal and without them, the
// dialog is cancelled unless every question takes its default.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "host/console/console_settings.h"
#include "host/console/terminal_prompt.h"
#include "host/data_library.h"

namespace kolt3::console {

// The longest output name (SYF:TMPFILE, folder included), in characters as
// the field stores them; --tmpfile and the device dialog take the same.
inline constexpr std::size_t kOutputNameWidth = decltype(host::Globals::SYF_TMPFILE)::width;

// Why an output name typed in the device dialog cannot be used with the
// destination chosen (an output would be the database or another output),
// so the dialog asks again; empty when it can.
using OutputNameCheck =
    std::function<std::string(const std::string& destination, const std::string& name)>;

// The name of a PDF: the name itself when it ends in ".pdf", otherwise the
// name followed by ".pdf".
std::string pdfFileName(const std::string& name);

// Asks for the device into the globals: SYF:DESTINO and SYF:TMPFILE with
// GLOBALRESPONSE 1, or GLOBALRESPONSE 0 when the dialog is cancelled.
// Returns whether it was cancelled.
bool askDevice(host::Globals& g, const ConsoleSettings& settings, TerminalPrompt& prompt,
               const OutputNameCheck& outputNameCheck);

}  // namespace kolt3::console
