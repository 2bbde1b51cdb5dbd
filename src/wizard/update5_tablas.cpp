#include "wizard/update5_tablas.h"

#include <algorithm>

#include "host/error.h"
#include "host/files.h"
#include "host/replacement.h"
#include "host/win_path.h"
#include "xbase/cdx/table_index.h"
#include "xbase/environment.h"
#include "xbase/table.h"

namespace velmora {
namespace {

namespace wp = host::winpath;

// One journal for every table the wizard puts into the data folder: they go one at a time.
std::string base_de(const std::string& datos) {
  return datos + "~tablas";
}

bool tiene(const archivos_tabla& tabla, std::string_view extension) {
  return std::any_of(tabla.nombres.begin(), tabla.nombres.end(), [&](const std::string& n) {
    return wp::iequals(wp::extension(n), extension);
  });
}

// Opens the staged table with its index and memo file as they will stand in the data folder.
void abrir_preparada(const host::FileSystem& files, host::FileReplacement& reemplazo,
                     const std::string& datos, const archivos_tabla& tabla) {
  const auto dbf = std::find_if(tabla.nombres.begin(), tabla.nombres.end(),
                                [](const auto& n) { return wp::iequals(wp::extension(n), "dbf"); });
  if (dbf == tabla.nombres.end()) return;
  // A set without its memo file keeps the data folder's one beside the new table.
  const std::string memo = datos + tabla.tabla + ".fpt";
  if (!tiene(tabla, "fpt") && files.file_exists(memo)) reemplazo.stage_copy(memo, memo);
  const xbase::Environment entorno = xbase::Environment::working();
  xbase::Table preparada = xbase::Table::open(files, reemplazo.staging_folder() + *dbf,
                                              xbase::OpenMode::shared, entorno);
  xbase::TableIndex::attach(preparada);
  preparada.close();
}

}  // namespace

std::vector<archivos_tabla> agrupar_por_tabla(const std::vector<std::string>& nombres) {
  std::vector<archivos_tabla> tablas;
  for (const std::string& nombre : nombres) {
    const std::string tabla = wp::lower(wp::stem(nombre));
    auto grupo = std::find_if(tablas.begin(), tablas.end(),
                              [&](const archivos_tabla& t) { return t.tabla == tabla; });
    if (grupo == tablas.end()) grupo = tablas.insert(tablas.end(), archivos_tabla{tabla, {}});
    if (std::find(grupo->nombres.begin(), grupo->nombres.end(), nombre) == grupo->nombres.end())
      grupo->nombres.push_back(nombre);
  }
  return tablas;
}

void mover_tabla(const host::FileSystem& files, const std::string& origen, const std::string& datos,
                 const archivos_tabla& tabla, bool abrir_antes) {
  {
    host::FileReplacement reemplazo(files, base_de(datos));
    for (const std::string& nombre : tabla.nombres) {
      const std::string fuente = origen + nombre;
      const std::string copia = reemplazo.stage(datos + nombre);
      files.copy_file(fuente, copia, true);
      // A copy cut short (a full disk) never takes the place of a whole file.
      if (files.file_size(copia) != files.file_size(fuente))
        throw host::Error("Cannot copy file to " + datos + nombre);
    }
    if (abrir_antes) abrir_preparada(files, reemplazo, datos, tabla);
    reemplazo.commit();
  }
  for (const std::string& nombre : tabla.nombres) files.remove_file(origen + nombre);
}

void recuperar_tablas(const host::FileSystem& files, const std::string& datos) {
  if (files.folder_exists(datos)) host::FileReplacement::recover(files, base_de(datos));
}

}  // namespace velmora
