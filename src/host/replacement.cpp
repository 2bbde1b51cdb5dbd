#include "host/replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "host/error.h"
#include "host/fault.h"
#include "host/files.h"
#include "host/win_path.h"

namespace fs = std::filesystem;

namespace host {
namespace {

struct Paths {
  std::string shown;    // the Windows folder, with a trailing backslash, for messages
  std::string folder;   // native, with a trailing slash
  std::string journal;  // native
  std::string staged;   // native folder of the new files
  std::string old;      // native folder of the originals while swapping
};

// `base` is absolute. Only its folder is resolved (the names made from it are this piece's
// own, written as given), so that a check for leftovers costs no listing of the folder.
Paths paths_of(const FileSystem& files, std::string_view base) {
  Paths p;
  p.shown = winpath::parent(base);
  p.folder = files.native(p.shown);
  if (p.folder.empty() || p.folder.back() != '/') p.folder += '/';
  const std::string native = p.folder + winpath::file_name(base);
  p.journal = native + ".journal";
  p.staged = native + ".new/";
  p.old = native + ".old/";
  return p;
}

bool exists(const std::string& native) {
  struct stat st {};
  return ::lstat(native.c_str(), &st) == 0;
}

std::string file_name(const std::string& native) {
  return native.substr(native.rfind('/') + 1);
}

void sync_path(const std::string& native, int flags, std::string_view shown) {
  const int fd = ::open(native.c_str(), flags | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced) throw Error("Cannot write file: " + std::string(shown));
}

void sync_folder(const Paths& p) {
  sync_path(p.folder, O_RDONLY | O_DIRECTORY, p.shown);
}

bool try_sync_folder(const Paths& p) {
  try {
    sync_folder(p);
    return true;
  } catch (const Error&) {
    return false;
  }
}

void rename_or_fail(const std::string& from, const std::string& to, std::string_view shown) {
  if (::rename(from.c_str(), to.c_str()) != 0)
    throw Error("Cannot replace file: " + std::string(shown) + " (" + std::strerror(errno) + ")",
                errno);
}

// The original keeps its name until its replacement is renamed over it, so the target never
// goes missing for other readers: false where the file system has no hard links, and the
// original is to be moved aside when swapping.
bool link_original(const std::string& target, const std::string& original, std::string_view shown) {
  if (::link(target.c_str(), original.c_str()) == 0) return true;
  if (errno == EEXIST) return true;  // kept by an earlier prepare of this replacement
  if (errno != EPERM && errno != EXDEV && errno != ENOTSUP && errno != EMLINK)
    throw Error("Cannot replace file: " + std::string(shown) + " (" + std::strerror(errno) + ")",
                errno);
  return false;
}

void remove_tree(const std::string& native) {
  std::error_code ec;
  fs::remove_all(native, ec);
}

struct JournalEntry {
  std::string name;
  bool removal = false;
  bool existed = false;
};

// One line for the state, then one per file: its flags ('-' or 'r' for a removal, '-' or 'e'
// when the target existed) and its name. Only a swap in progress has a journal; earlier
// versions also wrote a "committed" one.
std::string journal_text(const std::vector<JournalEntry>& entries) {
  std::string text = "swapping\n";
  for (const JournalEntry& e : entries) {
    text += e.removal ? 'r' : '-';
    text += e.existed ? 'e' : '-';
    text += ' ' + e.name + '\n';
  }
  return text;
}

void write_journal(const Paths& p, const std::vector<JournalEntry>& entries) {
  const std::string text = journal_text(entries);
  const std::string temp = p.journal + "~";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool written =
      fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) written = ::fsync(fd) == 0 && written;
  if (fd >= 0) ::close(fd);
  if (!written || ::rename(temp.c_str(), p.journal.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw Error("Cannot write file: " + p.shown + file_name(p.journal));
  }
  sync_folder(p);
}

// The journal as written, or nullopt when it is not one of ours.
std::optional<std::pair<bool, std::vector<JournalEntry>>> read_journal(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || (line != "committed" && line != "swapping")) return {};
  const bool committed = line == "committed";
  std::vector<JournalEntry> entries;
  while (std::getline(in, line)) {
    if (line.size() < 4 || line[2] != ' ') return {};
    JournalEntry e{line.substr(3), line[0] == 'r', line[1] == 'e'};
    if (e.name.find('/') != std::string::npos || e.name == "." || e.name == "..") return {};
    entries.push_back(std::move(e));
  }
  return std::pair{committed, std::move(entries)};
}

// Puts every original back over what the swap put in its place.
void undo(const Paths& p, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& e : entries) {
    const std::string target = p.folder + e.name;
    const std::string original = p.old + e.name;
    if (exists(original)) {
      rename_or_fail(original, target, p.shown + e.name);
    } else if (!e.existed && !e.removal && exists(target) && !exists(p.staged + e.name)) {
      ::unlink(target.c_str());
    }
  }
}

