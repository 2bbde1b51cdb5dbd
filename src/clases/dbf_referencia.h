#pragma once
// The reference description of a release as the structure engine reads it: the rows of
// TABLAS, CAMPOS and INDICES, and the rules by which names are matched (blanks trimmed,
// letter case ignored, otherwise exact).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {
class RecordView;
class Table;
}  // namespace xbase

namespace velmora::estructuras {

// The platform's resource table, which no operation of the engine touches, no backup carries
// and no move takes out of the program folder; `tabla_recursos_nombre` is its file stem.
inline constexpr std::string_view tabla_recursos_nombre = "FOXUSER";
inline constexpr std::string_view tabla_recursos = "FOXUSER.DBF";

std::string recortar(std::string_view texto);
std::string mayusculas(std::string_view texto);
// Trimmed, letter case ignored, exact.
bool mismo_nombre(std::string_view a, std::string_view b);
bool es_tabla_recursos(std::string_view archivo);
// A table name from the reference becomes a file path: a plain file name only, never a
// separator, a drive or a climb.
bool nombre_de_tabla_seguro(std::string_view nombre);

struct campo_referencia {
  std::string tabla;   // trimmed
  std::string nombre;  // trimmed
  std::string tipo;    // as stored
  std::int64_t ancho = 0;
  std::int64_t decimales = 0;
  std::int64_t autoincre = 0;
};

struct indice_referencia {
  std::string tabla, tag, tagtype, key, filter, order, collate;  // each trimmed
};

// Calls `fila` for every row that is not marked deleted and that the table shows, in record
// order.
void recorrer(xbase::Table& tabla, const std::function<void(const xbase::RecordView&)>& fila);
// A field's text, trimmed ("" for a blank or null value).
std::string texto(const xbase::RecordView& fila, std::string_view campo);
// A numeric field as a whole number (0 for a blank value).
std::int64_t entero(const xbase::RecordView& fila, std::string_view campo);

// TABLAS: the trimmed NOMBRE of each row, empty ones included.
std::vector<std::string> leer_tablas(xbase::Table& tablas);
std::vector<campo_referencia> leer_campos(xbase::Table& campos);
std::vector<indice_referencia> leer_indices(xbase::Table& indices);

// Whether an xBase expression names a field, outside its text literals.
bool expresion_usa_campo(std::string_view expresion, std::string_view campo);
// Two expressions that differ only in letter case outside their text literals.
bool misma_expresion(std::string_view a, std::string_view b);

}  // namespace velmora::estructuras
