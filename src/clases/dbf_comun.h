#pragma once
// Helpers shared by the structure engine's files: folders, run environment, work areas.
#include <string>
#include <string_view>
#include <vector>

#include "xbase/environment.h"

namespace host {
class FileSystem;
}
namespace xbase {
class Session;
}

namespace velmora::estructuras {

inline constexpr std::string_view crlf = "\r\n";

// A folder text trimmed and with its closing backslash (an empty text stays empty).
std::string carpeta_con_barra(std::string_view carpeta);
// Names of a folder's ".DBF" files; none when the folder cannot be listed.
std::vector<std::string> archivos_dbf(const host::FileSystem& files, std::string_view carpeta);
bool en_lista(const std::vector<std::string>& nombres, std::string_view nombre);

// Exact text comparison and deleted rows hidden while a run lasts; both set back at its end.
class entorno_de_corrida {
 public:
  explicit entorno_de_corrida(xbase::Environment& env, bool ocultar_borrados = true);
  entorno_de_corrida(const entorno_de_corrida&) = delete;
  entorno_de_corrida& operator=(const entorno_de_corrida&) = delete;
  ~entorno_de_corrida();

 private:
  xbase::Environment& env_;
  bool exact_;
  bool deleted_hidden_;
};

// Closes a work area when the scope ends, whatever happened inside it.
class cierre {
 public:
  cierre(xbase::Session& sesion, std::string alias) : sesion_(sesion), alias_(std::move(alias)) {}
  cierre(const cierre&) = delete;
  cierre& operator=(const cierre&) = delete;
  ~cierre();

 private:
  xbase::Session& sesion_;
  std::string alias_;
};

// Closes a work area when it is open; never throws.
void cerrar_si_abierta(xbase::Session& sesion, std::string_view alias) noexcept;

}  // namespace velmora::estructuras
