#pragma once
// The ODBC driver registration of the host: unixODBC's odbcinst.ini in a folder of its own,
// which unixODBC finds through ODBCSYSINI. A driver installed on the Windows side appears here
// as a section naming the Linux driver library.
#include <string>
#include <string_view>

namespace host {
class StateStore;
}

namespace host::odbc {

// The name the system's connection strings ask for.
inline constexpr std::string_view kMySqlDriverName = "MySQL ODBC 5.1 Driver";

class DriverRegistry {
 public:
  // The host's registration: "odbc" in the host state folder.
  static DriverRegistry of(const StateStore& state);

  // `native_folder` holds odbcinst.ini; it is created on the first registration.
  explicit DriverRegistry(std::string native_folder);

  const std::string& folder() const { return folder_; }
  std::string ini_path() const;

  // Adds or replaces the driver's section; other sections stay as they were.
  void add(std::string_view name, std::string_view library) const;
  void remove(std::string_view name) const;
  bool contains(std::string_view name) const;
  // The library a registered driver names; empty when not registered.
  std::string library(std::string_view name) const;

  // Points unixODBC of this process at the folder. unixODBC reads ODBCSYSINI once, at the
  // first driver look-up, so this must run before the first connection.
  void make_current() const;

 private:
  std::string folder_;
};

// Debian's MariaDB ODBC driver library (odbc-mariadb); empty when it is not installed.
std::string mariadb_driver_library();

}  // namespace host::odbc
