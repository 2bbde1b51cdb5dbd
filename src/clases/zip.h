#pragma once
// The compression wrapper `zip`: packs and extracts standard ZIP archives (libzip) with the
// options of the two-part compression library that it stands for. Its library files,
// "aZip32.dll" and "aUnZip32.dll", must lie in the program folder or on the search path.
#include <string>
#include <string_view>

namespace velmora {

struct RunContext;

class zip {
 public:
  static constexpr std::string_view libreria_compresion = "aZip32.dll";
  static constexpr std::string_view libreria_extraccion = "aUnZip32.dll";

  explicit zip(RunContext& run) : run_(run) {}

  bool subdirectorios = true;
  bool entrardirectorio = false;
  bool entrardirectoriovacio = false;
  int compresion = 2;  // 0 none, 1 least, 2 normal, 3 best
  std::string archivozip;
  std::string archivosincluir;  // entries separated by "|"
  std::string archivosexcluir;
  std::string contraseña;
  std::string comentario;
  int guardarestructura = 1;  // 0 names only, 1 paths below the included folder, 2 full paths
  int multivolumenes = 0;
  std::string directoriodestino;
  int restaurarestructura = 1;
  int freshen = 1;
  int sobrescribir = 11;  // 10 ask, 11 always, 12 never
  std::string archivosextraer;
  int incluirarchivosocultos = 0;
  int incluirarchivossololectura = 0;
  int incluirarchivosdelsistema = 0;
  bool crear_carpeta_descomprimir = false;

  // Adds a path or pattern to the inclusion list ("-": to the exclusion list).
  void agregar(std::string_view tcArchivo, std::string_view tcOpcion = {});
  // The number of files packed; 0 after a failed check. Errors of the archive itself
  // (host::Error) reach the caller.
  int comprimir();
  // The number of files extracted; 0 after a failed check. Entries whose names would land
  // outside the destination are never written.
  int descomprimir();
  // Offered for compatibility; it has no effect.
  void quitar(std::string_view, std::string_view) {}

 private:
  RunContext& run_;
};

// The values handed to the archive library after their clamps.
namespace zip_clamps {
int flag(int value);              // above 1 -> 1
int level(int compresion);        // outside 0..3 -> 2
int structure(int guardar);       // into 0..2
int overwrite(int sobrescribir);  // into 10..12
}  // namespace zip_clamps

}  // namespace velmora
