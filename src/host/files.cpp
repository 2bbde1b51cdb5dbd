/*
 * Turns Windows path texts into native ones and runs file operations on the result. A path goes
 * through absolute(), which resolves it against current_, then through native(), which picks the
 * folder of its drive or share and walks the components by their on-disk spelling. The walk is
 * repeated on each call, so no spelling is cached. Operations that refuse throw host::Error, often
 * through fail(), while the existence tests answer false for a path that cannot be resolved.
 */
#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "host/error.h"
#include "host/wildcard.h"
#include "host/win_path.h"

namespace fs = std::filesystem;

namespace host {
namespace {

// The Error carries the native error number in ec, or 0 when the caller passes none.
[[noreturn]] void fail(const std::string& what, std::string_view path,
                       const std::error_code& ec = {}) {
  std::string message = what + ": " + std::string(path);
  if (ec) message += " (" + ec.message() + ")";
  throw Error(message, ec.value());
}

// The on-disk spelling of `name` inside `folder`, matched case-insensitively; empty when none.
std::string find_entry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  // An exact match wins before any scan, so with both a.txt and A.TXT on disk each can still be
  // reached. symlink_status does not follow links, so a dangling link counts as present.
  if (fs::symlink_status(folder / name, ec).type() != fs::file_type::not_found && !ec) return name;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    if (winpath::iequals(candidate, name)) return candidate;
  }
  return {};
}

}  // namespace

FileSystem::FileSystem(std::map<char, std::string> drives, std::string current_folder)
    : drives_(std::move(drives)), current_(winpath::add_backslash(current_folder)) {}

void FileSystem::set_current_folder(std::string_view path) {
  current_ = winpath::add_backslash(absolute(path));
}

std::string FileSystem::absolute(std::string_view path) const {
  return winpath::normalize(path, current_);
}

std::string FileSystem::native_root(const std::string& root) const {
  if (winpath::is_unc(root)) {
    if (share_lookup_) {
      if (auto folder = share_lookup_(winpath::strip_backslash(root))) return *folder;
    }
    throw Error("The network path was not found: " + root, 53);
  }
  char letter = *winpath::drive_letter(root);
  if (auto it = drives_.find(letter); it != drives_.end()) return it->second;
  if (drive_lookup_) {
    if (auto folder = drive_lookup_(letter)) return *folder;
  }
  throw Error("The drive cannot be found: " + root, 15);
}

std::string FileSystem::native(std::string_view path) const {
  std::string abs = absolute(path);
  fs::path out = native_root(winpath::root(abs));
  // Below the first component that is not on disk nothing can exist, so the rest is appended
  // unsearched. With just a folder data under the root, C:\Data\New\x.txt becomes data/New/x.txt
  // below it.
  bool resolving = true;
  for (const auto& part : winpath::components(abs)) {
    if (resolving) {
      std::string found = find_entry(out, part);
      if (found.empty()) {
        resolving = false;
        out /= part;
      } else {
        out /= found;
      }
    } else {
      out /= part;
    }
  }
  std::string result = out.string();
  if (winpath::is_separator(abs.back()) && result.back() != '/') result += '/';
  return result;
}

std::optional<std::string> FileSystem::windows_path(std::string_view native_path) const {
  // Both sides are made canonical so that links and dot parts do not defeat the comparison. Drives
  // are tried in letter order and the first that contains the target wins: with D on /srv/d,
  // /srv/d/in/a.txt gives D:\in\a.txt.
  fs::path target = fs::weakly_canonical(fs::path(native_path));
  for (const auto& [letter, folder] : drives_) {
    fs::path root = fs::weakly_canonical(fs::path(folder));
    auto rel = target.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") continue;
    std::string out = std::string(1, letter) + ":\\";
    if (rel != ".") {
      std::string tail = rel.string();
      std::replace(tail.begin(), tail.end(), '/', '\\');
      out += tail;
    }
    return out;
  }
  return std::nullopt;
}

bool FileSystem::exists(std::string_view path) const {
  try {
    std::error_code ec;
    return fs::exists(native(path), ec);
  } catch (const Error&) {
    // native() throws for an unknown drive or an unreachable share; to this question that simply
    // means no.
    return false;
  }
}

