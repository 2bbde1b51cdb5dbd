#include "clases/dbf_etiquetas.h"

#include "clases/dbf_comun.h"
#include "xbase/cdx/table_index.h"
#include "xbase/session.h"
#include "xbase/table.h"

namespace velmora::estructuras {

bool coincide(const etiqueta& tag, const indice_referencia& fila) {
  return recortar(tag.tipo) == fila.tagtype && misma_expresion(tag.clave, fila.key) &&
         misma_expresion(tag.filtro, fila.filter) && recortar(tag.intercalacion) == fila.collate;
}

xbase::TagSpec regla_de_etiqueta(const indice_referencia& fila) {
  xbase::TagSpec spec;
  spec.name = recortar(fila.tag);
  spec.key = recortar(fila.key);
  spec.filter = recortar(fila.filter);
  spec.collation = recortar(fila.collate);
  return spec;
}

tabla_indexada::tabla_indexada(xbase::Session& sesion, const std::string& ruta, std::string alias,
                               bool exclusiva, bool reconstruir)
    : alias_(std::move(alias)),
      tabla_(xbase::Table::open(sesion.files(), sesion.resolve(ruta),
                                exclusiva ? xbase::OpenMode::exclusive : xbase::OpenMode::shared,
                                sesion.environment())) {
  adjuntar(reconstruir);
}

tabla_indexada::tabla_indexada(xbase::Session& sesion, const std::string& ruta,
                               const std::vector<xbase::FieldSpec>& columnas, std::string alias)
    : alias_(std::move(alias)),
      tabla_(xbase::Table::create(sesion.files(), ruta, columnas, sesion.environment())) {
  adjuntar(false);
}

void tabla_indexada::adjuntar(bool reconstruir) {
  try {
    indice_ = xbase::TableIndex::attach(
        tabla_, reconstruir ? xbase::OnMismatch::rebuild : xbase::OnMismatch::refuse);
  } catch (...) {
    tabla_.close();
    throw;
  }
}

tabla_indexada::~tabla_indexada() {
  try {
    if (tabla_.is_open()) tabla_.close();
  } catch (const std::exception&) {
    // Cleanup on the way out of an operation: nothing more can be done with the table.
  }
}

std::vector<etiqueta> tabla_indexada::etiquetas() const {
  std::vector<etiqueta> salida;
  for (const xbase::TagDescription& tag : activo().tags()) {
    salida.push_back({tag.name, tag.type, tag.key, tag.filter, tag.order, tag.collation});
  }
  return salida;
}

void tabla_indexada::borrar_etiqueta(std::string_view nombre) {
  activo().delete_tag(tabla_, nombre);
}

bool tabla_indexada::construir_etiqueta(const indice_referencia& indice) noexcept {
  try {
    activo().create_tag(tabla_, regla_de_etiqueta(indice));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void tabla_indexada::reindexar() {
  indice_->reindex(tabla_);
}

void tabla_indexada::borrar_indice() {
  activo().delete_all_tags(tabla_);
}

void tabla_indexada::planear_reconstruccion(std::vector<std::string> omitir,
                                            const std::vector<indice_referencia>& construir) {
  std::vector<xbase::TagSpec> specs;
  for (const indice_referencia& fila : construir) specs.push_back(regla_de_etiqueta(fila));
  indice_->plan_rebuild(std::move(omitir), std::move(specs));
}

void tabla_indexada::en_copia(const std::function<void()>& cambios,
                              const std::function<void()>& antes_del_cambio) {
  indice_->change_staged(
      tabla_,
      [&](xbase::TableIndex& copia) {
        struct fin {
          xbase::TableIndex*& copia;
          ~fin() { copia = nullptr; }
        } al_salir{copia_};
        copia_ = &copia;
        cambios();
      },
      antes_del_cambio);
}

}  // namespace velmora::estructuras
