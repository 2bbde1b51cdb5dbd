#include "clases/dbf.h"

#include "clases/dbf_comun.h"
#include "herramientas.h"
#include "host/error.h"
#include "host/host.h"
#include "host/text_log.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "xbase/session.h"

namespace velmora {

using estructuras::crlf;

namespace {

constexpr std::string_view especiales[] = {"FUNCIONES.DBF",
                                           "CONFIGMOD.DBF",
                                           "CONFIGCTA.DBF",
                                           "PARAMETROS2.DBF",
                                           estructuras::tabla_recursos,
                                           "SEGURIDAD2.DBF"};

}  // namespace

dbf::dbf(RunContext& run) : run_(run) {}

xbase::Session& dbf::sesion() {
  return run_.session();
}

std::string dbf::nuevo_alias() {
  return run_.tool->generar_alias();
}

bool dbf::esarchivoespecial(std::string_view tcarchivo) {
  for (std::string_view especial : especiales) {
    if (estructuras::mismo_nombre(tcarchivo, especial)) return true;
  }
  return false;
}

dbf::corrida& dbf::corrida_activa() {
  if (!corrida_) throw host::Error("No hay una actualizacion de estructuras en curso");
  return *corrida_;
}

std::string dbf::referencia(std::string_view carpeta, bool desde_descarga, std::string_view tabla) {
  return desde_descarga ? std::string(carpeta) + std::string(tabla) + ".DBF" : std::string(tabla);
}

void dbf::anotar_apertura(const std::string& ruta, const std::string& alias, bool exclusiva) {
  rastro_.paso("USE " + ruta + (exclusiva ? " EXCLUSIVE" : " SHARED") + " AGAIN ALIAS " + alias,
               ruta);
}

xbase::Table& dbf::abrir(const std::string& ruta, const std::string& alias, bool exclusiva) {
  anotar_apertura(ruta, alias, exclusiva);
  xbase::OpenOptions opciones;
  opciones.alias = alias;
  opciones.exclusive = exclusiva;
  opciones.again = true;
  opciones.select = false;
  return sesion().use(ruta, opciones);
}

void dbf::registrar(std::string_view archivo, std::string_view bloque) const {
  const xbase::Session& s = run_.session();
  std::string carpeta = s.default_folder();
  if (carpeta.empty()) carpeta = run_.host.files().current_folder();
  host::append_text(run_.host.files(),
                    estructuras::carpeta_con_barra(carpeta) + std::string(archivo), bloque);
}

void dbf::terminar_lote(std::deque<estructuras::tarea>& lote, estructuras::cuadrilla& obreros) {
  obreros.esperar();
  std::deque<estructuras::tarea> hechas = std::move(lote);
  lote.clear();
  for (estructuras::tarea& t : hechas) informar(t);
}

void dbf::terminar_primera(std::deque<estructuras::tarea>& lote, estructuras::cuadrilla& obreros) {
  obreros.esperar_a(lote.front());
  if (lote.front().error) return terminar_lote(lote, obreros);
  informar(lote.front());
  lote.pop_front();
}

void dbf::informar(estructuras::tarea& t) {
  for (const estructuras::aviso& a : t.avisos) {
    if (a.mensaje) run_.dialogs.message_box(*a.mensaje, ui::kIconInformation, "Atención");
    registrar(a.archivo, a.bloque);
  }
  rastro_ = t.traza;
  t.tabla.reset();
  if (t.error) std::rethrow_exception(t.error);
}

void dbf::fase(std::string_view prefijo, cola_de_bloque cola, const std::function<void()>& cuerpo) {
  rastro_.paso({});
  try {
    cuerpo();
  } catch (const std::exception& error) {
    const falla f = rastro_.de(error);
    run_.dialogs.message_box(f.mensaje, ui::kIconInformation, "Atención");
    registrar("actualizacion_err.txt", std::string(prefijo) + cola(f));
  }
}

namespace {

std::string con_detalles(const falla& f) {
  return f.mensaje + std::string(crlf) + f.detalles;
}

std::string con_sentencia(const falla& f) {
  return con_detalles(f) + std::string(crlf) + f.sentencia;
}

std::string con_linea(const falla& f) {
  return con_detalles(f) + std::string(crlf) + estructuras::recortar(f.sentencia) +
         std::string(crlf) + " Nro de linea: " + std::to_string(f.linea) + " tabla:";
}

std::string sin_separadores(const falla& f) {
  return f.mensaje + f.detalles + f.sentencia;
}

}  // namespace

void dbf::actualizar_estructuras_tablas(std::string_view tccarpeta_sistema,
                                        std::string_view tccarpeta_descarga_exe,
                                        bool tlactualizacion) {
  estructuras::entorno_de_corrida entorno(sesion().environment());
  empezar_corrida(tccarpeta_sistema, tccarpeta_descarga_exe, tlactualizacion);

  fase("FASE 1 DE ACTUALIZAR ESTRUCTURAS - abrir tablas ", con_detalles,
       [&] { abrir_referencia(*corrida_, true); });
  fase("FASE 1 DE ACTUALIZAR ESTRUCTURAS - crear tablas ", con_detalles,
       [&] { crear_tablas_nuevas(); });
  fase("FASE 1 DE ACTUALIZAR ESTRUCTURAS - determinar tablas ", con_detalles,
       [&] { determinar_tablas_existentes(); });
  fase("FASE 1 DE ACTUALIZAR ESTRUCTURAS - DELETE FIELDS ", con_detalles,
       [&] { eliminar_campos(); });
  fase("FASE 1 DE ACTUALIZAR ESTRUCTURAS - add update fields ", con_sentencia,
       [&] { agregar_modificar_campos(); });
  fase("FASE 1 DE ACTUALIZAR ESTRUCTURAS - close  tablas ", con_detalles, [&] { cerrar_tablas(); });
  soltar_corrida();
  fase("FASE 2.1 DE ACTUALIZAR ESTRUCTURAS .. INDICES", con_linea,
       [&] { actualizar_indices(tccarpeta_sistema, tccarpeta_descarga_exe, tlactualizacion); });
  fase("FASE 3 DE ACTUALIZAR ESTRUCTURAS .. PARAMETROS", sin_separadores,
       [&] { actualizar_parametros(tccarpeta_sistema, tccarpeta_descarga_exe, tlactualizacion); });
}

void dbf::crear_tablas_nueva_instalacion(std::string_view tccarpeta_sistema,
                                         std::string_view tccarpeta_descarga_exe,
                                         bool /*tlactualizacion*/) {
  estructuras::entorno_de_corrida entorno(sesion().environment());
  empezar_corrida(tccarpeta_sistema, tccarpeta_descarga_exe, true);

  fase("FASE 1 DE CREAR ESTRUCTURAS - abrir tablas ", con_detalles,
       [&] { abrir_referencia(*corrida_, false); });
  fase("FASE 1 DE ACTUALIZAR ESTRUCTURAS - crear tablas ", con_detalles,
       [&] { crear_tablas_nuevas(); });
  fase("FASE 1 DE ACTUALIZAR ESTRUCTURAS - close  tablas ", con_detalles, [&] { cerrar_tablas(); });
  soltar_corrida();
  fase("FASE 3 DE ACTUALIZAR ESTRUCTURAS .. PARAMETROS", sin_separadores,
       [&] { crear_parametros(tccarpeta_sistema, tccarpeta_descarga_exe, true); });
}

void dbf::empezar_corrida(std::string_view carpeta_datos, std::string_view carpeta_descarga,
                          bool desde_descarga) {
  corrida c;
  c.carpeta_datos = estructuras::carpeta_con_barra(carpeta_datos);
  c.carpeta_descarga = estructuras::carpeta_con_barra(carpeta_descarga);
  c.desde_descarga = desde_descarga;
  c.archivos = estructuras::archivos_dbf(run_.host.files(), c.carpeta_datos);
  corrida_ = std::move(c);
}

void dbf::abrir_referencia(corrida& c, bool con_parametros) {
  xbase::Session& s = sesion();
  c.alias_lista = nuevo_alias();
  rastro_.paso("CREATE CURSOR " + c.alias_lista + " (NOMBRE C(80))", c.alias_lista);
  s.create_cursor(
      c.alias_lista,
      {xbase::FieldSpec{.name = "NOMBRE", .type = xbase::FieldType::character, .width = 80}});
  const std::string& carpeta = c.carpeta_descarga;
  c.alias_indices = nuevo_alias();
  abrir(referencia(carpeta, c.desde_descarga, "INDICES"), c.alias_indices, false);
  c.alias_campos = nuevo_alias();
  abrir(referencia(carpeta, c.desde_descarga, "CAMPOS"), c.alias_campos, false);
  c.alias_tablas = nuevo_alias();
  abrir(referencia(carpeta, c.desde_descarga, "TABLAS"), c.alias_tablas, false);
  abrir(referencia(carpeta, c.desde_descarga, "PARAMETROS2"), "PARAM_EXE", false);
  if (con_parametros) {
    // Only whether it opens: held open, it would refuse the column phases its own upgrade.
    abrir(c.carpeta_datos + "PARAMETROS.DBF", "PARAM_VIEJO", false);
    s.close("PARAM_VIEJO");
  }
}

void dbf::soltar_corrida() noexcept {
  if (!corrida_) return;
  xbase::Session& s = sesion();
  for (const std::string& alias : {corrida_->alias_indices, corrida_->alias_campos,
                                   corrida_->alias_tablas, corrida_->alias_lista}) {
    estructuras::cerrar_si_abierta(s, alias);
  }
  estructuras::cerrar_si_abierta(s, "PARAM_EXE");
  estructuras::cerrar_si_abierta(s, "PARAM_VIEJO");
  corrida_.reset();
}

void dbf::cerrar_tablas() {
  xbase::Session& s = sesion();
  corrida& c = corrida_activa();
  for (const std::string* alias :
       {&c.alias_indices, &c.alias_campos, &c.alias_tablas, &c.alias_lista}) {
    rastro_.paso("USE IN " + *alias, *alias);
    if (!alias->empty() && s.used(*alias)) s.close(*alias);
  }
  for (std::string_view alias : {"PARAM_EXE", "PARAM_VIEJO"}) {
    rastro_.paso("USE IN " + std::string(alias), std::string(alias));
    if (s.used(alias)) s.close(alias);
  }
}

}  // namespace velmora
