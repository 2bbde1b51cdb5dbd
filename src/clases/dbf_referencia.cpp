/*
 * Reads the reference tables' rows into plain structs and supplies the text rules by which names
 * and index expressions are compared. The row readers share one scan, which moves the record
 * pointer of the table it is given, and two field getters that turn a value of an unexpected kind
 * into an empty string or 0. Name comparison trims and ignores case; expression comparison goes
 * through a second pass that leaves quoted or bracketed literals as written. No state is kept
 * between calls.
 */
#include "clases/dbf_referencia.h"

#include <algorithm>
#include <cctype>

#include "clases/text.h"
#include "xbase/record_view.h"
#include "xbase/table.h"

namespace velmora::estructuras {

std::string recortar(std::string_view texto) {
  return text::trim(texto);
}

// Works byte by byte; the cast to unsigned char is needed because toupper is undefined for
// negative char values.
std::string mayusculas(std::string_view texto) {
  std::string salida(texto);
  for (char& c : salida) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return salida;
}

// Two empty names count as the same, so a caller for whom an empty name means nothing must test
// for it first.
bool mismo_nombre(std::string_view a, std::string_view b) {
  return mayusculas(recortar(a)) == mayusculas(recortar(b));
}

bool es_tabla_recursos(std::string_view archivo) {
  return mismo_nombre(archivo, tabla_recursos);
}

// Judges the trimmed name but leaves the caller's string as it was. Two dots in a row are refused
// anywhere, so "A..DBF" fails as "..\A.DBF" does.
bool nombre_de_tabla_seguro(std::string_view nombre) {
  const std::string limpio = recortar(nombre);
  if (limpio.empty() || limpio == "." || limpio.find("..") != std::string::npos) return false;
  return limpio.find_first_of("\\/:") == std::string::npos;
}

// The callback runs with the table positioned on its row, so it may mark that row deleted, but it
// must not move the pointer: skip() goes on from there. The table is left at end of file.
void recorrer(xbase::Table& tabla, const std::function<void(const xbase::RecordView&)>& fila) {
  tabla.go_top();
  while (!tabla.eof()) {
    const xbase::RecordView vista = tabla.view();
    if (!vista.deleted() && tabla.visible(vista)) fila(vista);
    tabla.skip();
  }
}

std::string texto(const xbase::RecordView& fila, std::string_view campo) {
  const xbase::Value valor = fila.get(campo);
  if (valor.kind() == xbase::ValueKind::text) return recortar(valor.text());
  return {};
}

// Unparsable text and values beyond 64 bits also give 0, so the caller can't tell them from a
// stored zero.
std::int64_t entero(const xbase::RecordView& fila, std::string_view campo) {
  const xbase::Value valor = fila.get(campo);
  switch (valor.kind()) {
    case xbase::ValueKind::number:
    case xbase::ValueKind::integer:
    case xbase::ValueKind::floating:
      return valor.as_decimal().rounded(0).to_int64().value_or(0);
    case xbase::ValueKind::text: {
      const auto numero = xbase::Decimal::parse(valor.text());
      return numero ? numero->rounded(0).to_int64().value_or(0) : 0;
    }
    default:
      return 0;
  }
}

std::vector<std::string> leer_tablas(xbase::Table& tablas) {
  std::vector<std::string> nombres;
  recorrer(tablas,
           [&](const xbase::RecordView& fila) { nombres.push_back(texto(fila, "NOMBRE")); });
  return nombres;
}

std::vector<campo_referencia> leer_campos(xbase::Table& campos) {
  std::vector<campo_referencia> filas;
  recorrer(campos, [&](const xbase::RecordView& fila) {
    // Kept untrimmed, unlike the other text columns.
    const xbase::Value tipo = fila.get("TIPO");
    filas.push_back(campo_referencia{
        .tabla = texto(fila, "TABLA"),
        .nombre = texto(fila, "NOMBRE"),
        .tipo = tipo.kind() == xbase::ValueKind::text ? tipo.text() : std::string(),
        .ancho = entero(fila, "ANCHO"),
        .decimales = entero(fila, "DECIMAL"),
        .autoincre = entero(fila, "AUTOINCRE"),
    });
  });
  return filas;
}

std::vector<indice_referencia> leer_indices(xbase::Table& indices) {
  std::vector<indice_referencia> filas;
  recorrer(indices, [&](const xbase::RecordView& fila) {
    filas.push_back(indice_referencia{
        .tabla = texto(fila, "TABLA"),
        .tag = texto(fila, "TAG"),
        .tagtype = texto(fila, "TAGTYPE"),
        .key = texto(fila, "KEY"),
        .filter = texto(fila, "FILTER"),
        .order = texto(fila, "ORDER"),
        .collate = texto(fila, "COLLATE"),
    });
  });
  return filas;
}

namespace {

char cierre_de_literal(char c) {
  switch (c) {
    case '"':
    case '\'':
      return c;
    case '[':
      return ']';
    default:
      return 0;
  }
}

bool es_de_nombre(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The expression with its letters upper-cased outside text literals.
std::string sin_caso(std::string_view expresion) {
  std::string salida;
  char cierre = 0;
  for (char c : expresion) {
    if (cierre) {
      if (c == cierre) cierre = 0;
      salida += c;
      continue;
    }
    // An opening delimiter is copied like any other character, so a later scan of the result finds
    // the same literals.
    cierre = cierre_de_literal(c);
    salida += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return salida;
}

}  // namespace

// Compares whole words outside literals: in UPPER(nombre)+"CODIGO", NOMBRE is found at the closing
// parenthesis, while CODIGO is not found and NOM does not match.
bool expresion_usa_campo(std::string_view expresion, std::string_view campo) {
  const std::string buscado = mayusculas(recortar(campo));
  if (buscado.empty()) return false;
  const std::string texto_expr = sin_caso(expresion);
  char cierre = 0;
  std::string nombre;
  auto termina_nombre = [&] {
    const bool igual = nombre == buscado;
    nombre.clear();
    return igual;
  };
  for (char c : texto_expr) {
    if (cierre) {
      if (c == cierre) cierre = 0;
      continue;
    }
    if (es_de_nombre(c)) {
      nombre += c;
      continue;
    }
    if (termina_nombre()) return true;
    cierre = cierre_de_literal(c);
  }
  // A name that ends the expression has no character after it to trigger the comparison.
  return termina_nombre();
}

// Inner spaces count: "a+b" equals "A+B" but not "A + B".
bool misma_expresion(std::string_view a, std::string_view b) {
  return sin_caso(recortar(a)) == sin_caso(recortar(b));
}

}  // namespace velmora::estructuras
