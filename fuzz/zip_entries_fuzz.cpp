// Any bytes as an archive, unpacked by the compression wrapper's own unpack into a folder of a
// temporary drive: errors are allowed, crashes are not, and neither is any file or folder
// that appears outside the destination (the archive itself aside). The input's bytes are also
// judged as one entry name: a name judged safe never climbs out, whatever separators it mixes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "clases/zip_archive.h"
#include "host/error.h"
#include "host/files.h"

namespace fs = std::filesystem;

namespace {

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

// A temporary folder holding drive C: ("c/") with the archive and the destination; removed
// when the fuzzer ends.
struct Workspace {
  Workspace() {
    char pattern[] = "/tmp/velmora-fuzz-zip-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    root = pattern;
    fs::create_directories(root / "c" / "dest");
  }
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

// Traps on anything in the workspace that is neither the drive, the archive nor inside the
// destination; then empties the destination for the next input.
void check_and_clear(const Workspace& space) {
  const fs::path drive = space.root / "c";
  const fs::path destination = drive / "dest";
  for (const auto& entry : fs::recursive_directory_iterator(space.root)) {
    const fs::path& path = entry.path();
    if (path == drive || path == drive / "a.zip" || path == destination) continue;
    const auto relative = path.lexically_relative(destination);
    if (relative.empty() || *relative.begin() == "..") __builtin_trap();
    if (entry.is_symlink()) __builtin_trap();
  }
  for (const auto& entry : fs::directory_iterator(destination)) fs::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Workspace space;
  static const host::FileSystem files({{'C', (space.root / "c").string()}}, "C:\\");
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check_name(bytes);

  files.write_file("C:\\a.zip", bytes);
  velmora::zip_archive::UnpackOptions options;
  options.destination = "C:\\dest\\";
  options.restore_structure = size == 0 || (data[size - 1] & 1) == 0;
  options.limits.max_bytes = 8u << 20;  // keeps each run short; the checks are the same
  options.limits.ratio_floor = 1u << 20;
  try {
    velmora::zip_archive::unpack(files, "C:\\a.zip", options);
  } catch (const host::Error&) {
  }
  check_and_clear(space);
  return 0;
}
