#include "clases/secuencia.h"

#include "clases/text.h"
#include "host/error.h"
#include "xbase/cdx/table_index.h"
#include "xbase/error.h"

namespace velmora {

std::string id_de_secuencia(std::int64_t n) {
  std::string digitos = std::to_string(n);
  if (digitos.size() < 10) digitos.insert(0, 10 - digitos.size(), '0');
  return digitos;
}

tabla_numerada::tabla_numerada(xbase::Session& sesion, std::string_view nombre, std::string alias)
    : area_(sesion, nombre, std::move(alias)) {}

tabla_numerada::~tabla_numerada() = default;

void tabla_numerada::con_tabla_bloqueada(const std::function<void()>& cuerpo) {
  xbase::Table& tabla = *area_;
  if (!tabla.lock_file())
    throw xbase::Error(xbase::condition::file_in_use_other,
                       "File is in use by another user: " + tabla.name() + ".");
  struct liberar {
    xbase::Table& tabla;
    ~liberar() { tabla.unlock_all(); }
  } al_salir{tabla};
  // The index is read under the lock: while another machine appends, its table and its index
  // file disagree on the record count for a moment.
  if (!indice_) indice_ = xbase::TableIndex::attach(tabla);
  cuerpo();
}

std::string tabla_numerada::siguiente_id() {
  xbase::Table& tabla = *area_;
  if (!indice_ || !tabla.file_locked())
    throw host::Error("A sequence number is drawn only under the table lock: " + tabla.name());
  indice_->set_order(tabla, "ID", true);
  std::int64_t mayor = 0;
  tabla.scan([&](const xbase::RecordView& fila) {
    if (fila.deleted()) return true;
    mayor = text::val(text::trim(fila.get("ID").text()));
    return false;
  });
  indice_->set_order(tabla, "");
  return id_de_secuencia(mayor + 1);
}

std::string tabla_numerada::agregar(std::vector<xbase::Assignment> valores) {
  std::string id;
  con_tabla_bloqueada([&] {
    id = siguiente_id();
    valores.emplace_back("ID", xbase::Value(id));
    area_->append(valores);
  });
  return id;
}

}  // namespace velmora
