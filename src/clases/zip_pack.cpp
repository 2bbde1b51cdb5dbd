#include <sys/stat.h>
#include <zip.h>

#include <memory>

#include "clases/zip_archive.h"
#include "host/error.h"
#include "host/files.h"
#include "host/wildcard.h"
#include "host/win_path.h"

namespace velmora::zip_archive {
namespace {

namespace wp = host::winpath;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

[[noreturn]] void fail(zip_t* archive, const std::string& what) {
  throw host::Error(what + ": " + zip_strerror(archive));
}

bool has_wildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

class Packer {
 public:
  Packer(const host::FileSystem& files, zip_t* archive, const PackOptions& options)
      : files_(files), archive_(archive), options_(options) {}

  // One inclusion entry: a folder, a file or a pattern in a folder.
  void include(const std::string& entry) {
    bool folder = !has_wildcard(entry) && files_.folder_exists(entry);
    std::string base = folder ? wp::add_backslash(entry) : wp::parent(entry);
    if (!files_.folder_exists(base)) return;
    // Stored paths take the names as they are on disk, not as the list spells them.
    base = wp::add_backslash(files_.windows_path(files_.native(base)).value_or(base));
    walk(base, "", folder ? std::string("*.*") : wp::file_name(entry));
  }

  int packed() const { return packed_; }

 private:
  bool excluded(const std::string& full_path, const std::string& name) const {
    for (const auto& pattern : options_.exclude) {
      bool whole = pattern.find('\\') != std::string::npos;
      if (host::wildcard_match(pattern, whole ? full_path : name)) return true;
    }
    return false;
  }

  bool wanted(const std::string& native_path, const std::string& name) const {
    if (!options_.hidden && !name.empty() && name.front() == '.') return false;
    if (!options_.read_only) {
      struct stat info {};
      if (::stat(native_path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0) return false;
    }
    return true;
  }

  std::string entry_name(const std::string& full_path, const std::string& relative,
                         const std::string& name) const {
    std::string out;
    if (options_.structure == 0) {
      out = name;
    } else if (options_.structure == 1) {
      out = relative + name;
    } else {
      out = full_path.substr(wp::root(full_path).size());
    }
    for (auto& c : out)
      if (c == '\\') c = '/';
    return out;
  }

  // Returns whether anything was stored for this folder or below it.
  bool walk(const std::string& folder, const std::string& relative, const std::string& pattern) {
    std::string native_folder = files_.native(folder);
    bool stored = false;
    for (const auto& entry : files_.list(folder, "*.*")) {
      std::string full = folder + entry.name;
      std::string native = native_folder + "/" + entry.name;
      if (entry.is_folder) {
        if (!options_.recurse || excluded(full, entry.name)) continue;
        if (!options_.hidden && entry.name.front() == '.') continue;
        std::string sub = full + "\\";
        bool any = walk(sub, relative + entry.name + "\\", pattern);
        bool empty = files_.list(sub, "*.*").empty();
        if ((any && options_.folder_entries) || (empty && options_.empty_folder_entries)) {
          add_folder(entry_name(full, relative, entry.name) + "/");
          any = true;
        }
        stored = stored || any;
        continue;
      }
      if (!host::wildcard_match(pattern, entry.name) || excluded(full, entry.name) ||
          !wanted(native, entry.name))
        continue;
      add_file(native, entry_name(full, relative, entry.name));
      stored = true;
    }
    return stored;
  }

  void add_folder(const std::string& name) {
    if (options_.structure == 0) return;  // names only: folders have no place
    if (zip_dir_add(archive_, name.c_str(), ZIP_FL_ENC_UTF_8) < 0 &&
        zip_error_code_zip(zip_get_error(archive_)) != ZIP_ER_EXISTS)
      fail(archive_, "cannot add the folder " + name);
  }

  void add_file(const std::string& native, const std::string& name) {
    zip_source_t* source = zip_source_file(archive_, native.c_str(), 0, 0);
    if (!source) fail(archive_, "cannot read " + name);
    zip_int64_t index =
        zip_file_add(archive_, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      fail(archive_, "cannot add " + name);
    }
    auto at = static_cast<zip_uint64_t>(index);
    static constexpr zip_uint32_t kDeflateLevel[] = {0, 1, 6, 9};
    zip_int32_t method = options_.level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(archive_, at, method, kDeflateLevel[options_.level]) < 0)
      fail(archive_, "cannot set the compression of " + name);
    if (!options_.password.empty() &&
        zip_file_set_encryption(archive_, at, ZIP_EM_AES_256, options_.password.c_str()) < 0)
      fail(archive_, "cannot encipher " + name);
    ++packed_;
  }

  const host::FileSystem& files_;
  zip_t* archive_;
  const PackOptions& options_;
  int packed_ = 0;
};

}  // namespace

int pack(const host::FileSystem& files, const std::string& archive_path,
         const PackOptions& options) {
  int error = 0;
  std::string native = files.native(archive_path);
  Archive archive(zip_open(native.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!archive) {
    zip_error_t detail;
    zip_error_init_with_code(&detail, error);
    std::string text = zip_error_strerror(&detail);
    zip_error_fini(&detail);
    throw host::Error("cannot create the archive " + archive_path + ": " + text);
  }
  Packer packer(files, archive.get(), options);
  for (const auto& entry : options.include) packer.include(entry);
  // Nothing matched: an archive already at that path stays as it was.
  if (zip_get_num_entries(archive.get(), 0) == 0) return 0;
  if (!options.comment.empty() &&
      zip_set_archive_comment(archive.get(), options.comment.c_str(),
                              static_cast<zip_uint16_t>(options.comment.size())) < 0)
    fail(archive.get(), "cannot store the comment");
  if (zip_close(archive.get()) < 0) fail(archive.get(), "cannot write the archive " + archive_path);
  archive.release();
  return packer.packed();
}

}  // namespace velmora::zip_archive
