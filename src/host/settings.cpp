#include "host/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>

#include <toml++/toml.h>

#include "host/error.h"

namespace host {

struct Settings::Table {
  toml::table root;
};

namespace {

[[noreturn]] void fail(const std::string& file, const std::string& what) {
  throw Error("Settings file " + file + ": " + what);
}

std::string required_text(const toml::table& t, const std::string& file, std::string_view key) {
  auto node = t.at_path(key);
  if (!node) fail(file, "the key '" + std::string(key) + "' is missing");
  auto value = node.value<std::string>();
  if (!value) fail(file, "the key '" + std::string(key) + "' must be a text");
  if (value->empty()) fail(file, "the key '" + std::string(key) + "' is empty");
  return *value;
}

std::string optional_text(const toml::table& t, std::string_view key, std::string fallback) {
  if (auto value = t.at_path(key).value<std::string>()) return *value;
  return fallback;
}

void check_private(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) fail(file, "the file does not exist or cannot be read");
  if (st.st_mode & (S_IRWXG | S_IRWXO))
    fail(file, "the file is readable by other users; allow its owner only (chmod 600)");
}

}  // namespace

Settings::Settings() : table_(std::make_unique<Table>()) {}
Settings::Settings(Settings&&) noexcept = default;
Settings& Settings::operator=(Settings&&) noexcept = default;
Settings::~Settings() = default;

std::string Settings::default_path() {
  if (const char* env = std::getenv("VELMORA_SETTINGS"); env && *env) return env;
  char exe[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "velmora.toml";
  std::string path(exe, static_cast<std::size_t>(n));
  return path.substr(0, path.find_last_of('/') + 1) + "velmora.toml";
}

Settings Settings::load(const std::string& native_path) {
  check_private(native_path);
  Settings s;
  s.file_ = native_path;
  try {
    s.table_->root = toml::parse_file(native_path);
  } catch (const toml::parse_error& e) {
    fail(native_path, "it is not valid TOML (line " + std::to_string(e.source().begin.line) + ")");
  }
  const toml::table& t = s.table_->root;

  std::string key = required_text(t, native_path, "cipher.key");
  if (key.size() != 80 ||
      !std::all_of(key.begin(), key.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; }))
    fail(native_path, "the key 'cipher.key' must be 80 printable ASCII characters");
  s.cipher_key = Secret(key);
  s.database_root_password = Secret(required_text(t, native_path, "database.root_password"));
  s.download_server.host = required_text(t, native_path, "download_server.host");
  s.download_server.port =
      static_cast<int>(t.at_path("download_server.port").value_or<std::int64_t>(21));
  s.download_server.user = required_text(t, native_path, "download_server.user");
  s.download_server.password = Secret(required_text(t, native_path, "download_server.password"));
  s.web_service_address = required_text(t, native_path, "web_service.address");
  s.web_service_fallback_address = required_text(t, native_path, "web_service.fallback_address");
  s.support_password = Secret(required_text(t, native_path, "support.password"));
  s.support_telephone = required_text(t, native_path, "support.telephone");
  s.initial_user_password = Secret(required_text(t, native_path, "users.initial_password"));

  s.host.root = required_text(t, native_path, "host.root");
  s.host.state = optional_text(t, "host.state", s.host.root + "/.host");
  s.host.program_folder = optional_text(t, "host.program_folder", s.host.program_folder);
  s.host.current_folder = optional_text(t, "host.current_folder", "");
  if (auto seconds = t.at_path("host.timeout_seconds").value<std::int64_t>()) {
    if (*seconds <= 0) fail(native_path, "the key 'host.timeout_seconds' must be positive");
    s.host.timeout = std::chrono::seconds(*seconds);
  }
  if (auto drives = t.at_path("host.drives").as_table()) {
    for (auto&& [letter, folder] : *drives) {
      std::string name(letter.str());
      auto path = folder.value<std::string>();
      if (name.size() != 1 || !std::isalpha(static_cast<unsigned char>(name[0])) || !path)
        fail(native_path, "the table 'host.drives' maps one letter to one folder");
      s.host.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))] = *path;
    }
  }
  return s;
}

std::optional<std::string> Settings::text(std::string_view dotted_key) const {
  return table_->root.at_path(dotted_key).value<std::string>();
}

std::optional<std::int64_t> Settings::integer(std::string_view dotted_key) const {
  return table_->root.at_path(dotted_key).value<std::int64_t>();
}

std::optional<bool> Settings::boolean(std::string_view dotted_key) const {
  return table_->root.at_path(dotted_key).value<bool>();
}

}  // namespace host
