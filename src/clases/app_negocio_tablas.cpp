/*
 * Reads tables row by row through column names and gathers amounts in result cursors. A tabla
 * pairs a table with its index; its readers turn a name into a column number through columnas,
 * then take the current row's value straight from the row or through a value kept per column. The
 * recorrer functions seek in the current order and walk on from there, so the fitting tag has to
 * be set first. A cursor_resultado either writes each addition at once or keeps sums by cell until
 * volcar() writes them, which must happen before those columns are read.
 */
#include "clases/app_negocio_tablas.h"

#include "clases/errores.h"
#include "herramientas.h"
#include "host/error.h"
#include "host/win_path.h"
#include "run_context.h"
#include "xbase/cdx/tag_order.h"

namespace velmora::negocio {
namespace {

std::shared_ptr<xbase::TableIndex> indexar(xbase::Table& t, std::string_view etiqueta) {
  auto indice = xbase::TableIndex::attach(t);
  if (!etiqueta.empty()) indice->set_order(t, etiqueta);
  return indice;
}

}  // namespace

// The initializers rely on the declaration order of the members: the alias and the table come out
// of area_, and the index is attached to the table.
tabla::tabla(RunContext& run, std::string_view nombre, std::string_view etiqueta)
    : area_(std::in_place, run.session(), nombre, herramientas(run).generar_alias()),
      alias_(area_->alias()),
      tabla_(&**area_),
      indice_(indexar(*tabla_, etiqueta)) {}

// The alias is read back from the work area because the parameter has already been moved from.
tabla::tabla(RunContext& run, std::string_view nombre, std::string alias, std::string_view etiqueta)
    : area_(std::in_place, run.session(), nombre, std::move(alias), false),
      alias_(area_->alias()),
      tabla_(&**area_),
      indice_(indexar(*tabla_, etiqueta)) {}

// area_ stays empty here, so destroying this object does not close the work area.
tabla::tabla(xbase::Session& session, std::string_view alias_abierto)
    : alias_(alias_abierto), tabla_(&session.table(alias_abierto)) {
  // The index that gives the work area its order is the one to seek on.
  if (auto* orden = dynamic_cast<xbase::TagOrder*>(tabla_->order().get()))
    indice_ = orden->index().shared_from_this();
  else
    indice_ = xbase::TableIndex::attach(*tabla_);
}

void tabla::ordenar(std::string_view etiqueta) {
  indice_->set_order(*tabla_, etiqueta);
}

bool tabla::buscar(const xbase::Value& clave, bool cerca) {
  return indice_->seek(*tabla_, clave, cerca) == xbase::SeekResult::found;
}

// The slot is chosen by the address of the name's text, not by its letters. A hit therefore needs
// the same address and length, a number inside the structure and a column that still bears the
// name; a buffer reused for another name fails the last test and is looked up again. Two addresses
// that share a slot just replace each other.
std::size_t columnas::de(const xbase::Structure& estructura, std::string_view nombre) const {
  const auto lugar = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(nombre.data()));
  // The product wraps at 64 bits and its top 8 bits give 0 to 255, exactly the slots of entradas_.
  entrada& e = entradas_[(lugar * 0x9E3779B97F4A7C15ull) >> 56];
  if (e.texto == nombre.data() && e.largo == nombre.size() && e.numero < estructura.size() &&
      xbase::same_name(estructura[e.numero].name, nombre))
    return e.numero;
  const std::size_t numero = estructura.index_of(nombre);
  // Kept when the column found bears this very name; the test above would refuse any other entry
  // on the next call.
  if (xbase::same_name(estructura[numero].name, nombre)) e = {nombre.data(), nombre.size(), numero};
  return numero;
}

// The result keeps a view of the name, so the text must outlive it. A missing column is no error
// yet: de() looks it up by name when it is read.
columna_fija columnas::fijar(const xbase::Structure& estructura, std::string_view nombre) {
  const auto numero = estructura.find(nombre);
  return {nombre, numero ? *numero : columna_fija::sin_numero};
}

const xbase::Value& tabla::leido(std::string_view campo) const {
  return leido_en(columna(campo));
}

const xbase::Value& tabla::leido_en(std::size_t numero) const {
  // Sized for the whole structure on the first read, so reading another column later does not move
  // values already handed out by reference.
  if (leidos_.size() <= numero) leidos_.resize(tabla_->structure().size());
  tabla_->view().get(numero, leidos_[numero]);
  return leidos_[numero];
}

// Null and every other kind that is not text give an empty string.
std::string texto_de(const xbase::Value& v) {
  return v.kind() == xbase::ValueKind::text ? v.text() : std::string();
}

