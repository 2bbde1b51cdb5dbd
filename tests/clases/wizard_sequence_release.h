#pragma once
// The release and the earlier product's tables of the wizard's whole runs, kept apart from the
// wizard's fixtures (the release builder names its rows otherwise).
#include <string>

namespace host {
class FileSystem;
}

namespace testsupport {

class FtpServer;

// Publishes the release in `release_folder` of the download server (executable, version table,
// structures archive of the small release plus the tables that the users and default records
// fill) and the settings table that the maker ships; `scratch` is a folder the call may use.
void publish_shop_release(const host::FileSystem& files, const FtpServer& ftp,
                          const std::string& release_folder, const std::string& scratch);

// CLIENTES of an older release (no NOTAS) with one customer.
void write_old_customers(const host::FileSystem& files, const std::string& path,
                         const std::string& nombre);

// A settings table with a too short name first and the database switch off.
void write_old_settings(const host::FileSystem& files, const std::string& path);

// USUARIOS with one user of the earlier product and its enciphered password.
void write_old_users(const host::FileSystem& files, const std::string& path,
                     const std::string& clave_cifrada);

}  // namespace testsupport
