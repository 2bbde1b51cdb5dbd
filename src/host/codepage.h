#pragma once
// Code page 1252 at the file boundary: everything inside the program is UTF-8.
#include <string>
#include <string_view>

namespace host::cp1252 {

// UTF-8 to code page 1252; characters the code page lacks become '?'.
std::string from_utf8(std::string_view utf8);
// Code page 1252 to UTF-8; the five unassigned bytes map to U+FFFD.
std::string to_utf8(std::string_view bytes);

}  // namespace host::cp1252
