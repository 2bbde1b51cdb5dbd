#pragma once
// What the business figures share for reading the product's tables: a table opened again for
// one figure with its structural index, the date walk along a tag whose keys begin with a
// date as YYYYMMDD, and the values read the way the figures compare them (a missing value is
// empty, zero or false).
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "clases/work_area.h"
#include "xbase/cdx/table_index.h"
#include "xbase/date.h"
#include "xbase/decimal.h"
#include "xbase/expr/expression.h"
#include "xbase/field.h"
#include "xbase/value.h"

namespace velmora {

struct RunContext;
struct error_capturado;

namespace negocio {

// A column looked up once for a walk, so rows are read by number. A name the table lacks keeps
// only its name: reading it fails where and as a read by name does.
struct columna_fija {
  static constexpr std::size_t sin_numero = static_cast<std::size_t>(-1);
  std::string_view nombre;  // the routine's literal
  std::size_t numero = sin_numero;
};

// Column numbers by name, for routines that name the same columns row after row. A name is
// looked for once per place its text lies (the names are the routines' literals) and checked
// against the column found each time, so a name from anywhere finds its column.
class columnas {
 public:
  std::size_t de(const xbase::Structure& estructura, std::string_view nombre) const;
  // The same for a column looked up once (by name when it was not found then).
  static columna_fija fijar(const xbase::Structure& estructura, std::string_view nombre);
  std::size_t de(const xbase::Structure& estructura, const columna_fija& c) const {
    return c.numero != columna_fija::sin_numero ? c.numero : de(estructura, c.nombre);
  }

 private:
  struct entrada {
    const char* texto = nullptr;
    std::size_t largo = 0;
    std::size_t numero = 0;
  };
  mutable std::array<entrada, 256> entradas_{};  // by a hash of where the name lies
};

// What the accessors of tabla make of a column's value.
std::string texto_de(const xbase::Value& v);
xbase::Decimal numero_de(const xbase::Value& v);
bool logico_de(const xbase::Value& v);
xbase::Date fecha_de(const xbase::Value& v);
bool vacio_de(const xbase::Value& v);

class tabla {
 public:
  // Opens the table a second time, sharing it, under a fresh work-area name of the current
  // set of open tables, ordered by `etiqueta` when one is given.
  tabla(RunContext& run, std::string_view nombre, std::string_view etiqueta = {});
  // Opens the table itself under a fixed work-area name (host::Error when the name or the
  // table is in use in the set already).
  tabla(RunContext& run, std::string_view nombre, std::string alias, std::string_view etiqueta);
  // A work area that is open already (in its own order), left open when the object goes.
  tabla(xbase::Session& session, std::string_view alias_abierto);

  xbase::Table& operator*() { return *tabla_; }
  xbase::Table* operator->() { return tabla_; }
  const std::string& alias() const { return alias_; }

  void ordenar(std::string_view etiqueta);
  // SEEK on the current order; with `cerca`, a miss leaves the row with the nearest following
  // key current (or the end). True when the key was found.
  bool buscar(const xbase::Value& clave, bool cerca = false);

  std::string texto(std::string_view campo) const;  // as stored, blanks included
  xbase::Decimal numero(std::string_view campo) const;
  bool logico(std::string_view campo) const;
  xbase::Date fecha(std::string_view campo) const;
  // Blank text, zero or null: an empty CAENUM, whatever its column type.
  bool vacio(std::string_view campo) const;
  // The column's bytes on the current row as the file holds them (code page 1252, blanks
  // kept), valid until the table moves.
  std::string_view crudo(std::string_view campo) const;

  // The column's value on the current row, read into a value this object keeps for the column
  // (no new value per row); it lives until the column is read again.
  const xbase::Value& leido(std::string_view campo) const;
  std::size_t columna(std::string_view campo) const;

  // The same reads by a column looked up once.
  columna_fija fijar(std::string_view campo) const {
    return columnas::fijar(tabla_->structure(), campo);
  }
  std::size_t columna(const columna_fija& c) const { return columnas_.de(tabla_->structure(), c); }
  std::string texto(const columna_fija& c) const { return texto_en(columna(c)); }
  xbase::Decimal numero(const columna_fija& c) const { return numero_en(columna(c)); }
  bool logico(const columna_fija& c) const { return logico_en(columna(c)); }
  xbase::Date fecha(const columna_fija& c) const { return fecha_de(leido_en(columna(c))); }
  bool vacio(const columna_fija& c) const { return vacio_de(leido_en(columna(c))); }
  std::string_view crudo(const columna_fija& c) const { return tabla_->view().raw(columna(c)); }

