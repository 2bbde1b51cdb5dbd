/*
 * Recomputes the next number of each sales document type in two passes. The first reads the
 * documents and keeps the highest number per type in a map; the second walks the types and writes
 * that number plus one. Both passes build their key with the same function, which is what makes
 * the two tables match.
 */
#include "clases/comprob.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "clases/text.h"
#include "clases/work_area.h"
#include "herramientas.h"
#include "host/win_path.h"
#include "run_context.h"

namespace velmora {
namespace {

// Trimming and upper case make codes that differ only in padding or letter case one type. A value
// that is not text gives the empty key.
std::string clave_de_tipo(const xbase::Value& talon) {
  return talon.kind() == xbase::ValueKind::text ? host::winpath::upper(text::trim(talon.text()))
                                                : std::string();
}

}  // namespace

void comprob::recalcular_siguiente_codigo() {
  xbase::Session& session = run_.session();
  herramientas tool(run_);

  std::map<std::string, std::int64_t> mayores;
  {
    WorkArea documentos(session, "HEADVENTAS", tool.generar_alias());
    // Deleted documents count too: their numbers were given out once and stay taken.
    for (std::uint32_t recno = 1; recno <= documentos->record_count(); ++recno) {
      const xbase::RecordView fila = documentos->read(recno);
      const xbase::Value codigo = fila.get("CODIGO");
      const std::int64_t numero =
          codigo.kind() == xbase::ValueKind::text ? text::val(codigo.text()) : 0;
      // A type seen for the first time starts at 0, so a document without a usable number cannot
      // bring the result below 1.
      std::int64_t& mayor = mayores[clave_de_tipo(fila.get("TALON"))];
      mayor = std::max(mayor, numero);
    }
  }

  WorkArea tipos(session, "VENTAS_COMPROBANTES", tool.generar_alias());
  for (tipos->go_top(); !tipos->eof(); tipos->skip()) {
    const auto mayor = mayores.find(clave_de_tipo(tipos->get("CODIGO")));
    // With documents 12, 40 and a deleted 41 the type gets 42; a type without documents gets 1.
    const std::int64_t proximo = (mayor == mayores.end() ? 0 : mayor->second) + 1;
    tipos->replace("PROXIMO", xbase::Value(xbase::Decimal(proximo)));
  }
}

}  // namespace velmora
