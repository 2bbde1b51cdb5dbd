/*
 * Gathers what the modelled Windows machine reports about itself, taking each configurable value
 * from the settings first and otherwise from the running system or a fixed default. Later values
 * are built from earlier ones, and the environment map is filled last from the results. Lookups
 * and %NAME% expansion then read only that map.
 */
#include "host/facts.h"

#include <unistd.h>

#include "host/settings.h"
#include "host/win_path.h"

namespace host {
namespace {

std::string host_name() {
  char name[256] = {};
  // The buffer starts zeroed and its last byte is held back, so the name is terminated even if it
  // was cut.
  if (::gethostname(name, sizeof name - 1) != 0) return "VELMORA-PC";
  return winpath::upper(name);
}

std::string login_name() {
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "Administrador";
}

}  // namespace

Facts Facts::from(const Settings& settings) {
  Facts f;
  f.administrator = settings.boolean("host.facts.administrator").value_or(::geteuid() == 0);
  f.is_64bit = settings.boolean("host.facts.is_64bit").value_or(true);
  f.internet = settings.boolean("host.facts.internet").value_or(true);
  f.screen_width = static_cast<int>(settings.integer("host.facts.screen_width").value_or(1920));
  f.screen_height = static_cast<int>(settings.integer("host.facts.screen_height").value_or(1080));
  f.user_name = settings.text("host.facts.user_name").value_or(login_name());
  f.computer_name = settings.text("host.facts.computer_name").value_or(host_name());
  f.system_root = settings.text("host.facts.system_root").value_or(f.system_root);
  f.system_folder = winpath::join(f.system_root, "System32");
  // Needs the final user name: "ana" gives C:\Users\ana, from which the default temp, desktop and
  // programs folders follow.
  std::string profile = "C:\\Users\\" + f.user_name;
  f.temp_folder = winpath::strip_backslash(
      settings.text("host.facts.temp").value_or(profile + "\\AppData\\Local\\Temp"));
  f.desktop_folder = settings.text("host.facts.desktop").value_or(profile + "\\Desktop");
  f.programs_folder =
      settings.text("host.facts.programs")
          .value_or(profile + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs");

  // The map holds copies, so a field changed afterwards would not show here. Keys are in upper
  // case because variable() converts the requested name before looking it up.
  f.environment = {
      {"USERNAME", f.user_name},
      {"COMPUTERNAME", f.computer_name},
      {"TEMP", f.temp_folder},
      {"TMP", f.temp_folder},
      {"SYSTEMROOT", f.system_root},
      {"WINDIR", f.system_root},
      {"SYSTEMDRIVE", "C:"},
      {"USERPROFILE", profile},
      {"PROGRAMFILES", "C:\\Program Files"},
      {"COMSPEC", winpath::join(f.system_folder, "cmd.exe")},
  };
  return f;
}

std::optional<std::string> Facts::variable(std::string_view name) const {
  if (auto it = environment.find(winpath::upper(name)); it != environment.end()) return it->second;
  return std::nullopt;
}

std::string Facts::expand(std::string_view text) const {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%') {
      out += text[i++];
      continue;
    }
    std::size_t end = text.find('%', i + 1);
    // A percent sign without a partner is copied with the rest of the text.
    if (end == std::string_view::npos) {
      out += text.substr(i);
      break;
    }
    if (end == i + 1) {  // "%%" stays for the batch host to halve
      out += "%%";
      i = end + 1;
      continue;
    }
    if (auto value = variable(text.substr(i + 1, end - i - 1))) {
      out += *value;
      i = end + 1;
    } else {
      // An unknown name stays as written, and its closing percent sign is read again as a possible
      // opening one: in "%NOPE%TEMP%", with NOPE unknown, "%NOPE" is kept and %TEMP% is replaced.
      out += text.substr(i, end - i);
      i = end;
    }
  }
  return out;
}

}  // namespace host
