#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "clases/zip_archive.h"
#include "host/error.h"
#include "host/files.h"
#include "host/wildcard.h"
#include "host/win_path.h"
#include "net/error.h"
#include "net/local_file.h"

namespace velmora::zip_archive {
namespace {

namespace wp = host::winpath;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::vector<std::string> components(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty() && part != ".") parts.push_back(part);
  return parts;
}

// An entry that will be written, and where.
struct Planned {
  zip_uint64_t index;
  zip_stat_t stat;
  std::string target;  // Windows path
};

std::string bytes_text(std::uint64_t bytes) {
  return std::to_string(bytes) + " bytes";
}

// Throws when `total` bytes out of an archive of `archive_size` bytes pass a limit.
void check_limits(const std::string& archive, std::uint64_t total, std::uint64_t archive_size,
                  const ExtractionLimits& limits) {
  if (total > limits.max_bytes)
    throw host::Error("the archive " + archive + " would write " + bytes_text(total) +
                      ", more than the limit of " + bytes_text(limits.max_bytes));
  if (total > limits.ratio_floor && limits.max_ratio > 0 && total / limits.max_ratio > archive_size)
    throw host::Error("the archive " + archive + " expands " + bytes_text(archive_size) + " into " +
                      bytes_text(total) + ", more than " + std::to_string(limits.max_ratio) +
                      " times its size");
}

// Folders made for an extraction, removed again (when empty) if it fails.
class MadeFolders {
 public:
  explicit MadeFolders(const host::FileSystem& files) : files_(files) {}
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;
  ~MadeFolders() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      try {
        files_.remove_folder(*it, false);
      } catch (const std::exception&) {
        // A folder that something else filled meanwhile stays.
      }
    }
  }
  void ensure(const std::string& folder) {
    std::string path = wp::root(folder);
    for (const auto& part : wp::components(folder)) {
      path += part + "\\";
      if (files_.folder_exists(path)) continue;
      files_.make_folder(path);
      made_.push_back(path);
    }
  }
  void keep() { made_.clear(); }

 private:
  const host::FileSystem& files_;
  std::vector<std::string> made_;
};

// Streams one entry into a file beside its target, to be placed later, counting what it
// writes against what the entry declares and against the whole extraction's limits.
std::unique_ptr<net::PendingFile> stage(zip_t* archive, const Planned& entry,
                                        const std::string& native_target, std::uint64_t& written,
                                        const std::string& archive_name, std::uint64_t archive_size,
                                        const ExtractionLimits& limits) {
  std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, entry.index, 0));
  if (!file)
    throw host::Error(std::string("cannot read ") + entry.stat.name + ": " + zip_strerror(archive));
  auto out = std::make_unique<net::PendingFile>(native_target);
  std::vector<char> buffer(1 << 20);
  std::uint64_t own = 0;
  for (;;) {
    zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
    if (n < 0)
      throw host::Error(std::string("cannot read ") + entry.stat.name + ": " +
                        zip_file_strerror(file.get()));
    if (n == 0) break;
    own += static_cast<std::uint64_t>(n);
    written += static_cast<std::uint64_t>(n);
    if (own > entry.stat.size)
      throw host::Error(std::string("the entry ") + entry.stat.name + " of the archive " +
                        archive_name + " holds more than the " + bytes_text(entry.stat.size) +
                        " it declares");
    check_limits(archive_name, written, archive_size, limits);
    out->write(buffer.data(), static_cast<std::size_t>(n));
  }
  if (entry.stat.valid & ZIP_STAT_MTIME) out->set_modified(entry.stat.mtime);
  out->finish();
  return out;
}

}  // namespace

bool entry_name_is_safe(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  for (const auto& part : components(name))
    if (part == "..") return false;
  return true;
}

int unpack(const host::FileSystem& files, const std::string& archive_path,
           const UnpackOptions& options) {
  int error = 0;
  std::string native = files.native(archive_path);
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(native.c_str(), ZIP_RDONLY, &error));
  if (!archive) throw host::Error("cannot open the archive " + archive_path);
  if (!options.password.empty()) zip_set_default_password(archive.get(), options.password.c_str());

  // What would be written, judged whole before anything is.
  std::string destination = wp::add_backslash(options.destination);
  std::vector<std::string> folders{destination};
  std::vector<Planned> planned;
  std::map<std::string, std::size_t> by_target;  // upper-case target -> its entry in `planned`
  std::uint64_t declared = 0;
  int processed = 0;
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
      continue;
    std::string name = stat.name;
    if (!entry_name_is_safe(name)) continue;
    auto parts = components(name);
    if (parts.empty()) continue;
    bool folder = name.back() == '/' || name.back() == '\\';
    std::string path = destination;
    if (options.restore_structure)
      for (std::size_t p = 0; p + (folder ? 0 : 1) < parts.size(); ++p) path += parts[p] + "\\";
    if (folder) {
      if (options.restore_structure) folders.push_back(path);
      continue;
    }
    if (!host::wildcard_match(options.include, parts.back())) continue;
    if (!(stat.valid & ZIP_STAT_SIZE))
      throw host::Error("the archive " + archive_path + " does not say the size of " + name);
    folders.push_back(path);
    std::string target = path + parts.back();
    // A name that an earlier entry takes too is that file, already there for this run.
    auto earlier = by_target.find(wp::upper(target));
    bool there = earlier != by_target.end() || files.exists(target);
    if (there) {
      if (options.overwrite == 12) continue;
      if (options.overwrite == 10 &&
          !(options.confirm_overwrite && options.confirm_overwrite(target)))
        continue;
    }
    ++processed;
    declared += stat.size;
    if (earlier != by_target.end()) {
      declared -= planned[earlier->second].stat.size;
      planned[earlier->second] = {index, stat, std::move(target)};
    } else {
      by_target.emplace(wp::upper(target), planned.size());
      planned.push_back({index, stat, std::move(target)});
    }
  }
  const std::uint64_t archive_size = files.file_size(archive_path);
  check_limits(archive_path, declared, archive_size, options.limits);
  const std::uint64_t free = files.free_space(destination);
  if (declared > free)
    throw host::Error("the archive " + archive_path + " needs " + bytes_text(declared) + " and " +
                      destination + " has " + bytes_text(free) + " free");

  MadeFolders made(files);
  for (const auto& folder : folders) made.ensure(folder);
  std::vector<std::unique_ptr<net::PendingFile>> staged;
  std::uint64_t written = 0;
  for (const Planned& entry : planned) {
    try {
      staged.push_back(stage(archive.get(), entry, files.native(entry.target), written,
                             archive_path, archive_size, options.limits));
    } catch (const net::Error& e) {
      throw host::Error(std::string(e.what()) + ": " + entry.target);
    }
  }
  for (std::size_t i = 0; i < staged.size(); ++i) {
    try {
      staged[i]->commit(true);
    } catch (const net::Error& e) {
      throw host::Error(std::string(e.what()) + ": " + planned[i].target);
    }
  }
  made.keep();
  return processed;
}

}  // namespace velmora::zip_archive
