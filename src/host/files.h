#pragma once
// The file system as the system sees it: Windows path texts, resolved drive by drive to native
// folders, every component matched case-insensitively as Windows does. Native paths leave this
// class only through native(), for the libraries that open files themselves.
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct DirEntry {
  std::string name;  // as stored on disk
  bool is_folder = false;
  std::uintmax_t size = 0;
  std::time_t modified = 0;
};

class FileSystem {
 public:
  // Answers the native folder of a share root ("\\SRV\velm_data") or of a drive letter that the
  // static map lacks (a mapped network drive); nullopt when unreachable.
  using ShareLookup = std::function<std::optional<std::string>(std::string_view unc_root)>;
  using DriveLookup = std::function<std::optional<std::string>(char letter)>;

  FileSystem(std::map<char, std::string> drives, std::string current_folder);

  void set_share_lookup(ShareLookup lookup) { share_lookup_ = std::move(lookup); }
  void set_drive_lookup(DriveLookup lookup) { drive_lookup_ = std::move(lookup); }

  // The process's current folder (absolute, with a trailing backslash).
  const std::string& current_folder() const { return current_; }
  void set_current_folder(std::string_view path);

  // Absolute, normalized Windows path; throws host::Error on a climb above the root.
  std::string absolute(std::string_view path) const;
  // Native path: existing components take their on-disk spelling, missing ones stay as given.
  // Throws host::Error for an unknown drive, an unreachable share or a climb above the root.
  std::string native(std::string_view path) const;
  // The Windows path of a native path under one of the drives; nullopt outside them.
  std::optional<std::string> windows_path(std::string_view native_path) const;

  bool exists(std::string_view path) const;
  bool file_exists(std::string_view path) const;
  bool folder_exists(std::string_view path) const;
  std::uintmax_t file_size(std::string_view path) const;  // throws when missing
  std::time_t modified(std::string_view path) const;      // throws when missing
  // Windows' read-only attribute (a file nobody may write): such a file is neither overwritten
  // nor deleted.
  bool read_only(std::string_view path) const;

  void copy_file(std::string_view from, std::string_view to, bool overwrite) const;
  // Moves a file or a folder (rename, or copy and delete across devices).
  void move(std::string_view from, std::string_view to) const;
  void remove_file(std::string_view path) const;
  void make_folder(std::string_view path) const;   // one level; the parent must exist
  void make_folders(std::string_view path) const;  // every missing level
  void remove_folder(std::string_view path, bool recursive) const;
  // Copies a folder's files and sub-folders into `to`, overwriting (XCOPY /E /I /Y).
  void copy_folder(std::string_view from, std::string_view to) const;

  // Entries of a folder whose names match a Windows wildcard ("*.DBF"), sorted by name.
  std::vector<DirEntry> list(std::string_view folder, std::string_view pattern = "*.*") const;
  // Free bytes of the drive that holds the path.
  std::uintmax_t free_space(std::string_view path) const;
  // Bytes of every file below a folder.
  std::uintmax_t folder_size(std::string_view path) const;

  std::string read_file(std::string_view path) const;
  // The bytes from `offset` to the end (none when the file is shorter), for a reader that
  // follows a file that grows.
  std::string read_file_from(std::string_view path, std::uintmax_t offset) const;
  void write_file(std::string_view path, std::string_view bytes) const;
  // Writes beside the target and renames over it, so readers see the old or the new file.
  void write_file_atomic(std::string_view path, std::string_view bytes) const;
  // Restricts a file to its owner (files that carry a secret).
  void make_private(std::string_view path) const;

 private:
  std::string native_root(const std::string& root) const;

  std::map<char, std::string> drives_;
  std::string current_;
  ShareLookup share_lookup_;
  DriveLookup drive_lookup_;
};

// Deletes a file when it goes out of scope, whatever way the scope is left (batch files that
// carry a secret, work files). Never throws.
class RemoveOnExit {
 public:
  RemoveOnExit(const FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;
  ~RemoveOnExit();

 private:
  const FileSystem& files_;
  std::string path_;
};

}  // namespace host
