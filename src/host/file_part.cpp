/*
 * Cuts a slice out of a file opened through its native path: seeking to the end gives the size,
 * and the request is then clipped to it.
 */
#include "host/file_part.h"

#include <algorithm>
#include <fstream>

#include "host/error.h"
#include "host/files.h"

namespace host {

std::string read_part(const FileSystem& files, std::string_view path, std::uintmax_t offset,
                      std::size_t count) {
  std::ifstream in(files.native(path), std::ios::binary);
  if (!in) throw Error("File not found: " + std::string(path), 2);
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::uintmax_t>(in.tellg());
  if (offset >= size) return {};
  in.seekg(static_cast<std::streamoff>(offset));
  // From a 10-byte file, offset 8 and count 5 give min(5, 2), so 2 bytes.
  std::string bytes(static_cast<std::size_t>(std::min<std::uintmax_t>(count, size - offset)), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    throw Error("Cannot read file: " + std::string(path));
  return bytes;
}

}  // namespace host
