// The database programs of the batch host: "mysql.exe" and "mysqldump.exe" run the real MariaDB
// client and dump programs against the server that the host settings name ([mysql] socket,
// port). A program named by a path must exist there, as on Windows.
#include "host/batch/command_table.h"

#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/process.h"
#include "host/win_path.h"

namespace host::batch {
namespace {

bool starts_with_option(std::string_view word, std::string_view option) {
  return word.size() > option.size() && word.substr(0, option.size()) == option;
}

// The real program: the first of the names found on PATH.
std::string real_program(const std::vector<std::string_view>& names) {
  for (std::string_view name : names) {
    if (std::string found = find_program(std::string(name)); !found.empty()) return found;
  }
  return {};
}

// An option file named by its Windows path, given to the program by its native path.
std::string native_option(const FileSystem& files, std::string_view word) {
  for (std::string_view option : {"--defaults-extra-file=", "--defaults-file="}) {
    if (starts_with_option(word, option)) {
      return std::string(option) + files.native(files.absolute(word.substr(option.size())));
    }
  }
  return std::string(word);
}

int run_database_program(const Invocation& call, Context& context,
                         const std::vector<std::string_view>& names) {
  Host& host = context.host();
  const bool has_folder = call.program.find_first_of("\\/:") != std::string::npos;
  std::string file = call.program;
  if (winpath::extension(file).empty()) file += ".exe";
  const std::string program = real_program(names);
  if ((has_folder && !host.files().file_exists(file)) || program.empty()) {
    context.err(not_recognized_message(call.program));
    return kNotRecognized;
  }

  std::vector<std::string> argv = {program};
  std::size_t next = 0;
  // An option file must stay the first option; the server's address follows it.
  if (!call.words.empty() && starts_with_option(call.words[0].text, "--defaults")) {
    argv.push_back(native_option(host.files(), call.words[0].text));
    next = 1;
  }
  const Settings& settings = host.settings();
  // "localhost" means the socket when there is one: the client would take a port for TCP.
  if (auto socket = settings.text("mysql.socket")) {
    argv.push_back("--socket=" + *socket);
    argv.push_back("--protocol=socket");
  } else if (auto port = settings.integer("mysql.port")) {
    argv.push_back("--port=" + std::to_string(*port));
  }
  for (; next < call.words.size(); ++next) argv.push_back(call.words[next].text);

  const Streams& streams = context.streams();
  ProcessOptions options;
  options.stdout_path = streams.out;
  options.stdin_path = streams.in;
  options.stderr_to_stdout = streams.err_to_out;
  options.working_dir = host.files().native(host.files().current_folder());
  const ProcessResult result = host.processes().run(argv, options);
  if (!result.started) {
    context.err(not_recognized_message(call.program));
    return kNotRecognized;
  }
  return result.timed_out ? 1 : result.exit_code;
}

}  // namespace

void add_mysql_commands(CommandTable& table) {
  table.add("mysql", [](const Invocation& call, Context& context) {
    return run_database_program(call, context, {"mariadb", "mysql"});
  });
  table.add("mysqldump", [](const Invocation& call, Context& context) {
    return run_database_program(call, context, {"mariadb-dump", "mysqldump"});
  });
}

}  // namespace host::batch
