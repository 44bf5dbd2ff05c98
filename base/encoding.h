// Windows-1252 <-> UTF-8 at the boundaries of the policy's 8-bit texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kolt3 {

// A UTF-8 text in Windows-1252; a character outside the code page (or an
// invalid UTF-8 sequence) becomes "?".
std::string utf8ToCp1252(std::string_view utf8);

// True when every character of the UTF-8 text has a Windows-1252 byte.
bool fitsCp1252(std::string_view utf8);

// A Windows-1252 text in UTF-8 (the five unassigned bytes map to U+FFFD).
std::string cp1252ToUtf8(std::string_view text);
// The same conversion appended to out, without a string of its own.
void appendCp1252AsUtf8(std::string& out, std::string_view cp1252);

// The characters of a UTF-8 text: its bytes that are not continuation bytes.
std::size_t utf8Length(std::string_view utf8);

// The first n characters of a UTF-8 text (all of it when it is shorter),
// never cutting one in two.
std::string_view utf8Prefix(std::string_view utf8, std::size_t n);

}  // namespace kolt3
