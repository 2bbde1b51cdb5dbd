// The tag phase of an upgrade: every listed table's tags brought in line with INDICES.
#include <memory>
#include "clases/dbf.h"
#include "clases/dbf_comun.h"

#include "clases/dbf_etiquetas.h"
#include "host/host.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "xbase/session.h"

namespace velmora {

using estructuras::etiqueta;
using estructuras::indice_referencia;
using estructuras::mismo_nombre;

void dbf::actualizar_indices(std::string_view tccarpeta_sistema,
                             std::string_view tccarpeta_descarga_exe, bool tlactualizacion) {
  xbase::Session& s = sesion();
  estructuras::entorno_de_corrida entorno(s.environment(), false);
  const std::string carpeta_datos = estructuras::carpeta_con_barra(tccarpeta_sistema);
  const std::string carpeta_descarga = estructuras::carpeta_con_barra(tccarpeta_descarga_exe);
  const std::vector<std::string> archivos =
      estructuras::archivos_dbf(run_.host.files(), carpeta_datos);

  const std::string alias_lista = nuevo_alias();
  estructuras::cierre cierre_lista(s, alias_lista);
  try {
    rastro_.paso("CREATE CURSOR " + alias_lista + " (NOMBRE C(80))", alias_lista);
    s.create_cursor(
        alias_lista,
        {xbase::FieldSpec{.name = "NOMBRE", .type = xbase::FieldType::character, .width = 80}});
  } catch (const std::exception& error) {
    const falla f = rastro_.de(error);
    run_.dialogs.message_box(estructuras::recortar(f.mensaje) + " " +
                             estructuras::recortar(f.detalles) + " " +
                             estructuras::recortar(f.sentencia) + " variable: " + alias_lista);
    return;
  }

  const std::string alias_indices = nuevo_alias();
  const std::string alias_campos = nuevo_alias();
  const std::string alias_tablas = nuevo_alias();
  estructuras::cierre cierre_indices(s, alias_indices);
  estructuras::cierre cierre_campos(s, alias_campos);
  estructuras::cierre cierre_tablas(s, alias_tablas);
  std::vector<indice_referencia> indices;
  std::vector<std::string> nombres;
  try {
    indices = estructuras::leer_indices(
        abrir(referencia(carpeta_descarga, tlactualizacion, "INDICES"), alias_indices, false));
    abrir(referencia(carpeta_descarga, tlactualizacion, "CAMPOS"), alias_campos, false);
    nombres = estructuras::leer_tablas(
        abrir(referencia(carpeta_descarga, tlactualizacion, "TABLAS"), alias_tablas, false));
  } catch (const std::exception& error) {
    run_.dialogs.message_box(error.what());
    return;
  }

  xbase::Table& lista = s.table(alias_lista);
  for (const std::string& nombre : nombres) {
    if (nombre.empty() || esarchivoespecial(nombre) || !estructuras::en_lista(archivos, nombre)) {
      continue;
    }
    lista.append({{"NOMBRE", xbase::Value(nombre)}});
  }
  std::vector<std::string> listadas;
  estructuras::recorrer(lista, [&](const xbase::RecordView& fila) {
    listadas.push_back(estructuras::texto(fila, "NOMBRE"));
  });

  // Tables are opened here one after another; their tags are built on worker threads, a few at
  // a time, each reported once it and those before it are done.
  std::deque<estructuras::tarea> lote;
  estructuras::cuadrilla obreros;
  for (const std::string& nombre : listadas) {
    if (estructuras::en_lote(lote, nombre)) terminar_lote(lote, obreros);
    const std::string ruta = carpeta_datos + nombre;
    const std::string alias = nuevo_alias();
    estructuras::tarea t;
    t.nombre = nombre;
    try {
      anotar_apertura(ruta, alias, true);
      t.tabla = std::make_unique<estructuras::tabla_indexada>(s, ruta, alias, true);
      t.trabajo = [&indices, nombre](estructuras::tarea& t) {
        etiquetar_tabla(t, nombre, indices);
      };
    } catch (const std::exception& error) {
      const falla f = rastro_.de(error);
      const std::string fin(estructuras::crlf);
      t.avisos.push_back({std::nullopt, "actualizacion_err.txt",
                          "FASE 2 DE ACTUALIZAR ESTRUCTURAS .. INDICES" + f.mensaje + fin +
                              f.detalles + fin + estructuras::recortar(f.sentencia) + fin +
                              " tabla:" + ruta});
    } catch (...) {
      // The tables before this one are finished first, as they would have been.
      terminar_lote(lote, obreros);
      throw;
    }
    t.traza = rastro_;
    lote.push_back(std::move(t));
    obreros.encargar(lote.back());
    if (lote.size() >= estructuras::tamano_de_lote()) terminar_primera(lote, obreros);
  }
  terminar_lote(lote, obreros);
}

void dbf::etiquetar_tabla(estructuras::tarea& t, const std::string& nombre,
                          const std::vector<indice_referencia>& indices) {
  estructuras::tabla_indexada& tabla = *t.tabla;
  std::vector<indice_referencia> propias;
  for (const indice_referencia& fila : indices) {
    if (mismo_nombre(fila.tabla, nombre)) propias.push_back(fila);
  }
  t.traza.paso("ATAGINFO(" + tabla.tabla().path() + ")", tabla.tabla().path());
  const std::vector<etiqueta> actuales = tabla.etiquetas();

  // Drop pass: tags that INDICES does not list for this table. Build pass: missing tags are
  // built, changed ones dropped and built again.
  std::vector<const etiqueta*> sobrantes;
  for (const etiqueta& tag : actuales) {
    bool listada = false;
    for (const indice_referencia& fila : propias)
      listada = listada || mismo_nombre(fila.tag, tag.nombre);
    if (!listada) sobrantes.push_back(&tag);
  }
  struct construccion {
    const indice_referencia* fila;
    const etiqueta* actual;  // the tag of that name to drop first, if there is one
  };
  std::vector<construccion> construcciones;
  for (const indice_referencia& fila : propias) {
    const etiqueta* actual = nullptr;
    for (const etiqueta& tag : actuales) {
      if (mismo_nombre(tag.nombre, fila.tag)) actual = &tag;
    }
    if (actual && estructuras::coincide(*actual, fila)) continue;
    construcciones.push_back({&fila, actual});
  }
  // The tags are often current already (a column change rebuilt them): then no copy of the
  // index file is made and swapped in, and the table only waits for its turn.
  if (sobrantes.empty() && construcciones.empty()) {
    t.turno();
    return;
  }

  // The passes change a copy of the index file, swapped in at the table's turn.
  tabla.en_copia(
      [&] {
        for (const etiqueta* tag : sobrantes) {
          t.traza.paso("DELETE TAG " + tag->nombre, tabla.tabla().path());
          tabla.borrar_etiqueta(tag->nombre);
        }
        for (const construccion& c : construcciones) {
          if (c.actual) {
            t.traza.paso("DELETE TAG " + c.actual->nombre, tabla.tabla().path());
            tabla.borrar_etiqueta(c.actual->nombre);
          }
          t.traza.paso("INDEX ON " + c.fila->key + " TAG " + c.fila->tag, tabla.tabla().path());
          tabla.construir_etiqueta(*c.fila);
        }
      },
      t.turno);
}

}  // namespace velmora
