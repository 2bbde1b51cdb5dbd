#pragma once
// Text files that the system appends to (logs): each line in code page 1252 with CR LF.
#include <string_view>

namespace host {

class FileSystem;

// Appends `line` and CR LF, creating the file. Never throws: false when it could not write.
bool append_line(const FileSystem& files, std::string_view path, std::string_view line) noexcept;
// Appends `text` as it is (the caller supplies any line ends). Never throws.
bool append_text(const FileSystem& files, std::string_view path, std::string_view text) noexcept;

}  // namespace host