bool FileSystem::file_exists(std::string_view path) const {
  try {
    std::error_code ec;
    return fs::is_regular_file(native(path), ec);
  } catch (const Error&) {
    return false;
  }
}

bool FileSystem::folder_exists(std::string_view path) const {
  try {
    std::error_code ec;
    return fs::is_directory(native(path), ec);
  } catch (const Error&) {
    return false;
  }
}

std::uintmax_t FileSystem::file_size(std::string_view path) const {
  std::error_code ec;
  auto size = fs::file_size(native(path), ec);
  if (ec) fail("File not found", path, ec);
  return size;
}

std::time_t FileSystem::modified(std::string_view path) const {
  struct stat st {};
  if (::stat(native(path).c_str(), &st) != 0) fail("File not found", path);
  return st.st_mtime;
}

bool FileSystem::read_only(std::string_view path) const {
  struct stat st {};
  // Judged by the mode bits alone, so a 0444 file counts as read-only even for root, whom the
  // kernel would let write. Folders and missing files give false.
  return ::stat(native(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

void FileSystem::copy_file(std::string_view from, std::string_view to, bool overwrite) const {
  std::string source = native(from);
  std::string target = native(to);
  std::error_code ec;
  // A folder as target receives the file under the source's on-disk name: a.txt copied to out
  // lands in out/a.txt.
  if (fs::is_directory(target, ec))
    target = (fs::path(target) / fs::path(source).filename()).string();
  if (!fs::is_regular_file(source, ec)) fail("File not found", from);
  if (!overwrite && fs::exists(target, ec)) fail("File already exists", to);
  if (overwrite && read_only(to)) throw Error("Access is denied: " + std::string(to), 5);
  fs::copy_file(source, target,
                overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none, ec);
  if (ec) fail("Cannot copy file to", to, ec);
}

void FileSystem::move(std::string_view from, std::string_view to) const {
  std::string source = native(from);
  std::string target = native(to);
  std::error_code ec;
  if (!fs::exists(source, ec)) fail("File not found", from);
  // A rename would silently replace an existing file, so the target is checked first.
  if (fs::exists(target, ec)) fail("File already exists", to);
  fs::rename(source, target, ec);
  if (ec == std::errc::cross_device_link) {
    ec.clear();
    // The source is removed only after a complete copy, so a failed copy leaves it whole.
    fs::copy(source, target, fs::copy_options::recursive, ec);
    if (!ec) fs::remove_all(source, ec);
  }
  if (ec) fail("Cannot move to", to, ec);
}

void FileSystem::remove_file(std::string_view path) const {
  std::string target = native(path);
  std::error_code ec;
  if (!fs::is_regular_file(target, ec)) fail("File not found", path);
  // POSIX decides a deletion by the rights on the folder, whatever the file's own mode, so the
  // read-only rule has to be enforced here.
  if (read_only(path)) throw Error("Access is denied: " + std::string(path), 5);
  if (!fs::remove(target, ec) || ec) fail("Cannot delete file", path, ec);
}

void FileSystem::make_folder(std::string_view path) const {
  std::string target = native(path);
  std::error_code ec;
  if (fs::exists(target, ec)) fail("File already exists", path);
  if (!fs::create_directory(target, ec) || ec) fail("Cannot create folder", path, ec);
}

void FileSystem::make_folders(std::string_view path) const {
  std::string target = native(path);
  std::error_code ec;
  fs::create_directories(target, ec);
  // create_directories answers false when nothing had to be made, so its result is ignored and the
  // folder itself is checked: one that already exists is a success.
  if (ec || !fs::is_directory(target, ec)) fail("Cannot create folder", path, ec);
}

void FileSystem::remove_folder(std::string_view path, bool recursive) const {
  std::string target = native(path);
  std::error_code ec;
  if (!fs::is_directory(target, ec)) fail("Folder not found", path);
  if (recursive) {
    fs::remove_all(target, ec);
  } else {
    fs::remove(target, ec);
  }
  if (ec) fail("Cannot remove folder", path, ec);
}

void FileSystem::copy_folder(std::string_view from, std::string_view to) const {
  std::string source = native(from);
  std::string target = native(to);
  std::error_code ec;
  if (!fs::is_directory(source, ec)) fail("Folder not found", from);
  // fs::copy does not create missing parents, so the whole target path is made first. The contents
  // then merge into it: A\x.txt copied to B becomes B\x.txt, not B\A\x.txt.
  fs::create_directories(target, ec);
  if (!ec)
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             ec);
  if (ec) fail("Cannot copy folder to", to, ec);
}

std::vector<DirEntry> FileSystem::list(std::string_view folder, std::string_view pattern) const {
  std::string target = native(folder);
  std::vector<DirEntry> out;
  std::error_code ec;
  for (fs::directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!wildcard_match(pattern, name)) continue;
    DirEntry entry;
    entry.name = name;
    struct stat st {};
    // A link whose target is gone stays in the list, as a file with size and time 0.
    if (::stat(it->path().c_str(), &st) == 0) {
      entry.is_folder = S_ISDIR(st.st_mode);
      entry.size = entry.is_folder ? 0 : static_cast<std::uintmax_t>(st.st_size);
      entry.modified = st.st_mtime;
    }
    out.push_back(std::move(entry));
  }
  if (ec) fail("Folder not found", folder, ec);
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
    // Compared in upper case, so a.txt comes before B.TXT, which plain byte order would reverse.
    return winpath::upper(a.name) < winpath::upper(b.name);
  });
  return out;
}

