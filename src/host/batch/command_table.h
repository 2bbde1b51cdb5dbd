#pragma once
// The commands the batch host knows, by name. Each command reads its invocation and writes its
// output through the context; its result is the exit status (the errorlevel that follows).
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/batch/words.h"

namespace host {
class Host;
}

namespace host::batch {

class Shell;
class CommandTable;

// Where a command's output goes and where its input comes from (native paths; empty: the batch
// host's own streams). Programs that run outside the host get these as they stand.
struct Streams {
  std::string out;
  std::string err;
  bool err_to_out = false;
  std::string in;
};

class Context {
 public:
  Context(Host& host, const Shell& shell, const CommandTable& commands)
      : host_(host), shell_(shell), commands_(commands) {}

  Host& host() const { return host_; }
  const Shell& shell() const { return shell_; }
  const CommandTable& commands() const { return commands_; }
  const Streams& streams() const { return streams_; }
  void set_streams(Streams streams) { streams_ = std::move(streams); }

  // Text in UTF-8; files receive it in code page 1252, as cmd writes them.
  void out(std::string_view text) const;
  void err(std::string_view text) const;

  int errorlevel = 0;
  bool echo_on = true;

 private:
  Host& host_;
  const Shell& shell_;
  const CommandTable& commands_;
  Streams streams_;
};

struct Invocation {
  std::string program;    // the command word as written, without its quotes
  std::string name;       // lower case, ".exe" dropped: the table's key
  std::string arguments;  // the text after the command word, as written
  std::vector<Word> words;
};

using Command = std::function<int(const Invocation&, Context&)>;

class CommandTable {
 public:
  void add(std::string name, Command command) {
    commands_[std::move(name)] = {std::move(command), false};
  }
  // A command that stands for a program file the system downloads (an installer): it runs only
  // where its file lies.
  void add_program_file(std::string name, Command command) {
    commands_[std::move(name)] = {std::move(command), true};
  }
  const Command* find(std::string_view name) const {
    auto it = commands_.find(std::string(name));
    return it == commands_.end() ? nullptr : &it->second.command;
  }
  bool is_program_file(std::string_view name) const {
    auto it = commands_.find(std::string(name));
    return it != commands_.end() && it->second.program_file;
  }

 private:
  struct Entry {
    Command command;
    bool program_file = false;
  };
  std::map<std::string, Entry> commands_;
};

// The file a program word names: ".exe" added when it has no extension.
std::string program_file_of(std::string_view program);

// cmd's answer to a command it does not know, and its status.
inline constexpr int kNotRecognized = 9009;
std::string not_recognized_message(std::string_view program);

// Whether a command word names something the batch host runs: a command or a batch file.
bool is_runnable(const Context& context, std::string_view program);
// The table's key of a command word: its file name in lower case without ".exe" or ".com".
std::string command_name(std::string_view program);

// The commands of this host. Later components add theirs in the table's builder.
CommandTable standard_commands();

// Builders of each group of commands.
void add_builtin_commands(CommandTable& table);
void add_net_commands(CommandTable& table);
void add_icacls_command(CommandTable& table);
void add_netsh_command(CommandTable& table);
void add_sc_command(CommandTable& table);
void add_xcopy_command(CommandTable& table);
void add_mysql_commands(CommandTable& table);      // mysql_commands.cpp
void add_mysqld_command(CommandTable& table);      // mysqld_command.cpp
void add_installer_commands(CommandTable& table);  // installer_commands.cpp

}  // namespace host::batch
