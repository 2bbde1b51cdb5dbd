#pragma once
// The Windows Script Host shell object ("WScript.Shell"), as far as the update engine uses it:
// a current folder and the start of a program that is not waited for.
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct RunContext;

class wscript_shell {
 public:
  explicit wscript_shell(RunContext& run) : run_(run) {}

  // Windows path of the folder the started programs run in; empty keeps the host's.
  std::string CurrentDirectory;

  // Starts `programa` (a Windows path, taken whole) with `argumentos` split into words as a
  // Windows program reads its command line, in its default window, without waiting.
  // Throws host::Error when it cannot be started.
  void Run(std::string_view programa, std::string_view argumentos = {}) const;

 private:
  RunContext& run_;
};

// The words of a command line as a Windows program's C runtime reads them: runs of blanks
// outside double quotes separate them, and backslashes escape a double quote.
std::vector<std::string> partir_argumentos(std::string_view argumentos);
// A text as one word of such a command line: as it stands when it holds no blank, tab or
// double quote, else in double quotes with its quotes and the backslashes before them escaped.
std::string argumento_de_linea(std::string_view texto);

}  // namespace velmora
