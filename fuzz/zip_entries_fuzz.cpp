// Any bytes as an archive: every entry is judged by name and read whole; nothing may crash.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "clases/zip_archive.h"

namespace {

// A name judged safe never leaves the destination, whatever separators it mixes.
void check_name(const std::string& name) {
  if (!velmora::zip_archive::entry_name_is_safe(name)) return;
  if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
    __builtin_trap();
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) __builtin_trap();
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_name(std::string(reinterpret_cast<const char*>(data), size));
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  if (!source) return 0;
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive) {
    zip_source_free(source);
    zip_error_fini(&error);
    return 0;
  }
  std::vector<char> buffer(4096);
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0) && i < 64; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (!name || !velmora::zip_archive::entry_name_is_safe(name)) continue;
    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!entry) continue;
    std::size_t total = 0;
    for (zip_int64_t n;
         (n = zip_fread(entry, buffer.data(), buffer.size())) > 0 && total < (1u << 22);)
      total += static_cast<std::size_t>(n);
    zip_fclose(entry);
  }
  zip_discard(archive);
  zip_error_fini(&error);
  return 0;
}
