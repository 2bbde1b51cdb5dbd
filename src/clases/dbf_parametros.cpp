// The settings rows: the reference rows that the installed settings table lacks are added
// with their values, and on an upgrade the rows that the reference no longer has are retired.
#include <cctype>
#include <memory>
#include <set>

#include "clases/dbf.h"
#include "clases/dbf_comun.h"
#include "clases/dbf_etiquetas.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "xbase/session.h"

namespace velmora {

namespace {

std::string clave(const xbase::RecordView& fila) {
  return estructuras::mayusculas(estructuras::texto(fila, "NOMBRE"));
}

std::set<std::string> nombres(xbase::Table& tabla) {
  std::set<std::string> vistos;
  estructuras::recorrer(tabla, [&](const xbase::RecordView& fila) { vistos.insert(clave(fila)); });
  return vistos;
}

// "puesto_" + workstation number + "_carpeta_sistema": written by the product at run time
// (the price snapshots' folder of each workstation), never part of the reference.
bool es_de_puesto(std::string_view nombre) {
  constexpr std::string_view inicio = "PUESTO_";
  constexpr std::string_view fin = "_CARPETA_SISTEMA";
  if (nombre.size() <= inicio.size() + fin.size()) return false;
  if (!nombre.starts_with(inicio) || !nombre.ends_with(fin)) return false;
  const std::string_view numero =
      nombre.substr(inicio.size(), nombre.size() - inicio.size() - fin.size());
  for (char c : numero) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

void dbf::crear_parametros(std::string_view tccarpeta_sistema,
                           std::string_view tccarpeta_descarga_exe, bool /*tlactualizacion*/) {
  pasar_parametros(tccarpeta_sistema, tccarpeta_descarga_exe, false);
}

void dbf::actualizar_parametros(std::string_view tccarpeta_sistema,
                                std::string_view tccarpeta_descarga_exe, bool /*tlactualizacion*/) {
  pasar_parametros(tccarpeta_sistema, tccarpeta_descarga_exe, true);
}

void dbf::pasar_parametros(std::string_view carpeta_datos, std::string_view carpeta_descarga,
                           bool retirar) {
  xbase::Session& s = sesion();
  const std::string ruta_exe = estructuras::carpeta_con_barra(carpeta_descarga) + "PARAMETROS2.DBF";
  const std::string ruta_viejo = estructuras::carpeta_con_barra(carpeta_datos) + "PARAMETROS.DBF";
  std::unique_ptr<estructuras::tabla_indexada> tabla_exe, tabla_viejo;
  try {
    anotar_apertura(ruta_exe, "PARAM_EXE", false);
    tabla_exe = std::make_unique<estructuras::tabla_indexada>(s, ruta_exe, "PARAM_EXE", false);
    anotar_apertura(ruta_viejo, "PARAM_VIEJO", false);
    tabla_viejo =
        std::make_unique<estructuras::tabla_indexada>(s, ruta_viejo, "PARAM_VIEJO", false);
  } catch (const std::exception& error) {
    run_.dialogs.message_box(error.what());
    throw;
  }
  xbase::Table* exe = &tabla_exe->tabla();
  xbase::Table* viejo = &tabla_viejo->tabla();

  // Add pass: every reference row whose name the settings table lacks, with the values of
  // the fields that both tables have.
  std::set<std::string> presentes = nombres(*viejo);
  std::vector<std::pair<std::size_t, std::string>> comunes;  // field in PARAM_EXE, its name
  for (std::size_t i = 0; i < exe->structure().size(); ++i) {
    const std::string& campo = exe->structure()[i].name;
    if (viejo->structure().find(campo)) comunes.emplace_back(i, campo);
  }
  std::vector<std::vector<xbase::Assignment>> nuevas;
  estructuras::recorrer(*exe, [&](const xbase::RecordView& fila) {
    if (!presentes.insert(clave(fila)).second) return;
    std::vector<xbase::Assignment> valores;
    for (const auto& [indice, campo] : comunes) valores.emplace_back(campo, fila.get(indice));
    nuevas.push_back(std::move(valores));
  });
  for (const auto& valores : nuevas) {
    rastro_.paso("INSERT INTO PARAM_VIEJO FROM PARAM_EXE", viejo->path());
    viejo->append(valores);
  }
  if (!retirar) return;

  // Retire pass: rows that the reference no longer has are marked deleted (never packed),
  // except the rows the product writes for each workstation.
  const std::set<std::string> referencia = nombres(*exe);
  estructuras::recorrer(*viejo, [&](const xbase::RecordView& fila) {
    const std::string nombre = clave(fila);
    if (referencia.contains(nombre) || es_de_puesto(nombre)) return;
    rastro_.paso("DELETE IN PARAM_VIEJO", viejo->path() + " " + nombre);
    viejo->mark_deleted();
  });
}

}  // namespace velmora
