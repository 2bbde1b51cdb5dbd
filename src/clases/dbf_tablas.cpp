// The table and column phases of an upgrade run.
#include <set>

#include "clases/dbf.h"
#include "clases/dbf_comun.h"
#include "clases/dbf_etiquetas.h"
#include "host/error.h"
#include "host/text_log.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "xbase/session.h"
#include "xbase/structure_change.h"

namespace velmora {

using estructuras::campo_referencia;
using estructuras::crlf;
using estructuras::indice_referencia;
using estructuras::mismo_nombre;

namespace {

std::vector<campo_referencia> campos_de(const std::vector<campo_referencia>& campos,
                                        std::string_view tabla) {
  std::vector<campo_referencia> filas;
  for (const campo_referencia& fila : campos) {
    if (mismo_nombre(fila.tabla, tabla)) filas.push_back(fila);
  }
  return filas;
}

xbase::FieldType tipo_de(const campo_referencia& fila) {
  const std::string tipo = estructuras::recortar(fila.tipo);
  return static_cast<xbase::FieldType>(tipo.empty() ? ' ' : tipo.front());
}

bool autoincremental(const campo_referencia& fila) {
  return estructuras::recortar(fila.tipo) == "I" && fila.autoincre == 1;
}

// The column as the reference row defines it.
xbase::FieldSpec definicion(const campo_referencia& fila, std::string nombre) {
  if (autoincremental(fila)) {
    return xbase::FieldSpec{.name = std::move(nombre),
                            .type = xbase::FieldType::integer,
                            .width = 4,
                            .autoinc_step = 1};
  }
  return xbase::FieldSpec{.name = std::move(nombre),
                          .type = tipo_de(fila),
                          .width = static_cast<int>(fila.ancho),
                          .decimals = static_cast<int>(fila.decimales)};
}

bool difiere(const xbase::Field& campo, const campo_referencia& fila) {
  if (std::string(1, static_cast<char>(campo.type)) != estructuras::recortar(fila.tipo)) {
    return true;
  }
  if (campo.width != fila.ancho || campo.decimals != fila.decimales) return true;
  return campo.type == xbase::FieldType::integer && campo.autoinc_step != fila.autoincre;
}

std::string tipo_en_texto(const xbase::FieldSpec& spec) {
  std::string texto = std::string(1, static_cast<char>(spec.type)) + "(" +
                      std::to_string(spec.width) + "," + std::to_string(spec.decimals) + ")";
  if (spec.autoinc_step != 0) texto += " AUTOINC";
  return texto;
}

}  // namespace

std::vector<std::string> dbf::tablas_existentes(const corrida& c) {
  std::vector<std::string> nombres;
  estructuras::recorrer(sesion().table(c.alias_lista), [&](const xbase::RecordView& fila) {
    nombres.push_back(estructuras::texto(fila, "NOMBRE"));
  });
  return nombres;
}

void dbf::crear_tablas_nuevas() {
  corrida& c = corrida_activa();
  xbase::Session& s = sesion();
  rastro_.paso("SELECT " + c.alias_tablas, c.alias_tablas);
  const std::vector<std::string> nombres = estructuras::leer_tablas(s.table(c.alias_tablas));
  rastro_.paso("SELECT " + c.alias_campos, c.alias_campos);
  const std::vector<campo_referencia> campos = estructuras::leer_campos(s.table(c.alias_campos));
  rastro_.paso("SELECT " + c.alias_indices, c.alias_indices);
  const std::vector<indice_referencia> indices =
      estructuras::leer_indices(s.table(c.alias_indices));

  for (const std::string& nombre : nombres) {
    if (nombre.empty() || esarchivoespecial(nombre) || estructuras::en_lista(c.archivos, nombre)) {
      continue;
    }
    const std::vector<campo_referencia> columnas = campos_de(campos, nombre);
    if (columnas.empty()) continue;
    crear_tabla(c, nombre, columnas, indices);
  }
}

void dbf::crear_tabla(const corrida& c, const std::string& nombre,
                      const std::vector<campo_referencia>& columnas,
                      const std::vector<indice_referencia>& indices) {
  const std::string ruta = c.carpeta_datos + nombre;
  rastro_.paso("CREATE TABLE " + ruta + " FREE", ruta);
  if (!estructuras::nombre_de_tabla_seguro(nombre)) {
    throw host::Error("Nombre de tabla no valido: " + nombre);
  }
  std::vector<xbase::FieldSpec> specs;
  for (const campo_referencia& fila : columnas) {
    xbase::FieldSpec spec{.name = estructuras::mayusculas(fila.nombre),
                          .type = tipo_de(fila),
                          .width = static_cast<int>(fila.ancho),
                          .decimals = static_cast<int>(fila.decimales)};
    specs.push_back(std::move(spec));
  }
  estructuras::tabla_indexada tabla(sesion(), ruta, specs, nuevo_alias());
  for (const indice_referencia& indice : indices) {
    if (mismo_nombre(indice.tabla, nombre)) tabla.construir_etiqueta(indice);
  }
}

void dbf::determinar_tablas_existentes() {
  corrida& c = corrida_activa();
  xbase::Session& s = sesion();
  rastro_.paso("SELECT " + c.alias_tablas, c.alias_tablas);
  const std::vector<std::string> nombres = estructuras::leer_tablas(s.table(c.alias_tablas));
  xbase::Table& lista = s.table(c.alias_lista);
  for (const std::string& nombre : nombres) {
    if (nombre.empty() || esarchivoespecial(nombre) || !estructuras::en_lista(c.archivos, nombre)) {
      continue;
    }
    rastro_.paso("INSERT INTO " + c.alias_lista + " (NOMBRE) VALUES ('" + nombre + "')", nombre);
    lista.append({{"NOMBRE", xbase::Value(nombre)}});
  }
}

void dbf::eliminar_campos() {
  corrida& c = corrida_activa();
  xbase::Session& s = sesion();
  const std::vector<std::string> existentes = tablas_existentes(c);
  if (existentes.empty()) return;
  rastro_.paso("SELECT " + c.alias_campos, c.alias_campos);
  const std::vector<campo_referencia> campos = estructuras::leer_campos(s.table(c.alias_campos));

  for (const std::string& nombre : existentes) {
    const std::vector<campo_referencia> filas = campos_de(campos, nombre);
    // A table that the reference lists without columns keeps its own.
    if (filas.empty()) continue;
    const std::string ruta = c.carpeta_datos + nombre;
    const std::string alias = nuevo_alias();
    anotar_apertura(ruta, alias, true);
    estructuras::tabla_indexada tabla(s, ruta, alias, true);

    std::vector<std::string> sobrantes;
    for (const xbase::Field& campo : tabla.tabla().structure().fields()) {
      bool listado = false;
      for (const campo_referencia& fila : filas)
        listado = listado || mismo_nombre(fila.nombre, campo.name);
      if (!listado) sobrantes.push_back(campo.name);
    }
    if (sobrantes.empty()) continue;

    // A tag over a column that goes would no longer evaluate: it goes with the column, in
    // the same rewrite (the tag phase builds it again when the reference still lists it).
    std::vector<std::string> sin_columna;
    for (const estructuras::etiqueta& tag : tabla.etiquetas()) {
      for (const std::string& campo : sobrantes) {
        if (estructuras::expresion_usa_campo(tag.clave, campo) ||
            estructuras::expresion_usa_campo(tag.filtro, campo)) {
          rastro_.paso("DELETE TAG " + tag.nombre, ruta);
          sin_columna.push_back(tag.nombre);
          break;
        }
      }
    }
    tabla.planear_reconstruccion(std::move(sin_columna));
    std::string sentencia = "ALTER TABLE " + ruta;
    for (const std::string& campo : sobrantes) sentencia += " DROP COLUMN " + campo;
    rastro_.paso(sentencia, ruta);
    xbase::StructureChange cambio;
    cambio.drop = sobrantes;
    tabla.tabla().alter(cambio);
  }
}

void dbf::agregar_modificar_campos() {
  corrida& c = corrida_activa();
  xbase::Session& s = sesion();
  const std::vector<std::string> existentes = tablas_existentes(c);
  if (existentes.empty()) return;
  rastro_.paso("SELECT " + c.alias_campos, c.alias_campos);
  const std::vector<campo_referencia> campos = estructuras::leer_campos(s.table(c.alias_campos));
  rastro_.paso("SELECT " + c.alias_indices, c.alias_indices);
  const std::vector<indice_referencia> indices =
      estructuras::leer_indices(s.table(c.alias_indices));

  // Tables are opened here one after another; their columns change on worker threads, a few
  // at a time, each reported once it and those before it are done.
  std::deque<estructuras::tarea> lote;
  estructuras::cuadrilla obreros;
  for (const std::string& nombre : existentes) {
    std::vector<campo_referencia> filas = campos_de(campos, nombre);
    if (filas.empty()) continue;
    std::vector<indice_referencia> propios;
    for (const indice_referencia& fila : indices) {
      if (mismo_nombre(fila.tabla, nombre)) propios.push_back(fila);
    }
    if (estructuras::en_lote(lote, nombre)) terminar_lote(lote, obreros);
    const std::string ruta = c.carpeta_datos + nombre;
    const std::string alias = nuevo_alias();
    anotar_apertura(ruta, alias, true);
    estructuras::tarea t;
    try {
      t.tabla = std::make_unique<estructuras::tabla_indexada>(s, ruta, alias, true);
    } catch (...) {
      // The tables before this one are finished first, as they would have been.
      terminar_lote(lote, obreros);
      anotar_apertura(ruta, alias, true);
      throw;
    }
    t.nombre = nombre;
    t.traza = rastro_;
    t.trabajo = [filas = std::move(filas), propios = std::move(propios)](estructuras::tarea& t) {
      cambiar_campos(t, filas, propios);
    };
    lote.push_back(std::move(t));
    obreros.encargar(lote.back());
    if (lote.size() >= estructuras::tamano_de_lote()) terminar_primera(lote, obreros);
  }
  terminar_lote(lote, obreros);
}

void dbf::cambiar_campos(estructuras::tarea& t, const std::vector<campo_referencia>& filas,
                         const std::vector<indice_referencia>& indices) {
  estructuras::tabla_indexada& indexada = *t.tabla;
  // Every change of the table in one rewrite; when that fails, one change at a time, so that
  // the failing column is the one reported and the others are still made.
  xbase::Table& tabla = indexada.tabla();
  xbase::StructureChange lote;
  std::set<std::string> vistos;
  bool repetidos = false;
  std::string sentencia = "ALTER TABLE " + tabla.path();
  for (const campo_referencia& fila : filas) {
    const std::string columna = estructuras::mayusculas(fila.nombre);
    repetidos = repetidos || !vistos.insert(columna).second;
    const auto indice = tabla.structure().find(columna);
    if (!indice) {
      lote.add.push_back(definicion(fila, columna));
      sentencia += " ADD COLUMN " + columna + " " + tipo_en_texto(lote.add.back());
      continue;
    }
    const xbase::Field& campo = tabla.structure()[*indice];
    if (!difiere(campo, fila)) continue;
    xbase::FieldSpec spec = definicion(fila, campo.name);
    spec.nullable = campo.nullable;
    spec.binary = campo.binary;
    lote.alter.push_back({campo.name, spec});
    sentencia += " ALTER COLUMN " + campo.name + " " + tipo_en_texto(spec);
  }
  if (lote.add.empty() && lote.alter.empty()) return;

  // A rewrite rebuilds every tag. The tags that the tag phase would drop are left out of it,
  // and those it would build (again) are built in it by the tag rule, so that the table's
  // rows are read and its index written once; the tag phase then finds them as INDICES
  // lists them.
  const std::vector<estructuras::etiqueta> actuales = indexada.etiquetas();
  std::vector<std::string> caducas;
  for (const estructuras::etiqueta& tag : actuales) {
    bool vigente = false;
    for (const indice_referencia& fila : indices) {
      vigente = vigente || (mismo_nombre(fila.tag, tag.nombre) && estructuras::coincide(tag, fila));
    }
    if (!vigente) caducas.push_back(tag.nombre);
  }
  std::vector<indice_referencia> nuevas;
  for (const indice_referencia& fila : indices) {
    bool vigente = false;
    for (const estructuras::etiqueta& tag : actuales) {
      vigente = vigente || (mismo_nombre(fila.tag, tag.nombre) && estructuras::coincide(tag, fila));
    }
    if (!vigente) nuevas.push_back(fila);
  }
  if (!caducas.empty() && caducas.size() == actuales.size()) {
    t.traza.paso("DELETE TAG ALL", tabla.path());
  } else {
    for (const std::string& tag : caducas) t.traza.paso("DELETE TAG " + tag, tabla.path());
  }
  indexada.planear_reconstruccion(std::move(caducas), nuevas);

  if (!repetidos) {
    try {
      t.traza.paso(sentencia, tabla.path());
      tabla.alter(lote, t.memoria);
      return;
    } catch (const estructuras::fase_terminada&) {
      throw;
    } catch (const std::exception&) {
      // Made again below one column at a time.
    }
  }
  for (const campo_referencia& fila : filas) {
    const std::string columna = estructuras::mayusculas(fila.nombre);
    const auto indice = tabla.structure().find(columna);
    if (!indice) {
      const xbase::FieldSpec spec = definicion(fila, columna);
      t.traza.paso(
          "ALTER TABLE " + tabla.path() + " ADD COLUMN " + columna + " " + tipo_en_texto(spec),
          tabla.path());
      xbase::add_column(tabla, spec);
    } else if (difiere(tabla.structure()[*indice], fila)) {
      alterar_campo(t, tabla, tabla.structure()[*indice].name, fila);
    }
  }
}

void dbf::alterar_campo(estructuras::tarea& t, xbase::Table& tabla, const std::string& campo,
                        const campo_referencia& fila) {
  try {
    const xbase::Field& actual = tabla.structure()[tabla.structure().index_of(campo)];
    xbase::FieldSpec spec = definicion(fila, campo);
    spec.nullable = actual.nullable;
    spec.binary = actual.binary;
    t.traza.paso(
        "ALTER TABLE " + tabla.path() + " ALTER COLUMN " + campo + " " + tipo_en_texto(spec),
        tabla.path() + " " + campo);
    xbase::alter_column(tabla, campo, spec);
  } catch (const estructuras::fase_terminada&) {
    throw;
  } catch (const std::exception& error) {
    const falla f = t.traza.de(error);
    const std::string fin(crlf);
    t.avisos.push_back({f.mensaje, "actualizacion_err2.txt",
                        "FASE 1 DE ACTUALIZAR ESTRUCTURAS - add update fields " + f.mensaje + fin +
                            f.detalles + fin + f.sentencia + fin + fila.tipo + fin +
                            std::to_string(fila.ancho) + fin + std::to_string(fila.decimales) +
                            fin + std::to_string(fila.autoincre) + fin});
  }
}

}  // namespace velmora
