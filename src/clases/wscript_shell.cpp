#include "clases/wscript_shell.h"

#include "host/error.h"
#include "host/host.h"
#include "run_context.h"

namespace velmora {

std::vector<std::string> partir_argumentos(std::string_view argumentos) {
  std::vector<std::string> palabras;
  std::string palabra;
  for (char c : argumentos) {
    if (c == ' ' || c == '\t') {
      if (!palabra.empty()) palabras.push_back(std::move(palabra));
      palabra.clear();
    } else {
      palabra += c;
    }
  }
  if (!palabra.empty()) palabras.push_back(std::move(palabra));
  return palabras;
}

void wscript_shell::Run(std::string_view programa, std::string_view argumentos) const {
  const host::FileSystem& files = run_.host.files();
  if (!files.file_exists(programa))
    throw host::Error("The system cannot find the file specified: " + std::string(programa), 2);
  std::vector<std::string> argv{files.native(programa)};
  for (std::string& palabra : partir_argumentos(argumentos)) argv.push_back(std::move(palabra));
  host::ProcessOptions opciones;
  if (!CurrentDirectory.empty()) opciones.working_dir = files.native(CurrentDirectory);
  if (!run_.host.processes().start(argv, opciones))
    throw host::Error("The program could not be started: " + std::string(programa), 193);
}

}  // namespace velmora
