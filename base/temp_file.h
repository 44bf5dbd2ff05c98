// Unnamed scratch files of the run: made in the folder TMPDIR names (/tmp
// without it) and unlinked at once, so nothing is left behind however the
// run ends.
#pragma once

#include <string>
#include <string_view>

namespace kolt3 {

// The folder scratch files go to: TMPDIR, or /tmp when it is unset or empty.
[[nodiscard]] std::string tempFolder();

// A descriptor of a new unnamed file in tempFolder(), its name starting
// with prefix (e.g. "kolt3-seleccion"); -1 with errno set when none can be
// made.
[[nodiscard]] int openUnnamedTempFile(std::string_view prefix);

}  // namespace kolt3
