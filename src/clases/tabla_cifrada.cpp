#include "clases/tabla_cifrada.h"

#include "clases/cryp.h"
#include "clases/text.h"
#include "host/codepage.h"
#include "host/error.h"

namespace velmora::tabla_cifrada {

bool tiene_registro(xbase::Table& tabla) {
  tabla.go_top();
  return !tabla.eof();
}

std::string almacenado(xbase::Table& tabla, std::string_view campo) {
  return text::trim(tabla.get(campo).text());
}

std::string leer(xbase::Table& tabla, const cryp& cifra, std::string_view campo) {
  return cifra.desencriptar(almacenado(tabla, campo));
}

bool cabe(xbase::Table& tabla, std::string_view campo, const std::string& valor) {
  const auto at = tabla.structure().find(campo);
  return at && host::cp1252::from_utf8(valor).size() <=
                   static_cast<std::size_t>(tabla.structure()[*at].width);
}

std::optional<std::vector<xbase::Assignment>> cifrar(
    xbase::Table& tabla, const cryp& cifra,
    const std::vector<std::pair<std::string_view, std::string>>& valores, std::string& error) {
  std::vector<xbase::Assignment> cambios;
  for (const auto& [campo, valor] : valores) {
    std::string cifrado;
    try {
      cifrado = cifra.encriptar(valor);
    } catch (const host::Error&) {
      error = "El dato " + std::string(campo) + " contiene un carácter que no se puede cifrar";
      return std::nullopt;
    }
    if (!cabe(tabla, campo, cifrado)) {
      error = "El dato " + std::string(campo) + " no cabe en la tabla de configuración";
      return std::nullopt;
    }
    cambios.emplace_back(campo, xbase::Value(std::move(cifrado)));
  }
  return cambios;
}

}  // namespace velmora::tabla_cifrada