// What a replacement leaves beside its targets. After a commit the removal needs no sync:
// without a journal these are only leftovers, which the next recovery clears in any case.
void clear(const Paths& p, bool sync) {
  remove_tree(p.old);
  remove_tree(p.staged);
  ::unlink(p.journal.c_str());
  ::unlink((p.journal + "~").c_str());
  if (sync) try_sync_folder(p);
}

}  // namespace

FileReplacement::FileReplacement(const FileSystem& files, std::string base)
    : files_(files), base_(files.absolute(base)) {
  recover(files_, base_);
}

FileReplacement::~FileReplacement() {
  if (committed_) {
    finish();
    return;
  }
  try {
    const Paths p = paths_of(files_, base_);
    // The journal goes first: without it what is left is cleared, never undone.
    if (journaled_) ::unlink(p.journal.c_str());
    if (kept_) remove_tree(p.old);
    remove_tree(p.staged);
  } catch (...) {
  }
}

std::string FileReplacement::stage(std::string_view target) {
  const Paths p = paths_of(files_, base_);
  const std::string native = files_.native(target);
  if (native.substr(0, native.rfind('/') + 1) != p.folder)
    throw Error("A replaced file must lie in the folder of its replacement: " +
                std::string(target));
  const std::string name = file_name(native);
  if (name.find('\n') != std::string::npos)
    throw Error("Invalid file name: " + std::string(target));
  const auto same = [&](const Entry& e) { return e.target == native; };
  if (std::none_of(entries_.begin(), entries_.end(), same)) entries_.push_back({native, false});
  prepared_ = false;
  std::error_code ec;
  fs::create_directory(p.staged, ec);
  if (ec) throw Error("Cannot create folder: " + staging_folder());
  return staging_folder() + name;
}

void FileReplacement::stage_copy(std::string_view source, std::string_view target) {
  files_.copy_file(source, stage(target), true);
}

void FileReplacement::stage_removal(std::string_view target) {
  const std::string native = files_.native(target);
  for (Entry& e : entries_) {
    if (e.target == native) {
      e.removal = true;
      prepared_ = false;
      return;
    }
  }
  stage(target);
  entries_.back().removal = true;
}

std::string FileReplacement::staging_folder() const {
  return base_ + ".new\\";
}

