#pragma once
// Shell shortcuts (.lnk files). The file on disk holds the shortcut's properties as JSON, so the
// desktop shows one file per shortcut and a saved shortcut replaces the earlier one.
#include <optional>
#include <string>
#include <string_view>

namespace host {
class FileSystem;
}

namespace host::state {

struct Shortcut {
  std::string target;
  std::string description;
  std::string working_folder;
  std::string icon;  // "path,index"
  std::string arguments;
};

void save_shortcut(const FileSystem& files, std::string_view lnk_path, const Shortcut& shortcut);
// nullopt when the file is missing or not a shortcut.
std::optional<Shortcut> read_shortcut(const FileSystem& files, std::string_view lnk_path);

}  // namespace host::state