// Text, dates, flags and null all count as zero instead of failing.
xbase::Decimal numero_de(const xbase::Value& v) {
  switch (v.kind()) {
    case xbase::ValueKind::number:
    case xbase::ValueKind::integer:
    case xbase::ValueKind::floating:
      return v.as_decimal();
    default:
      return {};
  }
}

bool logico_de(const xbase::Value& v) {
  return v.kind() == xbase::ValueKind::logical && v.logical();
}

// A datetime gives its date and loses its time of day.
xbase::Date fecha_de(const xbase::Value& v) {
  if (v.kind() == xbase::ValueKind::date) return v.date();
  if (v.kind() == xbase::ValueKind::datetime) return v.datetime().date;
  return {};
}

// False counts as empty, as zero does. Kinds without a case of their own, datetime among them, are
// not empty whatever they hold.
bool vacio_de(const xbase::Value& v) {
  switch (v.kind()) {
    case xbase::ValueKind::null:
      return true;
    case xbase::ValueKind::text:
      // Holds for a text of length zero too, but a tab or line break makes the text count as
      // filled.
      return v.text().find_first_not_of(' ') == std::string::npos;
    case xbase::ValueKind::number:
    case xbase::ValueKind::integer:
    case xbase::ValueKind::floating:
      return v.as_decimal().is_zero();
    case xbase::ValueKind::date:
      return v.date().empty();
    case xbase::ValueKind::logical:
      return !v.logical();
    default:
      return false;
  }
}

namespace {

bool ascii(std::string_view bytes) {
  for (const char c : bytes)
    if ((c & 0x80) != 0) return false;
  return true;
}

}  // namespace

std::string tabla::texto(std::string_view campo) const {
  return texto_en(columna(campo));
}

std::string tabla::texto_en(std::size_t numero) const {
  // A text column without nulls whose bytes need no conversion is its bytes.
  const xbase::Field& f = tabla_->structure()[numero];
  const xbase::RecordView fila = tabla_->view();
  // A column that can be null takes the longer way, so that a null comes out as an empty text and
  // not as the bytes stored under it.
  if (fila.has_record() && f.type == xbase::FieldType::character && f.null_bit < 0) {
    const std::string_view bytes = fila.raw(numero);
    // One byte above 127, such as an accented letter in code page 1252, sends the whole text
    // through the value.
    if (ascii(bytes)) return std::string(bytes);
  }
  return texto_de(leido_en(numero));
}

xbase::Decimal tabla::numero(std::string_view campo) const {
  return numero_en(columna(campo));
}

xbase::Decimal tabla::numero_en(std::size_t numero) const {
  // Numbers straight from the row into the decimal returned; what that cannot read goes
  // through the value.
  xbase::Decimal d;
  if (!tabla_->view().number(numero, d)) d = numero_de(leido_en(numero));
  return d;
}

bool tabla::logico(std::string_view campo) const {
  return logico_en(columna(campo));
}

bool tabla::logico_en(std::size_t numero) const {
  // Flags straight from the row; what that cannot read goes through the value.
  if (const auto flag = tabla_->view().logical(numero)) return *flag;
  return logico_de(leido_en(numero));
}

xbase::Date tabla::fecha(std::string_view campo) const {
  return fecha_de(leido(campo));
}

bool tabla::vacio(std::string_view campo) const {
  return vacio_de(leido(campo));
}

std::string_view tabla::crudo(std::string_view campo) const {
  return tabla_->view().raw(columna(campo));
}

std::size_t tabla::columna(std::string_view campo) const {
  return columnas_.de(tabla_->structure(), campo);
}

// Tag names match whatever their case. Compile once before a walk and pass the result to clave()
// for each row, as recorrer_prefijo() does.
xbase::Expression tabla::expresion(std::string_view etiqueta) const {
  for (const xbase::TagDescription& tag : indice_->tags())
    if (host::winpath::upper(tag.name) == host::winpath::upper(etiqueta))
      return xbase::Expression::compile(tag.key, tabla_->structure(), tabla_->environment());
  // The code given here is what capturar() later stores as the error's number.
  throw host::Error("Index tag is not found.", xbase::index_condition::tag_not_found);
}

// A key that is not text gives an empty string, which ends a walk by a prefix that is not empty.
std::string tabla::clave(const xbase::Expression& expresion) const {
  const xbase::Value v = expresion.evaluate(tabla_->view(), tabla_->environment());
  return v.kind() == xbase::ValueKind::text ? v.text() : std::string();
}

cursor_resultado::cursor_resultado(xbase::Session& session, std::string_view alias,
                                   const std::vector<xbase::FieldSpec>& columnas,
                                   const std::vector<etiqueta>& etiquetas)
    : alias_(alias),
      tabla_(&session.create_cursor(alias, columnas)),
      indice_(xbase::TableIndex::attach(*tabla_)) {
  // The tags are made while the cursor has no rows; rows appended later are then found through
  // them.
  for (const etiqueta& e : etiquetas) {
    xbase::TagSpec spec;
    spec.name = e.nombre;
    spec.key = e.clave;
    indice_->create_tag(*tabla_, spec);
  }
}

