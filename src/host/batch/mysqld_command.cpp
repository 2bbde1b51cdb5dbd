// "mysqld --install <service>" and "mysqld --remove <service>": the database server registers
// or removes its own Windows service. The service runs the mysqld beside which it was
// installed; the host starts a real mariadbd for it.
#include <string>

#include "host/batch/command_table.h"
#include "host/host.h"
#include "host/state/services.h"
#include "host/win_path.h"

namespace host::batch {
namespace {

int mysqld(const Invocation& call, Context& context) {
  const FileSystem& files = context.host().files();
  std::string program = call.program;
  if (winpath::extension(program).empty()) program += ".exe";
  if (!files.file_exists(program)) {
    context.err(not_recognized_message(call.program));
    return kNotRecognized;
  }
  if (call.words.size() < 2 ||
      (call.words[0].text != "--install" && call.words[0].text != "--remove")) {
    context.err("mysqld: only --install and --remove are known here\r\n");
    return 1;
  }
  const std::string& service = call.words[1].text;
  const state::Services services(context.host());
  if (call.words[0].text == "--remove") {
    if (services.remove(service) != 0) {
      context.out("The service doesn't exist!\r\n");
      return 1;
    }
    context.out("Service successfully removed.\r\n");
    return 0;
  }
  const std::string command_line = "\"" + files.absolute(program) + "\" " + service;
  if (services.install(service, command_line, state::StartType::kAuto) != 0) {
    context.out("The service already exists!\r\n");
    return 1;
  }
  context.out("Service successfully installed.\r\n");
  return 0;
}

}  // namespace

void add_mysqld_command(CommandTable& table) {
  table.add("mysqld", mysqld);
}

}  // namespace host::batch
