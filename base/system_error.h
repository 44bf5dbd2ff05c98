// The text of an operating-system error number, in Spanish, for the
// messages a payroll user reads (the system's own texts are English).
#pragma once

#include <string>

namespace kolt3 {

// "no existe el archivo o la carpeta" for ENOENT, "el disco está lleno"
// for ENOSPC, ...; an error without a text of its own gives the system's
// text and its number.
std::string systemErrorText(int errorNumber);

}  // namespace kolt3