void cursor_resultado::ordenar(std::string_view nombre, bool descendente) {
  indice_->set_order(*tabla_, nombre, descendente);
}

bool cursor_resultado::buscar(const xbase::Value& clave) {
  return indice_->seek(*tabla_, clave) == xbase::SeekResult::found;
}

void cursor_resultado::sumar(std::string_view campo, const xbase::Decimal& importe) {
  sumar_en(columnas_.de(tabla_->structure(), campo), importe);
}

// Reads, adds and writes the current row: 10.50 plus 2.25 leaves 12.75, and null counts as zero.
// Do not use it on a cell whose sum acumular() is still keeping, since volcar() writes the kept
// sum over the column.
void cursor_resultado::sumar_en(std::size_t numero, const xbase::Decimal& importe) {
  const xbase::Value actual = tabla_->get(numero);
  const xbase::Decimal base = actual.is_null() ? xbase::Decimal() : actual.as_decimal();
  tabla_->replace(numero, xbase::Value(base + importe));
}

void cursor_resultado::acumular(std::string_view campo, const xbase::Decimal& importe) {
  acumular_en(columnas_.de(tabla_->structure(), campo), importe);
}

void cursor_resultado::acumular(const columna_fija& c, const xbase::Decimal& importe) {
  acumular_en(columnas_.de(tabla_->structure(), c), importe);
}

namespace {

// Whether the sum's text with `decimales` places (no fewer than it has) fits `ancho`, as
// write_fixed() tells, counted without writing it for sums of up to 18 digits.
bool cabe(const xbase::Decimal& suma, int ancho, int decimales) {
  // Below this bound the digits fit 64 bits and can be counted by plain division; larger sums are
  // really written to the buffer, which is why the caller limits the width to under 64.
  constexpr xbase::int128 tope = 1'000'000'000'000'000'000;
  const xbase::int128 m = suma.mantissa();
  if (m <= -tope || m >= tope || decimales > xbase::Decimal::max_scale) {
    char texto[64];
    return suma.write_fixed(texto, ancho, decimales);
  }
  auto entero = static_cast<std::uint64_t>(m < 0 ? -m : m);
  // Dropping the scale leaves the whole part: 1234.5 gives 1234, and with two places the length is
  // 1 + 3 for the point and places, plus 3 more digits, 7 as in "1234.50". A sum of -0.50 counts
  // 5.
  for (int i = 0; i < suma.scale(); ++i) entero /= 10;
  // Sign, whole digits (one at least), point and places.
  int largo = (m < 0 ? 1 : 0) + 1 + (decimales > 0 ? decimales + 1 : 0);
  for (; entero >= 10; entero /= 10) ++largo;
  return largo <= ancho;
}

}  // namespace

void cursor_resultado::acumular_en(std::size_t numero, const xbase::Decimal& importe) {
  const xbase::Field& f = tabla_->structure()[numero];
  // Record number above, column in the low 16 bits: record 3, column 5 gives 196613. Record
  // numbers start at 1, so no cell is ever 0, the mark for none.
  const std::uint64_t celda = std::uint64_t{tabla_->recno()} << 16 | numero;
  // Documents of one day come one after the other, so the last cell is the likely one.
  if (celda != ultima_celda_) {
    auto found = sumas_.find(celda);
    if (found == sumas_.end()) {
      if (tabla_->eof()) return sumar_en(numero, importe);  // the end of file error, as sumar()
      const xbase::Value actual = tabla_->get(numero);
      // The kept sum starts from what the column holds, because volcar() replaces the column
      // instead of adding to it.
      const xbase::Decimal base = actual.is_null() ? xbase::Decimal() : actual.as_decimal();
      found = sumas_.emplace(celda, base).first;
    }
    ultima_celda_ = celda;
    ultima_suma_ = &found->second;
  }
  const xbase::Decimal suma = *ultima_suma_ + importe;
  // Exactly what the column would hold: no more decimals than it has, and room for the rest.
  const bool exacta = f.type == xbase::FieldType::numeric && suma.scale() <= f.decimals &&
                      (f.decimals == 0 || f.decimals + 2 <= f.width) && f.width < 64 &&
                      cabe(suma, f.width, f.decimals);
  // The erased entry leaves ultima_suma_ pointing nowhere, so ultima_celda_ must be cleared with
  // it. The next addition to this cell then starts from what the column really took.
  if (!exacta) {
    sumas_.erase(celda);
    ultima_celda_ = 0;
    tabla_->replace(numero, xbase::Value(suma));
    return;
  }
  *ultima_suma_ = suma;
}

