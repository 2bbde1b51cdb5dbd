#pragma once
// A data table opened for one operation of the structure engine, with its structural index
// attached so that every write and structure change keeps the tags current, and the tag
// operations the engine needs: read, drop, build by the tag rule, rebuild all. The table is
// the operation's own: it is opened beside the run's sets of open tables (with the current
// set's folders and environment), so that no other index can be attached to it, and it is
// closed when the object goes, however the operation ends. The work-area name only names it
// in the error logs.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "clases/dbf_referencia.h"
#include "xbase/cdx/table_index.h"
#include "xbase/field.h"
#include "xbase/table.h"

namespace xbase {
class Session;
class TableIndex;
}  // namespace xbase

namespace velmora::estructuras {

// A tag as the index layer reports it.
struct etiqueta {
  std::string nombre, tipo, clave, filtro, orden, intercalacion;
};

// Whether a tag is as its INDICES row describes it: type, key, filter and collation, each
// trimmed; keys and filters compared without regard to letter case outside their literals.
bool coincide(const etiqueta& tag, const indice_referencia& fila);

// The tag that the tag rule builds for an INDICES row: named by the trimmed TAG, on the
// trimmed KEY with the trimmed COLLATE and, when the trimmed FILTER is not empty, that filter;
// ascending and regular whatever ORDER and TAGTYPE say.
xbase::TagSpec regla_de_etiqueta(const indice_referencia& fila);

class tabla_indexada {
 public:
  // Opens the table under `alias`; Error(114) or Error(12) when its index does not fit it,
  // unless `reconstruir` asks for such an index to be built again from the rows.
  tabla_indexada(xbase::Session& sesion, const std::string& ruta, std::string alias, bool exclusiva,
                 bool reconstruir = false);
  // Creates the table (opened exclusively) under `alias`.
  tabla_indexada(xbase::Session& sesion, const std::string& ruta,
                 const std::vector<xbase::FieldSpec>& columnas, std::string alias);
  tabla_indexada(const tabla_indexada&) = delete;
  tabla_indexada& operator=(const tabla_indexada&) = delete;
  ~tabla_indexada();

  xbase::Table& tabla() { return tabla_; }
  const std::string& alias() const { return alias_; }

  std::vector<etiqueta> etiquetas() const;
  // Throws when the tag cannot be dropped.
  void borrar_etiqueta(std::string_view nombre);
  // The tag rule: named by the trimmed TAG, on the trimmed KEY with the trimmed COLLATE and,
  // when the trimmed FILTER is not empty, that filter; ascending and regular whatever ORDER
  // and TAGTYPE say. False when it could not be built (the caller goes on silently).
  bool construir_etiqueta(const indice_referencia& indice) noexcept;
  // Rebuilds every tag; throws on failure.
  void reindexar();
  // Drops every tag, and with the last one the compound index file.
  void borrar_indice();
  // The table's next rewrite (a structure change) leaves the tags `omitir` out of its index
  // and builds the rows `construir` into it by the tag rule (each that can be built).
  void planear_reconstruccion(std::vector<std::string> omitir,
                              const std::vector<indice_referencia>& construir = {});
  // Runs `cambios`, whose tag drops and builds through this object go to a copy of the index
  // file beside the table; the copy is swapped in as one step after `antes_del_cambio`
  // (which may throw to leave the index as it was).
  void en_copia(const std::function<void()>& cambios,
                const std::function<void()>& antes_del_cambio);

 private:
  void adjuntar(bool reconstruir);
  xbase::TableIndex& activo() const { return copia_ ? *copia_ : *indice_; }

  std::string alias_;
  xbase::Table tabla_;
  std::shared_ptr<xbase::TableIndex> indice_;
  xbase::TableIndex* copia_ = nullptr;  // while en_copia runs its changes
};

}  // namespace velmora::estructuras