// Syncs, and why each one is needed:
// - every staged file, before the journal: a swap must never put in a file whose bytes are
//   not on the disk yet;
// - the folder of the originals, before the journal: a journal found after a crash is undone,
//   and must find every original by its second name;
// - the journal and its folder, before the first rename: a rename that reaches the disk
//   without the journal could not be undone;
// - the folder after the renames, before the journal goes: the commit point must not reach
//   the disk ahead of the renames it stands for;
// - the folder after the journal's removal, before the originals go (finish()): a journal
//   found again after a crash must still find every original. This one may wait until the
//   caller's moment has passed (see swap_in()).
// None is needed for the staging folder (recovery only undoes, and never looks for a staged
// file that has not been renamed in) or for the clean-up (see clear()).
void FileReplacement::prepare() {
  if (prepared_) return;
  const Paths p = paths_of(files_, base_);
  try {
    std::vector<Swap> swaps;
    for (const Entry& e : entries_) {
      const std::string name = file_name(e.target);
      if (!e.removal) {
        const std::string staged = p.staged + name;
        if (!exists(staged)) throw Error("File not found: " + staging_folder() + name);
        sync_path(staged, O_RDONLY, staging_folder() + name);
      }
      swaps.push_back({name, e.removal, exists(e.target), false});
    }
    if (std::any_of(swaps.begin(), swaps.end(), [](const Swap& s) { return s.existed; })) {
      std::error_code ec;
      fs::create_directory(p.old, ec);
      if (ec) throw Error("Cannot create folder: " + base_ + ".old\\");
      kept_ = true;
      for (Swap& s : swaps) {
        if (s.existed)
          s.linked = link_original(p.folder + s.name, p.old + s.name, p.shown + s.name);
      }
      sync_path(p.old, O_RDONLY | O_DIRECTORY, base_ + ".old\\");
    }
    std::vector<JournalEntry> journal;
    for (const Swap& s : swaps) journal.push_back({s.name, s.removal, s.existed});
    write_journal(p, journal);
    journaled_ = true;
    swaps_ = std::move(swaps);
  } catch (...) {
    // Nothing was swapped: the targets stay as they are, and what this made goes.
    ::unlink(p.journal.c_str());
    if (kept_) remove_tree(p.old);
    journaled_ = kept_ = false;
    throw;
  }
  prepared_ = true;
  fault_point("replace.journaled");
}

void FileReplacement::commit() {
  swap_in();
  finish();
}

void FileReplacement::swap_in() {
  prepare();
  const Paths p = paths_of(files_, base_);
  std::vector<JournalEntry> journal;
  for (const Swap& s : swaps_) journal.push_back({s.name, s.removal, s.existed});
  try {
    for (const Swap& s : swaps_) {
      const std::string target = p.folder + s.name;
      if (s.existed && files_.read_only(p.shown + s.name))
        throw Error("Access is denied: " + p.shown + s.name, 5);
      if (s.existed && !s.linked) {
        rename_or_fail(target, p.old + s.name, p.shown + s.name);
      } else if (s.existed && s.removal && ::unlink(target.c_str()) != 0) {
        throw Error("Cannot replace file: " + p.shown + s.name + " (" + std::strerror(errno) + ")",
                    errno);
      }
      if (!s.removal) rename_or_fail(p.staged + s.name, target, p.shown + s.name);
      fault_point("replace.swapping");
    }
    sync_folder(p);
    fault_point("replace.swapped");
    if (::unlink(p.journal.c_str()) != 0)
      throw Error("Cannot write file: " + p.shown + file_name(p.journal));
  } catch (...) {
    undo(p, journal);
    // The originals back on the disk before the journal goes; a folder that cannot be synced
    // keeps the journal for the next recovery.
    if (try_sync_folder(p)) clear(p, true);
    throw;
  }
  committed_ = true;
  fault_point("replace.committed");
}

void FileReplacement::finish() noexcept {
  if (!committed_ || finished_) return;
  finished_ = true;
  try {
    const Paths p = paths_of(files_, base_);
    // A crash before the journal's removal is on the disk undoes the swap, with the originals:
    // they stay until it is, and for the next recovery when the disk does not confirm it.
    sync_folder(p);
    clear(p, false);
  } catch (...) {
  }
}

bool FileReplacement::pending(const FileSystem& files, std::string_view base) {
  const Paths p = paths_of(files, files.absolute(base));
  return exists(p.journal) || exists(p.staged) || exists(p.old);
}

void FileReplacement::recover(const FileSystem& files, std::string_view base) {
  const Paths p = paths_of(files, files.absolute(base));
  if (exists(p.journal)) {
    const auto journal = read_journal(p.journal);
    if (!journal)
      throw Error("The replacement journal is damaged: " + p.shown + file_name(p.journal));
    if (!journal->first) undo(p, journal->second);
  }
  if (exists(p.journal) || exists(p.staged) || exists(p.old)) {
    // What the journal stands for (undone, or committed when there is none left) reaches the
    // disk before the journal and the originals go.
    sync_folder(p);
    clear(p, true);
  }
}

}  // namespace host
