/*
 * Writes a shortcut's properties to its .lnk file as JSON and reads them back, with unreadable
 * content treated as no shortcut.
 */
#include "host/state/shortcuts.h"

#include <nlohmann/json.hpp>

#include "host/error.h"
#include "host/files.h"

namespace host::state {

void save_shortcut(const FileSystem& files, std::string_view lnk_path, const Shortcut& shortcut) {
  nlohmann::json j = {{"target", shortcut.target},
                      {"description", shortcut.description},
                      {"working_folder", shortcut.working_folder},
                      {"icon", shortcut.icon},
                      {"arguments", shortcut.arguments}};
  files.write_file_atomic(lnk_path, j.dump(2) + "\n");
}

std::optional<Shortcut> read_shortcut(const FileSystem& files, std::string_view lnk_path) {
  try {
    if (!files.file_exists(lnk_path)) return std::nullopt;
    auto j = nlohmann::json::parse(files.read_file(lnk_path));
    // A property absent from the object reads as empty text, while JSON that is not an object, or
    // a property that is not a string, throws and ends in the nullopt below.
    return Shortcut{j.value("target", ""), j.value("description", ""),
                    j.value("working_folder", ""), j.value("icon", ""), j.value("arguments", "")};
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace host::state
