#pragma once
// The archive work behind the `zip` wrapper, over libzip. Paths are Windows paths resolved
// through the host; errors of the archive itself are host::Error.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {
class FileSystem;
}

namespace velmora::zip_archive {

struct PackOptions {
  std::vector<std::string> include;  // absolute paths or patterns ("C:\D\*.DBF"), or folders
  std::vector<std::string> exclude;  // patterns; with a backslash they match the whole path
  bool recurse = true;
  bool folder_entries = false;
  bool empty_folder_entries = false;
  bool hidden = false;     // pack names that begin with "."
  bool read_only = false;  // pack files without write permission
  int level = 2;           // 0 stored, 1 fastest, 2 normal, 3 best
  int structure = 1;       // 0 names, 1 below the included folder, 2 full path without drive
  std::string password;    // AES-256 entries when not empty
  std::string comment;
};

// Writes the archive anew (the old one stays until the new one is complete); the number of
// files it holds.
int pack(const host::FileSystem& files, const std::string& archive, const PackOptions& options);

// What one extraction may write. The ratio is that of the bytes written to the archive's own
// size; it is looked at only past `ratio_floor`, where no small archive of tables reaches.
struct ExtractionLimits {
  std::uint64_t max_bytes = std::uint64_t{4} << 30;
  std::uint64_t max_ratio = 1000;  // deflate reaches about 1030 on the most repetitive data
  std::uint64_t ratio_floor = std::uint64_t{64} << 20;
};

struct UnpackOptions {
  std::string destination;         // absolute folder, made when missing
  bool restore_structure = false;  // false: every file straight into the destination
  std::string include = "*.*";     // which entries, by name
  int overwrite = 11;              // 10 ask, 11 always, 12 never
  std::string password;
  // Asked for an existing file when `overwrite` is 10; true replaces it.
  std::function<bool(const std::string& path)> confirm_overwrite;
  ExtractionLimits limits;
};

// The number of files written. Entries whose names climb out of the destination (".."
// components, absolute paths, drive letters) are skipped, never written. An archive whose
// entries would pass the limits or the destination's free space is refused (host::Error)
// before anything is written, and so is one whose entries turn out larger than they declare;
// files are placed only once every entry has been read whole, so a refusal or a damaged
// entry leaves the destination as it was.
int unpack(const host::FileSystem& files, const std::string& archive, const UnpackOptions& options);

// Whether an entry name stays below the folder it is extracted into.
bool entry_name_is_safe(const std::string& name);

}  // namespace velmora::zip_archive