std::uintmax_t FileSystem::free_space(std::string_view path) const {
  std::error_code ec;
  fs::path target = native(path);
  // The path may not exist yet, but fs::space needs one that does, so the nearest existing parent
  // is asked. The last test ends the climb at /, which is its own parent.
  while (!fs::exists(target, ec) && target.has_parent_path() && target != target.parent_path())
    target = target.parent_path();
  auto info = fs::space(target, ec);
  if (ec) fail("Cannot read the free space of", path, ec);
  return info.available;
}

std::uintmax_t FileSystem::folder_size(std::string_view path) const {
  std::string target = native(path);
  std::error_code ec;
  if (!fs::is_directory(target, ec)) fail("Folder not found", path);
  std::uintmax_t total = 0;
  for (fs::recursive_directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code size_ec;
    if (it->is_regular_file(size_ec)) total += it->file_size(size_ec);
  }
  return total;
}

std::string FileSystem::read_file(std::string_view path) const {
  std::ifstream in(native(path), std::ios::binary);
  if (!in) fail("File not found", path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string FileSystem::read_file_from(std::string_view path, std::uintmax_t offset) const {
  const int fd = ::open(native(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("File not found", path);
  std::string out;
  char buffer[64 * 1024];
  // The position is kept in at, so a short read continues where it stopped. At or past the end
  // pread returns 0: a reader that has seen 100 bytes passes 100 and gets just what was added.
  for (auto at = static_cast<off_t>(offset);;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  ::close(fd);
  return out;
}

void FileSystem::write_file(std::string_view path, std::string_view bytes) const {
  std::ofstream out(native(path), std::ios::binary | std::ios::trunc);
  if (!out) fail("Cannot write file", path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings out errors on buffered bytes, which the destructor would swallow.
  if (!out.flush()) fail("Cannot write file", path);
}

void FileSystem::write_file_atomic(std::string_view path, std::string_view bytes) const {
  std::string target = native(path);
  // The temporary file sits beside the target because rename() cannot cross file systems, and the
  // process id keeps two processes apart: data.txt gives data.txt.new42 in process 42. The target
  // takes over this file's mode, not the old one's.
  std::string temp = target + ".new" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("Cannot write file", path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      fail("Cannot write file", path);
    }
    done += static_cast<std::size_t>(n);
  }
  // The bytes must reach the disk before the rename, or a power loss could leave the target's name
  // on an empty or partial file.
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    fail("Cannot write file", path);
  }
}

void FileSystem::make_private(std::string_view path) const {
  if (::chmod(native(path).c_str(), 0600) != 0) fail("Cannot restrict file", path);
}

RemoveOnExit::~RemoveOnExit() {
  try {
    // path_ is resolved only now, so a relative path follows the current folder of this moment.
    // remove_file throws for a read-only file, which then stays; the catch keeps the exception
    // from leaving the destructor and ending the program.
    if (files_.file_exists(path_)) files_.remove_file(path_);
  } catch (...) {
  }
}

}  // namespace host
