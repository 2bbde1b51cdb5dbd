#include "clases/tabla_registro.h"

#include "host/error.h"
#include "xbase/decimal.h"

namespace velmora {

TablaIndexada::TablaIndexada(xbase::Session& session, std::string_view nombre, std::string alias,
                             bool completa)
    : area_(session, nombre, std::move(alias)), indice_(xbase::TableIndex::attach(*area_)) {
  if (completa && area_->has_structural_index() && !indice_->has_file())
    throw host::Error("Structural .CDX file is not found.", 1707);
}

namespace valor_columna {

xbase::Value fechahora(const xbase::Field& campo, const host::DateTime& t) {
  const xbase::Date dia{t.year, t.month, t.day};
  switch (campo.type) {
    case xbase::FieldType::date:
      return xbase::Value(dia);
    case xbase::FieldType::character:
    case xbase::FieldType::varchar:
      return xbase::Value(host::format_yyyymmdd(t) + host::format_hhmmss(t));
    default:
      return xbase::Value(xbase::DateTime::from_parts(dia, t.hour, t.minute, t.second));
  }
}

xbase::Value numero(const xbase::Field& campo, long long n) {
  switch (campo.type) {
    case xbase::FieldType::integer:
      return xbase::Value(static_cast<std::int32_t>(n));
    case xbase::FieldType::double_:
    case xbase::FieldType::floating:
      return xbase::Value(static_cast<double>(n));
    case xbase::FieldType::character:
    case xbase::FieldType::varchar:
    case xbase::FieldType::memo:
      return xbase::Value(std::to_string(n));
    default:
      return xbase::Value(xbase::Decimal(n));
  }
}

}  // namespace valor_columna
}  // namespace velmora
