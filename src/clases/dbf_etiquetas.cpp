#include "clases/dbf_etiquetas.h"

#include "host/error.h"
#include "xbase/table.h"

namespace velmora::estructuras {

namespace {

[[noreturn]] void sin_indices() {
  throw host::Error("Indices compuestos no disponibles");
}

}  // namespace

std::vector<etiqueta> leer_etiquetas(xbase::Table& /*tabla*/) {
  return {};
}

void borrar_etiqueta(xbase::Table& /*tabla*/, std::string_view /*nombre*/) {
  sin_indices();
}

bool construir_etiqueta(xbase::Table& /*tabla*/, const indice_referencia& /*indice*/) noexcept {
  return false;
}

void reindexar(xbase::Table& /*tabla*/) {}

void borrar_indice(xbase::Table& /*tabla*/) {}

}  // namespace velmora::estructuras
