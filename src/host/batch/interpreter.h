#pragma once
// The batch host: runs batch files and command lines as cmd.exe does, for the command forms of
// its command table. Batch texts are read in code page 1252, CR LF or LF.
#include <string>
#include <string_view>

#include "host/batch/command_table.h"
#include "host/batch/parser.h"

namespace host::batch {

class Interpreter {
 public:
  Interpreter(Host& host, const Shell& shell, const CommandTable& commands);

  // "cmd /C <line>": the line is run once; a batch file it names runs to its end.
  int run_command_line(std::string_view line);
  // Runs a batch file (a Windows path) and gives its exit status.
  int run_batch(std::string_view path);

  Context& context() { return context_; }

 private:
  enum class Mode { kCommandLine, kBatch };

  int run_text(std::string_view text, Mode mode);
  void run_line(std::string_view line);
  int execute(const Node& node);
  int execute_command(const Node& node);
  Streams open_streams(const std::vector<Redirect>& redirects) const;
  std::string expand(std::string_view line, Mode mode) const;
  std::string variable(std::string_view name) const;
  // A parameter (%0, %~dp0, %1, %*) at the start of `text`, just after its '%': appends its
  // value and gives the characters it takes, 0 when `text` starts with none.
  std::size_t parameter(std::string_view text, std::string& out) const;

  Host& host_;
  const CommandTable& commands_;
  Context context_;
  int batch_depth_ = 0;
  std::string batch_path_;  // the running batch file, for %0 and %~dp0
};

// A batch file named inside a batch takes over from it, as in cmd (no return to the caller).
struct ChainRequest {
  std::string path;
};

// Exit of the whole batch host ("exit N") or of the running batch ("exit /b N").
struct ExitRequest {
  int code = 0;
  bool batch_only = false;
};

}  // namespace host::batch
