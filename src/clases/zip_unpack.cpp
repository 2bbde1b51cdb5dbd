#include <zip.h>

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
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Streams one entry into a file beside the target that replaces it once whole.
void extract(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat,
             const std::string& native_target) {
  std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
  if (!entry)
    throw host::Error(std::string("cannot read ") + stat.name + ": " + zip_strerror(archive));
  net::PendingFile out(native_target);
  std::vector<char> buffer(1 << 20);
  for (;;) {
    zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
    if (n < 0)
      throw host::Error(std::string("cannot read ") + stat.name + ": " +
                        zip_file_strerror(entry.get()));
    if (n == 0) break;
    out.write(buffer.data(), static_cast<std::size_t>(n));
  }
  if (stat.valid & ZIP_STAT_MTIME) out.set_modified(stat.mtime);
  out.commit(true);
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

  files.make_folders(options.destination);
  std::string destination = wp::add_backslash(options.destination);
  int written = 0;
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
    if (folder) {
      if (options.restore_structure) {
        std::string path = destination;
        for (const auto& p : parts) path += p + "\\";
        files.make_folders(path);
      }
      continue;
    }
    if (!host::wildcard_match(options.include, parts.back())) continue;

    std::string target = destination;
    if (options.restore_structure) {
      for (std::size_t p = 0; p + 1 < parts.size(); ++p) target += parts[p] + "\\";
      files.make_folders(target);
    }
    target += parts.back();
    if (files.exists(target)) {
      if (options.overwrite == 12) continue;
      if (options.overwrite == 10 &&
          !(options.confirm_overwrite && options.confirm_overwrite(target)))
        continue;
    }
    try {
      extract(archive.get(), index, stat, files.native(target));
    } catch (const net::Error& e) {
      throw host::Error(std::string(e.what()) + ": " + target);
    }
    ++written;
  }
  return written;
}

}  // namespace velmora::zip_archive
