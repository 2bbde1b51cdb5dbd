#pragma once
// A piece of a file, for checks that look at the ends of files too large to read whole (a
// database dump's first and last lines).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

class FileSystem;

// Up to `count` bytes from `offset` (fewer at the end of the file, none past it); host::Error
// when the file cannot be read.
std::string read_part(const FileSystem& files, std::string_view path, std::uintmax_t offset,
                      std::size_t count);

}  // namespace host
