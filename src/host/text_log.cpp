#include "host/text_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "host/codepage.h"
#include "host/files.h"

namespace host {

bool append_text(const FileSystem& files, std::string_view path, std::string_view text) noexcept {
  try {
    std::string bytes = cp1252::from_utf8(text);
    int fd = ::open(files.native(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // One write call with O_APPEND keeps lines whole when two processes log at once.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    return n == static_cast<ssize_t>(bytes.size());
  } catch (...) {
    return false;
  }
}

bool append_line(const FileSystem& files, std::string_view path, std::string_view line) noexcept {
  try {
    std::string text(line);
    text += "\r\n";
    return append_text(files, path, text);
  } catch (...) {
    return false;
  }
}

}  // namespace host
