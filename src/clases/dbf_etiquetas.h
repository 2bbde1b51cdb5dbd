#pragma once
// The index tags of an open table as the structure engine sees them, over the compound index
// layer: read, drop, build by the tag rule, rebuild all.
#include <string>
#include <string_view>
#include <vector>

#include "clases/dbf_referencia.h"

namespace xbase {
class Table;
}

namespace velmora::estructuras {

// A tag as the index layer reports it.
struct etiqueta {
  std::string nombre, tipo, clave, filtro, orden, intercalacion;
};

std::vector<etiqueta> leer_etiquetas(xbase::Table& tabla);
// Throws when the tag cannot be dropped.
void borrar_etiqueta(xbase::Table& tabla, std::string_view nombre);
// The tag rule: named by the trimmed TAG, on the trimmed KEY with the trimmed COLLATE and, when
// the trimmed FILTER is not empty, that filter; ascending and regular whatever ORDER and
// TAGTYPE say. False when the tag could not be built (the caller goes on silently).
bool construir_etiqueta(xbase::Table& tabla, const indice_referencia& indice) noexcept;
// Rebuilds every tag of the table's compound index; throws on failure.
void reindexar(xbase::Table& tabla);
// Drops every tag and with them the compound index file.
void borrar_indice(xbase::Table& tabla);

}  // namespace velmora::estructuras
