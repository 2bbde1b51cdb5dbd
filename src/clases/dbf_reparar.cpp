// Re-index, repair and the single-table index rebuild.
#include <cmath>

#include "clases/dbf.h"
#include "clases/dbf_comun.h"
#include "clases/dbf_etiquetas.h"
#include "host/host.h"
#include "run_context.h"
#include "xbase/error.h"
#include "xbase/session.h"

namespace velmora {

namespace {

// The settings key of the outside program that repairs a damaged table.
constexpr std::string_view programa_de_reparacion = "tools.table_repair";

std::string por_ciento(double porcentaje) {
  return std::to_string(static_cast<long long>(std::llround(porcentaje)));
}

}  // namespace

bool dbf::reindexar_tablas() {
  return false;
}

void dbf::reparar(const std::string& ruta) {
  const auto programa = run_.host.settings().text(programa_de_reparacion);
  if (!programa || programa->empty()) return;
  try {
    run_.host.processes().run(
        {*programa, run_.host.files().native(ruta), "3", "", "64", "true", "true"});
  } catch (const host::Error&) {
    // The next try finds the table as it was.
  }
}

bool dbf::reindexar_tablas(std::string_view tccarpeta) {
  xbase::Session& s = sesion();
  bool todas = true;
  for (const std::string& archivo : estructuras::archivos_dbf(run_.host.files(), tccarpeta)) {
    if (archivo.empty() || estructuras::es_tabla_recursos(archivo)) continue;
    try {
      const std::string ruta = std::string(tccarpeta) + archivo;
      const std::string alias = nuevo_alias();
      anotar_apertura(ruta, alias, true);
      // A stale index is what a re-index is for: it is built again rather than refused.
      estructuras::tabla_indexada(s, ruta, alias, true, true).reindexar();
    } catch (const std::exception&) {
      todas = false;
    }
  }
  return todas;
}

bool dbf::reparar_tablas(std::string_view tccarpeta, const progreso& avance, bool tlnoreindexar) {
  xbase::Session& s = sesion();
  const host::FileSystem& files = run_.host.files();
  const std::string carpeta = estructuras::carpeta_con_barra(tccarpeta);
  const std::string carpeta_por_defecto =
      s.default_folder().empty() ? std::string() : files.absolute(s.default_folder());
  std::string camino;
  for (const std::string& uno : s.search_path()) camino += (camino.empty() ? "" : ";") + uno;

  const std::string alias_tablas = nuevo_alias();
  estructuras::cierre cierre_tablas(s, alias_tablas);
  xbase::OpenOptions opciones;
  opciones.alias = alias_tablas;
  opciones.again = true;
  opciones.select = false;
  xbase::Table& tablas = s.use("TABLAS", opciones);
  const double total = tablas.record_count();
  const std::vector<std::string> nombres = estructuras::leer_tablas(tablas);

  bool todas = true;
  int examinadas = 0;
  for (const std::string& nombre : nombres) {
    ++examinadas;
    if (estructuras::es_tabla_recursos(nombre)) continue;
    const double porcentaje = examinadas * 100.0 / total;
    const std::string pc = por_ciento(porcentaje);
    const std::string ruta = carpeta + estructuras::mayusculas(nombre);
    avance("Examinando la tabla  : " + ruta + " " + pc + " % completado", porcentaje);
    if (!estructuras::nombre_de_tabla_seguro(nombre)) {
      todas = false;
      continue;
    }
    bool abierta = false;
    bool existe = false;
    for (int intento = 0; intento < 3 && !abierta; ++intento) {
      if (!files.file_exists(ruta)) continue;
      existe = true;
      const std::string alias = nuevo_alias();
      try {
        anotar_apertura(ruta, alias, true);
        estructuras::tabla_indexada tabla(s, ruta, alias, true);
        avance("La tabla  " + ruta + " se abrio correctamente " + pc + " % completado", porcentaje);
        if (!tlnoreindexar) {
          tabla.reindexar();
          avance("Indexando tabla  " + ruta + " " + pc + " % completado", porcentaje);
        }
        abierta = true;
      } catch (const xbase::Error& error) {
        switch (error.condition()) {
          case xbase::condition::damaged:
            avance("Reparando tabla " + ruta + "  " + pc + " % completado", porcentaje);
            reparar(ruta);
            s.set_default_folder(carpeta_por_defecto);
            s.set_search_path(camino);
            break;
          case xbase::condition::index_mismatch:
            avance("Tabla " + ruta + " esta dañada error 114 " + pc + " % completado", porcentaje);
            break;
          case xbase::condition::variable_not_found:
            avance("Tabla " + ruta + " esta dañada error 12 " + pc + " % completado", porcentaje);
            break;
          default:
            break;
        }
      } catch (const host::Error&) {
        // Any other failure: the next try follows.
      }
    }
    if (existe && !abierta) todas = false;
  }
  return todas;
}

void dbf::recrear_indice(std::string_view tcruta_tabla, std::string_view tccarpeta_datos) {
  xbase::Session& s = sesion();
  const host::FileSystem& files = run_.host.files();
  const std::string ruta(tcruta_tabla);
  const auto corte = ruta.find_last_of("\\/:");
  const std::string archivo = corte == std::string::npos ? ruta : ruta.substr(corte + 1);
  const auto punto = archivo.find_last_of('.');
  const std::string base = punto == std::string::npos ? archivo : archivo.substr(0, punto);
  const std::string indice = estructuras::carpeta_con_barra(tccarpeta_datos) + base + ".cdx";

  // The table must open before its index goes: a table that cannot be opened keeps it.
  {
    xbase::Table tabla =
        xbase::Table::open(files, ruta, xbase::OpenMode::exclusive, s.environment());
    if (files.file_exists(indice)) files.remove_file(indice);
    tabla.set_structural_index(false);
    tabla.close();
  }

  const std::string alias_tabla = nuevo_alias();
  anotar_apertura(ruta, alias_tabla, true);
  estructuras::tabla_indexada tabla(s, ruta, alias_tabla, true);
  const std::string alias_indices = nuevo_alias();
  estructuras::cierre cierre_indices(s, alias_indices);
  xbase::Table& indices = abrir("INDICES", alias_indices, false);
  for (const estructuras::indice_referencia& fila : estructuras::leer_indices(indices)) {
    if (estructuras::mismo_nombre(fila.tabla, archivo)) tabla.construir_etiqueta(fila);
  }
}

}  // namespace velmora
