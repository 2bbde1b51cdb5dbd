// cmd's own commands: cd, echo, exit, rem and start.
#include <cstdlib>

#include "host/batch/command_table.h"
#include "host/batch/interpreter.h"
#include "host/batch/shell.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"

namespace host::batch {
namespace {

std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

std::string unquoted(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != '"') out += c;
  }
  return out;
}

int cd(const Invocation& call, Context& ctx) {
  auto& files = ctx.host().files();
  auto rest = trimmed(call.arguments);
  bool change_drive = false;
  if (winpath::lower(rest.substr(0, 2)) == "/d" &&
      (rest.size() == 2 || rest[2] == ' ' || rest[2] == '"' || rest[2] == '\t')) {
    change_drive = true;
    rest = trimmed(std::string_view(rest).substr(2));
  }
  auto target = trimmed(unquoted(rest));
  if (target.empty()) {
    const auto& folder = files.current_folder();
    ctx.out((folder.size() > 3 ? winpath::strip_backslash(folder) : folder) + "\r\n");
    return 0;
  }
  std::string absolute;
  try {
    absolute = files.absolute(target);
    if (!files.folder_exists(absolute)) throw Error("missing");
  } catch (const Error&) {
    ctx.err("The system cannot find the path specified.\r\n");
    return 1;
  }
  // Without /d, cd to another drive only sets that drive's folder; the current one stays.
  auto here = winpath::drive_letter(files.current_folder());
  auto there = winpath::drive_letter(absolute);
  if (!change_drive && here && there && std::toupper(*here) != std::toupper(*there)) return 0;
  files.set_current_folder(absolute);
  return 0;
}

int echo(const Invocation& call, Context& ctx) {
  std::string_view text = call.arguments;
  if (text.empty()) {
    ctx.out(ctx.echo_on ? "ECHO is on.\r\n" : "ECHO is off.\r\n");
    return ctx.errorlevel;
  }
  auto word = winpath::lower(trimmed(text));
  if (text.front() == ' ' || text.front() == '\t') {
    if (word == "off" || word == "on") {
      ctx.echo_on = word == "on";
      return ctx.errorlevel;
    }
    if (word.empty()) {
      ctx.out(ctx.echo_on ? "ECHO is on.\r\n" : "ECHO is off.\r\n");
      return ctx.errorlevel;
    }
  }
  // One separator after "echo" goes; the rest is printed as written.
  ctx.out(std::string(text.substr(1)) + "\r\n");
  return ctx.errorlevel;
}

int exit_command(const Invocation& call, Context& ctx) {
  ExitRequest request{ctx.errorlevel, false};
  for (const auto& word : call.words) {
    if (winpath::iequals(word.text, "/b")) {
      request.batch_only = true;
    } else {
      char* end = nullptr;
      long code = std::strtol(word.text.c_str(), &end, 10);
      request.code = (end != nullptr && *end == '\0') ? static_cast<int>(code) : 0;
      break;
    }
  }
  throw request;
}

int rem(const Invocation&, Context& ctx) {
  return ctx.errorlevel;
}

// start ["title"] [/d folder] [/b] [/min] [/max] [/wait] command [arguments]
int start(const Invocation& call, Context& ctx) {
  std::string_view rest = call.arguments;
  auto skip_blanks = [&] {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  };
  auto next_word = [&]() {
    skip_blanks();
    std::size_t end = 0;
    bool quoted = false;
    while (end < rest.size() && (quoted || (rest[end] != ' ' && rest[end] != '\t'))) {
      if (rest[end] == '"') quoted = !quoted;
      ++end;
    }
    auto word = rest.substr(0, end);
    return word;
  };
  bool wait = false;
  std::string folder;
  skip_blanks();
  if (!rest.empty() && rest.front() == '"') rest.remove_prefix(next_word().size());  // the title
  for (;;) {
    auto word = next_word();
    if (word.empty() || word.front() != '/') break;
    auto option = winpath::lower(word);
    rest.remove_prefix(word.size());
    if (option == "/wait") {
      wait = true;
    } else if (option == "/d") {
      folder = unquoted(next_word());
      rest.remove_prefix(next_word().size());
    } else if (option.starts_with("/d")) {
      folder = unquoted(option.substr(2));
    }
  }
  skip_blanks();
  auto command = trimmed(rest);
  if (command.empty()) return 0;
  auto program = unquoted(next_word());
  auto& files = ctx.host().files();
  auto working = folder.empty() ? files.current_folder() : files.absolute(folder);
  if (!is_runnable(ctx, program)) {
    ctx.err("The system cannot find the file " + program + ".\r\n");
    return 9059;
  }
  if (wait) return ctx.shell().run("cmd /C " + command, working).exit_code;
  return ctx.shell().start("cmd /C " + command, working) ? 0 : 1;
}

}  // namespace

void add_builtin_commands(CommandTable& table) {
  table.add("cd", cd);
  table.add("chdir", cd);
  table.add("echo", echo);
  table.add("exit", exit_command);
  table.add("rem", rem);
  table.add("start", start);
}

CommandTable standard_commands() {
  CommandTable table;
  add_builtin_commands(table);
  add_net_commands(table);
  add_icacls_command(table);
  add_netsh_command(table);
  add_sc_command(table);
  add_xcopy_command(table);
  add_mysql_commands(table);
  add_mysqld_command(table);
  add_installer_commands(table);
  return table;
}

}  // namespace host::batch
