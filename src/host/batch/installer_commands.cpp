// The installers the system starts from its batch files: the runtime libraries', the SOAP
// toolkit's and the cipher component's silent installs, and the ODBC driver's installer
// utility. An installer program must lie where it is named (the downloaded file) and be that
// installer; the driver utility registers the driver in the host's odbcinst.ini.
#include <string>
#include <string_view>

#include "host/batch/command_table.h"
#include "host/host.h"
#include "host/odbc/driver_registry.h"
#include "host/state/packages.h"
#include "host/win_path.h"

namespace host::batch {
namespace {

Command installer(std::string name) {
  return [name](const Invocation& call, Context& context) {
    const int status = state::install_package(context.host(), program_file_of(call.program), name);
    if (status == 2) context.err("The system cannot find the file " + call.program + ".\r\n");
    if (status == 1639)
      context.err(call.program + ": this is not a valid installation package\r\n");
    return status;
  };
}

// myodbc-installer -d -a -n <name> -t <attributes> | -d -r -n <name> | -d -s -n <name>
int myodbc_installer(const Invocation& call, Context& context) {
  std::string action;
  std::string name;
  bool driver = false;
  for (std::size_t i = 0; i < call.words.size(); ++i) {
    const std::string& word = call.words[i].text;
    if (word == "-d") {
      driver = true;
    } else if (word == "-a" || word == "-r" || word == "-s") {
      action = word;
    } else if (word == "-n" && i + 1 < call.words.size()) {
      name = call.words[++i].text;
    } else if (word == "-t" && i + 1 < call.words.size()) {
      ++i;  // the Windows driver's files: the host registers its own library
    }
  }
  if (!driver || action.empty() || name.empty()) {
    context.err("myodbc-installer: usage -d -a|-r|-s -n <driver> [-t <attributes>]\r\n");
    return 1;
  }
  const auto registry = odbc::DriverRegistry::of(context.host().state());
  if (action == "-s") return registry.contains(name) ? 0 : 1;
  if (action == "-r") {
    if (!registry.contains(name)) return 1;
    registry.remove(name);
    context.out("Success: Removed driver " + name + "\r\n");
    return 0;
  }
  const std::string library = odbc::mariadb_driver_library();
  if (library.empty()) {
    context.err("[ERROR] Could not find the driver's library\r\n");
    return 1;
  }
  registry.add(name, library);
  context.out("Success: Usage count is 1\r\n");
  return 0;
}

}  // namespace

void add_installer_commands(CommandTable& table) {
  for (std::string_view name : {"vcredist_x86", "vcredist_x64", "soapsdk.msi", "cryptor"})
    table.add_program_file(std::string(name), installer(std::string(name)));
  table.add("myodbc-installer", myodbc_installer);
}

}  // namespace host::batch
