#pragma once
// The one-record tables of the machine configuration (`config`, `empresa`): every value stored
// as the settings cipher's form of its trimmed text, in a character field that must hold it.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/table.h"

namespace velmora {

class cryp;

namespace tabla_cifrada {

// The first record is there; it becomes the current one.
bool tiene_registro(xbase::Table& tabla);
// A field's stored form, trimmed, and its deciphered text.
std::string almacenado(xbase::Table& tabla, std::string_view campo);
std::string leer(xbase::Table& tabla, const cryp& cifra, std::string_view campo);
// The stored form fits its field (a form cut by its field would never decipher again).
bool cabe(xbase::Table& tabla, std::string_view campo, const std::string& valor);

// The enciphered assignments of the values, ready for one rewrite. Nullopt when one of them
// cannot be stored, with the reason in `error`: a character the cipher refuses, or a stored
// form that does not fit its field. The reason names the field, never the value.
std::optional<std::vector<xbase::Assignment>> cifrar(
    xbase::Table& tabla, const cryp& cifra,
    const std::vector<std::pair<std::string_view, std::string>>& valores, std::string& error);

}  // namespace tabla_cifrada
}  // namespace velmora
