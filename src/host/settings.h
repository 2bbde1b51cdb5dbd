#pragma once
// The tool's settings: one TOML file named by VELMORA_SETTINGS, else velmora.toml in the
// program folder. It holds the secrets and addresses of the tool and the host settings.
// Loading refuses a missing file, a missing key or a file readable by group or others.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/secret.h"

namespace host {

struct DownloadServer {
  std::string host;
  int port = 21;
  std::string user;
  Secret password;
};

struct HostSettings {
  std::string root;                    // native folder of the system drive C:
  std::string state;                   // native folder of the host state (default root/.host)
  std::map<char, std::string> drives;  // further drive letters -> native folders
  std::string program_folder = "C:\\Velmora\\";  // Windows path of the running program's folder
  std::string current_folder;                    // Windows path; empty = program folder
  std::chrono::seconds timeout{600};             // limit of every wait on a child process
};

class Settings {
 public:
  // Throws host::Error naming the file and the key (never a value).
  static Settings load(const std::string& native_path);
  // VELMORA_SETTINGS, else velmora.toml beside the running executable.
  static std::string default_path();

  Settings(Settings&&) noexcept;
  Settings& operator=(Settings&&) noexcept;
  ~Settings();

  const std::string& file() const { return file_; }

  // Tool settings.
  Secret cipher_key;
  Secret database_root_password;
  DownloadServer download_server;
  std::string web_service_address;
  std::string web_service_fallback_address;
  Secret support_password;
  std::string support_telephone;
  Secret initial_user_password;

  HostSettings host;

  // Optional keys that later components read ("mysql.socket", "host.facts.administrator").
  std::optional<std::string> text(std::string_view dotted_key) const;
  std::optional<std::int64_t> integer(std::string_view dotted_key) const;
  std::optional<bool> boolean(std::string_view dotted_key) const;

 private:
  Settings();
  struct Table;
  std::string file_;
  std::unique_ptr<Table> table_;
};

}  // namespace host
