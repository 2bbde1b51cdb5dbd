#include "clases/wscript_shell.h"

#include "host/error.h"
#include "host/host.h"
#include "run_context.h"

namespace velmora {

std::vector<std::string> partir_argumentos(std::string_view argumentos) {
  std::vector<std::string> palabras;
  std::string palabra;
  bool en_palabra = false;
  bool entre_comillas = false;
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    const char c = argumentos[i];
    if ((c == ' ' || c == '\t') && !entre_comillas) {
      if (en_palabra) palabras.push_back(std::move(palabra));
      palabra.clear();
      en_palabra = false;
      continue;
    }
    en_palabra = true;
    if (c == '\\') {
      std::size_t barras = 0;
      while (i < argumentos.size() && argumentos[i] == '\\') ++barras, ++i;
      if (i < argumentos.size() && argumentos[i] == '"') {
        // 2n backslashes before a quote are n of them and the quote opens or closes; 2n + 1
        // are n of them and a quote of the text.
        palabra.append(barras / 2, '\\');
        if (barras % 2 == 1)
          palabra += '"';
        else
          entre_comillas = !entre_comillas;
      } else {
        palabra.append(barras, '\\');
        --i;
      }
    } else if (c == '"') {
      entre_comillas = !entre_comillas;
    } else {
      palabra += c;
    }
  }
  if (en_palabra) palabras.push_back(std::move(palabra));
  return palabras;
}

std::string argumento_de_linea(std::string_view texto) {
  if (!texto.empty() && texto.find_first_of(" \t\"") == std::string_view::npos)
    return std::string(texto);
  std::string linea = "\"";
  std::size_t barras = 0;
  for (char c : texto) {
    if (c == '\\') {
      ++barras;
      continue;
    }
    // Backslashes before a quote of the text are doubled, and the quote gets one of its own.
    linea.append(c == '"' ? barras * 2 + 1 : barras, '\\');
    barras = 0;
    linea += c;
  }
  // Before the closing quote, backslashes are doubled so that it stays a closing quote.
  linea.append(barras * 2, '\\');
  return linea + "\"";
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
