#pragma once
// Win32 facts and the environment of the running program, each overridable in the settings
// under [host.facts] so tests can set them.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class Settings;

struct Facts {
  bool administrator = false;  // default: effective uid 0
  bool is_64bit = true;
  bool internet = true;
  int screen_width = 1920;
  int screen_height = 1080;
  std::string user_name;      // USERNAME
  std::string computer_name;  // COMPUTERNAME
  std::string system_root = "C:\\Windows";
  std::string system_folder = "C:\\Windows\\System32";
  std::string temp_folder;                         // TEMP, without trailing backslash
  std::string desktop_folder;                      // special folder "Desktop"
  std::string programs_folder;                     // special folder "Programs" (Start menu)
  std::map<std::string, std::string> environment;  // upper-case names

  static Facts from(const Settings& settings);

  std::optional<std::string> variable(std::string_view name) const;
  // Expands %NAME% as cmd does; unknown names stay as written, "%%" is kept.
  std::string expand(std::string_view text) const;
};

}  // namespace host
