#include "host/batch/interpreter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "host/codepage.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"

namespace host::batch {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim_left(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  return s;
}

void append_to(const std::string& native, std::string_view utf8) {
  std::ofstream file(native, std::ios::binary | std::ios::app);
  auto bytes = cp1252::from_utf8(utf8);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The command word of a command text and the text after it.
std::pair<std::string, std::string> split_program(std::string_view text) {
  if (text.front() == '"') {
    auto close = text.find('"', 1);
    if (close == std::string_view::npos) return {std::string(text.substr(1)), {}};
    return {std::string(text.substr(1, close - 1)), std::string(text.substr(close + 1))};
  }
  auto lower = winpath::lower(text.substr(0, std::min<std::size_t>(text.size(), 5)));
  // "echo." and "cd.." need no blank after the command's name, as in cmd.
  if (lower.starts_with("echo") && text.size() > 4 &&
      std::string_view(".:/(").find(text[4]) != std::string_view::npos) {
    return {std::string(text.substr(0, 4)), std::string(text.substr(4))};
  }
  if (lower.starts_with("cd") && text.size() > 2 && (text[2] == '\\' || text[2] == '.')) {
    return {std::string(text.substr(0, 2)), " " + std::string(text.substr(2))};
  }
  std::size_t end = 0;
  while (end < text.size() && !is_blank(text[end])) ++end;
  return {std::string(text.substr(0, end)), std::string(text.substr(end))};
}

bool is_batch_name(std::string_view name) {
  return name.ends_with(".bat") || name.ends_with(".cmd");
}

}  // namespace

std::string command_name(std::string_view program) {
  auto name = winpath::lower(winpath::file_name(program));
  for (std::string_view ext : {".exe", ".com"}) {
    if (name.size() > ext.size() && name.ends_with(ext)) name.resize(name.size() - ext.size());
  }
  return name;
}

std::string program_file_of(std::string_view program) {
  std::string file(program);
  if (winpath::extension(file).empty()) file += ".exe";
  return file;
}

bool is_runnable(const Context& context, std::string_view program) {
  auto name = command_name(program);
  if (is_batch_name(name)) return context.host().files().file_exists(program);
  if (context.commands().find(name) == nullptr) return false;
  return !context.commands().is_program_file(name) ||
         context.host().files().file_exists(program_file_of(program));
}

std::string not_recognized_message(std::string_view program) {
  return "'" + std::string(program) +
         "' is not recognized as an internal or external command,\r\n"
         "operable program or batch file.\r\n";
}

void Context::out(std::string_view text) const {
  if (streams_.out.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  } else {
    append_to(streams_.out, text);
  }
}

void Context::err(std::string_view text) const {
  if (streams_.err_to_out) return out(text);
  if (streams_.err.empty()) {
    std::fwrite(text.data(), 1, text.size(), stderr);
  } else {
    append_to(streams_.err, text);
  }
}

Interpreter::Interpreter(Host& host, const Shell& shell, const CommandTable& commands)
    : host_(host), commands_(commands), context_(host, shell, commands) {}

int Interpreter::run_command_line(std::string_view line) {
  // cmd /C keeps the quotes of one quoted program name ("C:\a b\x.bat" arg) and otherwise
  // drops the first and the last quote of a line that begins with one.
  std::string text(trim_left(line));
  if (!text.empty() && text.front() == '"') {
    auto quotes = std::count(text.begin(), text.end(), '"');
    auto last = text.rfind('"');
    auto inner = std::string_view(text).substr(1, last - 1);
    bool one_quoted_name = quotes == 2 && inner.find_first_of("&<>()@^|") == std::string_view::npos;
    if (!one_quoted_name) {
      text.erase(last, 1);
      text.erase(0, 1);
    }
  }
  try {
    return run_text(text, Mode::kCommandLine);
  } catch (const ExitRequest& exit) {
    return exit.code;
  }
}

int Interpreter::run_batch(std::string_view path) {
  std::string current(path);
  ++batch_depth_;
  struct Depth {
    int& depth;
    ~Depth() { --depth; }
  } depth{batch_depth_};
  for (;;) {
    std::string text;
    batch_path_ = host_.files().absolute(current);
    try {
      text = cp1252::to_utf8(host_.files().read_file(current));
    } catch (const Error&) {
      context_.err("The system cannot find the file specified.\r\n");
      return context_.errorlevel = 1;
    }
    try {
      run_text(text, Mode::kBatch);
      return context_.errorlevel;
    } catch (const ExitRequest& exit) {
      if (!exit.batch_only) throw;
      return context_.errorlevel = exit.code;
    } catch (const ChainRequest& chain) {
      current = chain.path;
    }
  }
}

int Interpreter::run_text(std::string_view text, Mode mode) {
  std::string pending;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    auto line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto trimmed = trim_left(line);
    if (pending.empty() && (trimmed.empty() || trimmed.front() == ':')) continue;  // labels
    if (!pending.empty()) pending += '\n';
    pending += expand(line, mode);
    Node node;
    try {
      node = parse(pending);
    } catch (const NeedMoreLines&) {
      continue;
    }
    pending.clear();
    execute(node);
  }
  if (!pending.empty()) {
    context_.err("The syntax of the command is incorrect.\r\n");
    context_.errorlevel = 1;
  }
  return context_.errorlevel;
}