  // A tag's key expression, compiled against the table, and its text on the current row.
  xbase::Expression expresion(std::string_view etiqueta) const;
  std::string clave(const xbase::Expression& expresion) const;

 private:
  std::string texto_en(std::size_t numero) const;
  xbase::Decimal numero_en(std::size_t numero) const;
  bool logico_en(std::size_t numero) const;
  const xbase::Value& leido_en(std::size_t numero) const;

  std::optional<WorkArea> area_;  // empty for a work area opened by someone else
  std::string alias_;
  xbase::Table* tabla_;
  std::shared_ptr<xbase::TableIndex> indice_;
  columnas columnas_;
  mutable std::vector<xbase::Value> leidos_;  // by column
};

// A result cursor of a figure: created in the set of open tables (replacing one of that name),
// with its index tags, left open for the caller when the object goes.
class cursor_resultado {
 public:
  struct etiqueta {
    std::string nombre;
    std::string clave;
  };
  cursor_resultado(xbase::Session& session, std::string_view alias,
                   const std::vector<xbase::FieldSpec>& columnas,
                   const std::vector<etiqueta>& etiquetas = {});
  // Moved, never copied: the last cell points into the kept sums.
  cursor_resultado(cursor_resultado&&) = default;
  cursor_resultado& operator=(cursor_resultado&&) = default;
  cursor_resultado(const cursor_resultado&) = delete;
  cursor_resultado& operator=(const cursor_resultado&) = delete;

  xbase::Table& operator*() { return *tabla_; }
  xbase::Table* operator->() { return tabla_; }
  const std::string& alias() const { return alias_; }
  void ordenar(std::string_view nombre, bool descendente = false);
  bool buscar(const xbase::Value& clave);
  // Adds to a numeric column of the current row.
  void sumar(std::string_view campo, const xbase::Decimal& importe);
  // The same for a walk that adds to the same cells document after document: the cell's sum
  // is kept here and written by volcar(), once. A sum that the column would not hold exactly
  // (too long for it, or with more decimals) is written at once, so what the cursor holds in
  // the end is what sumar() document by document gives.
  void acumular(std::string_view campo, const xbase::Decimal& importe);
  void acumular(const columna_fija& c, const xbase::Decimal& importe);
  // Writes the sums kept; the cursor stays on the row it was on.
  void volcar();
  columna_fija fijar(std::string_view campo) const {
    return columnas::fijar(tabla_->structure(), campo);
  }

 private:
  void sumar_en(std::size_t numero, const xbase::Decimal& importe);
  void acumular_en(std::size_t numero, const xbase::Decimal& importe);

  std::string alias_;
  xbase::Table* tabla_;
  std::shared_ptr<xbase::TableIndex> indice_;
  columnas columnas_;
  // Kept sums by record number and column.
  std::unordered_map<std::uint64_t, xbase::Decimal> sumas_;
  // The cell added to last (0 for none) and its kept sum; map nodes stay where they are.
  std::uint64_t ultima_celda_ = 0;
  xbase::Decimal* ultima_suma_ = nullptr;
};

xbase::FieldSpec columna_texto(std::string nombre, int ancho);
xbase::FieldSpec columna_numero(std::string nombre, int ancho, int decimales = 0);
xbase::FieldSpec columna_fecha(std::string nombre);

// Visits the rows of the table's order from the first key not lower than `inicio` (nothing
// when every key is lower) while `seguir` holds for the current row.
void recorrer(tabla& t, const std::string& inicio, const std::function<bool()>& seguir,
              const std::function<void()>& visitar);
// Visits the rows whose key in the current order begins with `prefijo` (the tag `etiqueta`).
void recorrer_prefijo(tabla& t, std::string_view etiqueta, const std::string& prefijo,
                      const std::function<void()>& visitar);
// The date walk: from the first row keyed on or after `desde` while the date in `campo`, as
// YYYYMMDD, is not after `hasta`.
void recorrer_periodo(tabla& t, std::string_view campo, const xbase::Date& desde,
                      const xbase::Date& hasta, const std::function<void()>& visitar);

// Upper case of a text (ASCII letters and the Spanish accented ones).
std::string mayusculas(std::string_view s);
bool contiene(std::string_view texto, std::string_view parte);
// `parte` is not empty and lies inside `texto` (the platform's $ operator on a trimmed text).
bool es_parte_de(std::string_view parte, std::string_view texto);

// What a business routine's handler keeps of an exception: its number, message and the
// routine that was running.
error_capturado capturar(const std::exception& e, std::string_view procedimiento);
// The name or value that the platform's message refers to (the text between its quotes);
// empty when none.
std::string parametro_de(const std::exception& e);

}  // namespace negocio
}  // namespace velmora
