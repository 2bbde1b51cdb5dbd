#include "clases/version.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "clases/text.h"
#include "clases/webservices.h"
#include "clases/work_area.h"
#include "herramientas.h"
#include "host/error.h"
#include "run_context.h"

namespace velmora {
namespace {

// The copy kept beside the executable for the maker's earlier updater, and the one the
// executable carries (in development, the developer's tools folder holds it).
constexpr std::string_view kInfover = "INFOVER.DBF";
constexpr std::string_view kInfover2 = "INFOVER2.DBF";
// A part longer than this is held at it, so that no text can overflow the reading.
constexpr std::int64_t kParteMaxima = 1'000'000'000'000LL;

bool existe(const xbase::Session& sesion, std::string_view tabla) {
  try {
    sesion.resolve(tabla);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool modo_produccion(const RunContext& run) {
  if (!run.plModoProduccion) throw host::Error("Variable 'plModoProduccion' is not found.", 12);
  return *run.plModoProduccion;
}

// The record of `tabla`'s first row, read through a work area of its own.
template <class Leer>
void leer_primera_fila(RunContext& run, std::string_view tabla, Leer leer) {
  WorkArea area(run.session(), tabla, herramientas(run).generar_alias());
  area->go_top();
  if (!area->eof()) leer(*area);
}

// The numeric parts of a version text, without the trailing zero parts.
std::vector<std::int64_t> partes_de_version(std::string_view tcversion) {
  const std::string texto = text::trim(tcversion);
  std::vector<std::int64_t> partes;
  std::size_t i = 0;
  while (true) {
    std::int64_t parte = 0;
    for (; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i)
      parte = std::min<std::int64_t>(parte * 10 + (texto[i] - '0'), kParteMaxima);
    partes.push_back(parte);
    if (i >= texto.size() || texto[i] != '.') break;
    ++i;
  }
  while (!partes.empty() && partes.back() == 0) partes.pop_back();
  return partes;
}

}  // namespace

std::strong_ordering comparar_versiones(std::string_view a, std::string_view b) {
  return partes_de_version(a) <=> partes_de_version(b);
}

std::int64_t numero_de_version(std::string_view tcversion) {
  std::string digitos = text::trim(tcversion);
  digitos.erase(std::remove(digitos.begin(), digitos.end(), '.'), digitos.end());
  return leer_numero(digitos);
}

version::version(RunContext& run) : run_(run) {
  if (existe(run_.session(), kInfover) || existe(run_.session(), kInfover2))
    obtener_datos_sistema();
}

bool version::obtener_datos_sistema() {
  fecha = xbase::Value("");
  hora = xbase::Value("");
  version_texto.clear();
  nro = xbase::Decimal();
  sistema.clear();
  try {
    std::optional<std::string_view> tabla;
    if (!modo_produccion(run_))
      tabla = kInfover2;
    else if (existe(run_.session(), kInfover))
      tabla = kInfover;
    else if (existe(run_.session(), kInfover2))
      tabla = kInfover2;
    if (!tabla) return true;
    leer_primera_fila(run_, *tabla, [&](const xbase::Table& fila) {
      fecha = fila.get("FECHA");
      hora = fila.get("HORA");
      version_texto = text::trim(fila.get("VERSION").text());
      nro = fila.get("NRO").as_decimal();
      sistema = text::trim(fila.get("SISTEMA").text());
    });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string version::obtener_version_exe() {
  try {
    const std::string_view tabla =
        modo_produccion(run_) && !existe(run_.session(), kInfover2) ? kInfover : kInfover2;
    std::string texto;
    leer_primera_fila(run_, tabla, [&](const xbase::Table& fila) {
      texto = text::trim(fila.get("VERSION").text());
    });
    return texto;
  } catch (const std::exception&) {
    return {};
  }
}

std::int64_t version::obtener_nro_version_exe() {
  return numero_de_version(obtener_version_exe());
}

std::string version::obtener_version_web() {
  webservices ws(run_);
  return ws.obtener_version_web(sistema);
}

std::int64_t version::obtener_nro_version_web(std::string_view tcversion) {
  if (tcversion.empty()) return numero_de_version(obtener_version_web());
  return numero_de_version(tcversion);
}

}  // namespace velmora