std::string Interpreter::variable(std::string_view name) const {
  auto upper = winpath::upper(name);
  if (auto value = host_.facts().variable(upper)) return *value;
  const auto& facts = host_.facts();
  if (upper == "ERRORLEVEL") return std::to_string(context_.errorlevel);
  if (upper == "CD") {
    const auto& folder = host_.files().current_folder();
    return folder.size() > 3 ? winpath::strip_backslash(folder) : folder;
  }
  if (upper == "TEMP" || upper == "TMP") return facts.temp_folder;
  if (upper == "USERNAME") return facts.user_name;
  if (upper == "COMPUTERNAME") return facts.computer_name;
  if (upper == "SYSTEMROOT" || upper == "WINDIR") return facts.system_root;
  return {};
}

std::string Interpreter::expand(std::string_view line, Mode mode) const {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (mode == Mode::kBatch) {
      if (i + 1 < line.size() && line[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (std::size_t taken = parameter(line.substr(i + 1), out); taken > 0) {
        i += taken;
        continue;
      }
    }
    auto close = line.find('%', i + 1);
    if (close == std::string_view::npos) {
      if (mode == Mode::kCommandLine) out += c;  // a lone percent sign stays on the command line
      continue;
    }
    auto name = line.substr(i + 1, close - i - 1);
    auto value = name.empty() ? std::string() : variable(name);
    bool known = !value.empty() || winpath::upper(name) == "ERRORLEVEL";
    if (mode == Mode::kCommandLine && !known) {
      // An unknown name stays as written on the command line; its closing sign may open the next.
      out += c;
      continue;
    }
    out += value;
    i = close;
  }
  return out;
}

std::size_t Interpreter::parameter(std::string_view text, std::string& out) const {
  if (!text.empty() && text.front() == '*') return 1;  // this host's batches run without arguments
  std::size_t i = 0;
  std::string modifiers;
  if (!text.empty() && text.front() == '~') {
    for (i = 1;
         i < text.size() && std::string_view("fdpnx").find(text[i]) != std::string_view::npos;
         ++i) {
      modifiers += text[i];
    }
  }
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
  if (text[i] == '0') {
    if (modifiers.empty() || modifiers.find('f') != std::string::npos) {
      out += batch_path_;
    } else {
      auto folder = winpath::parent(batch_path_);
      for (char m : modifiers) {
        if (m == 'd') out += folder.substr(0, 2);
        if (m == 'p') out += folder.substr(2);
        if (m == 'n') out += winpath::stem(winpath::file_name(batch_path_));
        if (m == 'x' && !winpath::extension(batch_path_).empty()) {
          out += "." + winpath::extension(batch_path_);
        }
      }
    }
  }
  return i + 1;
}

int Interpreter::execute(const Node& node) {
  switch (node.kind) {
    case Node::Kind::kCommand:
      return context_.errorlevel = execute_command(node);
    case Node::Kind::kBlock: {
      auto saved = context_.streams();
      if (!node.redirects.empty()) context_.set_streams(open_streams(node.redirects));
      int status = context_.errorlevel;
      for (const auto& child : node.children) status = execute(child);
      context_.set_streams(saved);
      return status;
    }
    case Node::Kind::kSequence: {
      int status = context_.errorlevel;
      for (const auto& child : node.children) status = execute(child);
      return status;
    }
    case Node::Kind::kAnd: {
      int status = execute(node.children[0]);
      return status == 0 ? execute(node.children[1]) : status;
    }
    case Node::Kind::kOr: {
      int status = execute(node.children[0]);
      return status != 0 ? execute(node.children[1]) : status;
    }
    case Node::Kind::kIf: {
      bool holds = (context_.errorlevel >= node.level) != node.negate;
      if (holds) return execute(node.children[0]);
      if (node.children.size() > 1) return execute(node.children[1]);
      return context_.errorlevel;
    }
    case Node::Kind::kPipe:
      context_.err("Pipes are not supported by this command processor.\r\n");
      return context_.errorlevel = 1;
    case Node::Kind::kSyntaxError:
      context_.err("The syntax of the command is incorrect.\r\n");
      return context_.errorlevel = 1;
  }
  return context_.errorlevel;
}

Streams Interpreter::open_streams(const std::vector<Redirect>& redirects) const {
  Streams streams = context_.streams();
  for (const auto& r : redirects) {
    if (r.kind == Redirect::Kind::kErrToOut) {
      streams.err_to_out = true;
      continue;
    }
    std::string native;
    if (winpath::iequals(r.target, "nul")) {
      native = "/dev/null";
    } else {
      native = host_.files().native(host_.files().absolute(r.target));
    }
    switch (r.kind) {
      case Redirect::Kind::kIn:
        if (!host_.files().file_exists(r.target)) {
          throw Error("The system cannot find the file specified.");
        }
        streams.in = native;
        break;
      case Redirect::Kind::kOut:
      case Redirect::Kind::kAppend: {
        std::ofstream file(
            native,
            std::ios::binary | (r.kind == Redirect::Kind::kOut ? std::ios::trunc : std::ios::app));
        if (!file) throw Error("The system cannot find the path specified.");
        streams.out = native;
        streams.err_to_out = false;
        break;
      }
      case Redirect::Kind::kErrOut:
      case Redirect::Kind::kErrAppend: {
        std::ofstream file(
            native, std::ios::binary |
                        (r.kind == Redirect::Kind::kErrOut ? std::ios::trunc : std::ios::app));
        if (!file) throw Error("The system cannot find the path specified.");
        streams.err = native;
        streams.err_to_out = false;
        break;
      }
      case Redirect::Kind::kErrToOut:
        break;
    }
  }
  return streams;
}

int Interpreter::execute_command(const Node& node) {
  auto saved = context_.streams();
  struct Restore {
    Context& context;
    Streams streams;
    ~Restore() { context.set_streams(std::move(streams)); }
  } restore{context_, saved};
  try {
    context_.set_streams(open_streams(node.redirects));
  } catch (const Error& e) {
    context_.err(std::string(e.what()) + "\r\n");
    return 1;
  }
  auto text = trim_left(node.text);
  while (!text.empty() && is_blank(text.back())) {
    // Trailing blanks belong to echo's text only.
    if (winpath::lower(text.substr(0, std::min<std::size_t>(4, text.size()))) == "echo") break;
    text.remove_suffix(1);
  }
  if (text.empty()) return context_.errorlevel;

  Invocation call;
  std::tie(call.program, call.arguments) = split_program(text);
  call.name = command_name(call.program);
  call.words = split_words(call.arguments);

  if (is_batch_name(call.name)) {
    if (!host_.files().file_exists(call.program)) {
      context_.err(not_recognized_message(call.program));
      return kNotRecognized;
    }
    auto path = host_.files().absolute(call.program);
    if (batch_depth_ > 0) throw ChainRequest{path};
    return run_batch(path);
  }
  const Command* command = commands_.find(call.name);
  if (command == nullptr) {
    context_.err(not_recognized_message(call.program));
    return kNotRecognized;
  }
  try {
    return (*command)(call, context_);
  } catch (const ExitRequest&) {
    throw;
  } catch (const ChainRequest&) {
    throw;
  } catch (const Error& e) {
    context_.err(std::string(e.what()) + "\r\n");
    return 1;
  }
}

}  // namespace host::batch