void cursor_resultado::volcar() {
  if (sumas_.empty()) return;
  // The end of the table is remembered apart from the record number, since it is not a row that
  // go_to() can return to.
  const bool al_final = tabla_->eof();
  const std::uint32_t estaba = tabla_->recno();
  for (const auto& [celda, suma] : sumas_) {
    // Cells come in the map's order, not the table's, so each one is reached by its record number.
    tabla_->go_to(static_cast<std::uint32_t>(celda >> 16));
    tabla_->replace(static_cast<std::size_t>(celda & 0xFFFF), xbase::Value(suma));
  }
  sumas_.clear();
  ultima_celda_ = 0;
  // One step past the last row brings the end back; with no row to stand on, go_bottom() is
  // already there.
  if (al_final) {
    tabla_->go_bottom();
    if (!tabla_->eof()) tabla_->skip(1);
  } else {
    tabla_->go_to(estaba);
  }
}

xbase::FieldSpec columna_texto(std::string nombre, int ancho) {
  xbase::FieldSpec spec;
  spec.name = std::move(nombre);
  spec.type = xbase::FieldType::character;
  spec.width = ancho;
  return spec;
}

// The width covers sign, point and places: 15 with 2 decimals leaves room for 12 whole digits, or
// 11 when negative.
xbase::FieldSpec columna_numero(std::string nombre, int ancho, int decimales) {
  xbase::FieldSpec spec;
  spec.name = std::move(nombre);
  spec.type = xbase::FieldType::numeric;
  spec.width = ancho;
  spec.decimals = decimales;
  return spec;
}

xbase::FieldSpec columna_fecha(std::string nombre) {
  xbase::FieldSpec spec;
  spec.name = std::move(nombre);
  spec.type = xbase::FieldType::date;
  return spec;
}

// Whether the first key matched exactly does not matter, as the nearest following row is also a
// start. The visitor must leave the table on its row and in its order, because skip() goes on from
// there.
void recorrer(tabla& t, const std::string& inicio, const std::function<bool()>& seguir,
              const std::function<void()>& visitar) {
  t.buscar(xbase::Value(inicio), true);
  // The end is tested first because seguir reads the current row.
  for (; !t->eof() && seguir(); t->skip()) visitar();
}

// The tag is used here for its key alone and is not made the current order; the caller must have
// done that, or the rows with the prefix do not lie together. Prefix "A12" visits "A1200" and
// "A1201" and stops at "A1300".
void recorrer_prefijo(tabla& t, std::string_view etiqueta, const std::string& prefijo,
                      const std::function<void()>& visitar) {
  const xbase::Expression clave = t.expresion(etiqueta);
  recorrer(
      t, prefijo, [&] { return t.clave(clave).starts_with(prefijo); }, visitar);
}

// The start is found by key and the stop by the column, so the current order must begin with the
// date in that column. When hasta lies before desde, the first row found is already too late and
// nothing is visited.
void recorrer_periodo(tabla& t, std::string_view campo, const xbase::Date& desde,
                      const xbase::Date& hasta, const std::function<void()>& visitar) {
  // Dates compare as their YYYYMMDD texts do (the empty date, blanks, before every other).
  const columna_fija fecha = t.fijar(campo);
  recorrer(
      t, desde.dtos(), [&] { return t.fecha(fecha) <= hasta; }, visitar);
}

std::string mayusculas(std::string_view s) {
  return host::winpath::upper(s);
}

bool contiene(std::string_view texto, std::string_view parte) {
  return texto.find(parte) != std::string_view::npos;
}

// find() reports an empty text at position 0, so contiene() alone would accept an empty parte.
bool es_parte_de(std::string_view parte, std::string_view texto) {
  return !parte.empty() && contiene(texto, parte);
}

// An exception that is not a host::Error leaves the number at its default; message and procedure
// are filled in either way.
error_capturado capturar(const std::exception& e, std::string_view procedimiento) {
  error_capturado capturado;
  if (const auto* h = dynamic_cast<const host::Error*>(&e)) capturado.numero = h->code();
  capturado.procedimiento = std::string(procedimiento);
  capturado.mensaje = e.what();
  return capturado;
}

// Takes the first quoted piece: "File 'x.dbf' does not exist" gives x.dbf. A single quote mark
// without its partner gives an empty text.
std::string parametro_de(const std::exception& e) {
  const std::string_view mensaje = e.what();
  const auto abre = mensaje.find('\'');
  if (abre == std::string_view::npos) return {};
  const auto cierra = mensaje.find('\'', abre + 1);
  if (cierra == std::string_view::npos) return {};
  return std::string(mensaje.substr(abre + 1, cierra - abre - 1));
}

}  // namespace velmora::negocio
