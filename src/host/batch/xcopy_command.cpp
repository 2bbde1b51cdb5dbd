// XCOPY <source> <destination> /E /I /Y: a folder's files and sub-folders (empty ones too)
// copied into a folder, existing files overwritten.
#include <fmt/format.h>

#include "host/batch/command_table.h"
#include "host/error.h"
#include "host/host.h"
#include "host/wildcard.h"
#include "host/win_path.h"

namespace host::batch {
namespace {

// xcopy's exit statuses.
constexpr int kNoFiles = 1;
constexpr int kInitError = 4;
constexpr int kWriteError = 5;

int copy_tree(Context& ctx, const std::string& from, const std::string& pattern,
              const std::string& to, bool top) {
  auto& files = ctx.host().files();
  int copied = 0;
  if (!top || !files.folder_exists(to)) files.make_folders(to);
  for (const auto& entry : files.list(from, "*.*")) {
    auto source = winpath::join(from, entry.name);
    auto target = winpath::join(to, entry.name);
    if (entry.is_folder) {
      copied += copy_tree(ctx, source, pattern, target, false);
    } else if (wildcard_match(pattern, entry.name)) {
      files.copy_file(source, target, true);
      ctx.out(source + "\r\n");
      ++copied;
    }
  }
  return copied;
}

int xcopy(const Invocation& call, Context& ctx) {
  std::vector<std::string> paths;
  bool subfolders = false;
  for (const auto& word : call.words) {
    if (!word.leading_quote && !word.text.empty() && word.text.front() == '/') {
      auto option = winpath::upper(word.text);
      if (option == "/E") {
        subfolders = true;
      } else if (option != "/I" && option != "/Y") {
        ctx.err("Invalid switch - " + word.text + "\r\n");
        return kInitError;
      }
    } else {
      paths.push_back(word.text);
    }
  }
  if (paths.size() != 2 || !subfolders) {
    ctx.err("Invalid number of parameters\r\n");
    return kInitError;
  }
  auto& files = ctx.host().files();
  std::string folder;
  std::string pattern = "*.*";
  std::string destination;
  try {
    auto source = files.absolute(paths[0]);
    if (files.folder_exists(source)) {
      folder = source;
    } else {
      folder = winpath::parent(source);
      pattern = winpath::file_name(source);
    }
    destination = files.absolute(paths[1]);
    if (!files.folder_exists(folder)) {
      ctx.err("File not found - " + pattern + "\r\n0 File(s) copied\r\n");
      return kInitError;
    }
    auto from = winpath::upper(winpath::add_backslash(folder));
    if (winpath::upper(winpath::add_backslash(destination)).starts_with(from)) {
      ctx.err("Cannot perform a cyclic copy\r\n0 File(s) copied\r\n");
      return kInitError;
    }
  } catch (const Error& e) {
    ctx.err(std::string(e.what()) + "\r\n");
    return kInitError;
  }
  try {
    int copied = copy_tree(ctx, folder, pattern, destination, true);
    ctx.out(fmt::format("{} File(s) copied\r\n", copied));
    return copied == 0 ? kNoFiles : 0;
  } catch (const Error& e) {
    ctx.err(std::string(e.what()) + "\r\n");
    return kWriteError;
  }
}

}  // namespace

void add_xcopy_command(CommandTable& table) {
  table.add("xcopy", xcopy);
}

}  // namespace host::batch
