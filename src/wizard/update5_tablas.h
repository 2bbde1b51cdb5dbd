#pragma once
// A table's files (DBF, CDX, FPT) copied into the data folder as one set: staged beside their
// targets, checked, swapped in together and only then deleted from where they came, so a copy
// that fails leaves the data folder's old set whole and the source in place.
#include <string>
#include <string_view>
#include <vector>

namespace host {
class FileSystem;
}

namespace velmora {

// The files of one table: the names that share its stem, in the order they were met.
struct archivos_tabla {
  std::string tabla;  // the stem, lower case
  std::vector<std::string> nombres;
};

// Groups file names by their stem ("CLIENTES.DBF" and "clientes.cdx" are one table).
std::vector<archivos_tabla> agrupar_por_tabla(const std::vector<std::string>& nombres);

// Copies the table's files from `origen` into `datos` (both with a trailing backslash) as one
// set, then deletes the copied sources. With `abrir_antes`, the staged table must open with
// its index and memo file (the data folder's memo file when the set brings none) before it
// goes in. Throws host::Error with both folders as they were.
void mover_tabla(const host::FileSystem& files, const std::string& origen, const std::string& datos,
                 const archivos_tabla& tabla, bool abrir_antes = false);

// Finishes or undoes a set that a kill cut off in the data folder; nothing when there is none.
void recuperar_tablas(const host::FileSystem& files, const std::string& datos);

}  // namespace velmora
