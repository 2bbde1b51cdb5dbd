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

  // Starts `programa` (a Windows path, taken whole) with `argumentos` split at blanks as a
  // program reads an unquoted command line, in its default window, without waiting.
  // Throws host::Error when it cannot be started.
  void Run(std::string_view programa, std::string_view argumentos = {}) const;

 private:
  RunContext& run_;
};

// The words of an unquoted command line: runs of blanks separate them.
std::vector<std::string> partir_argumentos(std::string_view argumentos);

}  // namespace velmora
