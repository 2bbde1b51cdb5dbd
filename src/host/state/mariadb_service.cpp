/*
 * Builds the argument vector that turns a "mysqld" service command into a mariadbd run. The
 * folders come from the Windows path of the named program, which has to exist although it is not
 * what runs. A first run prepares the data folder before the arguments are put together. An absent
 * program file, a failed preparation or a host Error yields nullopt, which Services::start reports
 * as error 2.
 */
#include "host/state/mariadb_service.h"

#include <pwd.h>
#include <unistd.h>

#include "host/error.h"
#include "host/host.h"
#include "host/process.h"
#include "host/win_path.h"

namespace host::state {
namespace {

// mariadbd runs as whoever runs the tool; root has to be named explicitly.
std::string current_user() {
  // An effective user id without an account entry gives no record, so the name falls back to
  // "root".
  const passwd* account = ::getpwuid(::geteuid());
  return account ? account->pw_name : "root";
}

}  // namespace

ServiceProgram mariadb_service_program() {
  return [](const Host& host,
            const std::vector<std::string>& words) -> std::optional<std::vector<std::string>> {
    if (words.empty()) return std::nullopt;
    const FileSystem& files = host.files();
    std::string program = words[0];
    // A command line may leave the extension out: "C:\velm\bin\mysqld" is looked up as
    // "mysqld.exe" in that folder.
    if (winpath::extension(program).empty()) program += ".exe";
    const std::string server = find_program("mariadbd");
    if (server.empty()) return std::nullopt;
    try {
      if (!files.file_exists(program)) return std::nullopt;
      // bin\mysqld.exe -> the package folder, which holds data\ beside bin\.
      const std::string package =
          winpath::parent(winpath::strip_backslash(winpath::parent(files.absolute(program))));
      const std::string data = winpath::join(package, "data");
      const std::string tmp = winpath::join(package, "tmp");
      if (!files.folder_exists(tmp)) files.make_folders(tmp);
      const std::string user = current_user();
      // The system tables' folder marks a data folder as prepared; once it exists, later starts
      // skip the installer and keep the data.
      if (!files.folder_exists(winpath::join(data, "mysql"))) {
        const ProcessResult installed = host.processes().run(
            {find_program("mariadb-install-db"), "--no-defaults", "--user=" + user,
             "--datadir=" + files.native(data), "--tmpdir=" + files.native(tmp),
             "--auth-root-authentication-method=normal"});
        if (!installed.succeeded()) return std::nullopt;
      }
      std::vector<std::string> argv = {server,
                                       "--no-defaults",
                                       "--user=" + user,
                                       "--datadir=" + files.native(data),
                                       "--tmpdir=" + files.native(tmp),
                                       "--bind-address=127.0.0.1",
                                       "--skip-name-resolve",
                                       "--innodb-buffer-pool-size=32M"};
      const Settings& settings = host.settings();
      // Without these settings the options are left out and mariadbd uses its own defaults.
      if (auto socket = settings.text("mysql.socket")) argv.push_back("--socket=" + *socket);
      if (auto port = settings.integer("mysql.port"))
        argv.push_back("--port=" + std::to_string(*port));
      return argv;
    } catch (const Error&) {
      return std::nullopt;
    }
  };
}

}  // namespace host::state
