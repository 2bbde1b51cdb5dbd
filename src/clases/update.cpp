#include "clases/update.h"

#include <exception>

#include "clases/app.h"
#include "clases/text.h"
#include "herramientas.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "xbase/environment.h"

namespace velmora {
namespace {

namespace wp = host::winpath;

app& aplicacion(RunContext& run) {
  if (!run.oapp) throw host::Error("Variable 'oapp' is not found.", 12);
  return *run.oapp;
}

// The working environment is applied before the members are made, and the set of open tables
// current at creation stays current after them (the web-service client keeps a set of its own).
int preparar_sesion(RunContext& run) {
  herramientas(run).seteo();
  return run.sessions.current_number();
}

std::string hoy_a_medianoche(const RunContext& run) {
  const host::DateTime t = run.host.clock().now();
  const auto medianoche = xbase::DateTime::from_parts({t.year, t.month, t.day}, 0, 0, 0);
  return xbase::format_datetime(medianoche, xbase::Environment::working());
}

}  // namespace

update::update(RunContext& run, std::string_view tcsistema, std::string_view tcftphost,
               std::string_view tcftpuser, std::string_view tcftppass)
    : run_(run),
      sesion_(preparar_sesion(run)),
      oapis(run),
      oversion(run),
      ows(run),
      oftp(run),
      ozip(run),
      oshell(run),
      odbf(run),
      obackup(run) {
  run_.sessions.set_current(sesion_);
  sistema = text::trim(tcsistema).empty() ? oversion.sistema : std::string(tcsistema);
  es_equipo_servidor = es_puesto_central();
  ftp_carpeta_version.clear();
  const app& oapp = aplicacion(run_);
  app_file = oapp.aplicacion_exe_file_name;
  carpeta_datos_sistema = oapp.carpeta_datos_sistema;
  carpeta_exe = oapp.carpeta_exe;
  carpeta_backup = oapp.carpeta_backup;
  carpeta_temporal = oapp.carpeta_temporal;
  for (const std::string* carpeta :
       {&carpeta_datos_sistema, &carpeta_exe, &carpeta_backup, &carpeta_temporal})
    actualizar_log(*carpeta);
  ows.server_url = run_.settings.web_service_address;
  if (ows.server_url.empty() || ows.server_url.back() != '/') ows.server_url += '/';
  if (!text::trim(tcftphost).empty()) {
    oftp.servidor_direccion = tcftphost;
    oftp.servidor_usuario = tcftpuser;
    oftp.servidor_clave = tcftppass;
  }
}

bool update::es_puesto_central() const {
  return run_.pc_datos_servidor && *run_.pc_datos_servidor == "1";
}

void update::log(const std::string& texto) const {
  if (oform) oform->registrar_log(texto);
}

wizard_form* update::destino_estado() const {
  if (ventana_activa)
    if (wizard_form* activa = ventana_activa()) return activa;
  return ocontainerform;
}

void update::actualizar_estado_actualizacion(const std::string& tctexto,
                                             std::optional<int> tnporcentaje) {
  if (wizard_form* destino = destino_estado()) destino->mostrar_estado(tctexto, tnporcentaje);
}

std::string update::en_carpeta_actual(std::string_view ruta) const {
  if (wp::is_absolute(ruta)) return std::string(ruta);
  std::string carpeta = run_.session().default_folder();
  if (carpeta.empty()) carpeta = run_.host.files().current_folder();
  return wp::normalize(ruta, wp::add_backslash(carpeta));
}

bool update::actualizar_sistema(wizard_form& toform, bool tlequipo_central, int tntipo_setup) {
  oform = &toform;
  carpeta_trabajo_creada_.clear();
  falla_tablas_ = false;
  bool seguir = false;

  try {
    seguir = comprobar(tlequipo_central, tntipo_setup);
    seguir = seguir && preparar_carpetas(tlequipo_central);
    seguir = seguir && consultar_version();
    seguir = seguir && instalar_version(tlequipo_central, tntipo_setup);
  } catch (...) {
    // The work folder goes in every case; the error itself is the caller's.
    try {
      limpiar_carpeta_temporal();
    } catch (const std::exception&) {
    }
    throw;
  }
  limpiar_carpeta_temporal();
  return seguir;
}

bool update::comprobar(bool central, int tipo) {
  bool seguir = true;
  if (text::trim(sistema).empty()) {
    seguir = false;
    log("Error de configuraciòn , el tipo de sistema no esta definido");
    run_.dialogs.message_box("No esta definido el tipo de aplicacion a actualizar",
                             ui::kIconExclamation, "Contacte a Soporte");
  }

  // The web service is asked in every case, so its test shows up in the log.
  log("check conexion al webserv");
  if (!ows.test(*oform)) {
    seguir = false;
    log("No se puede acceder al sistema web de actualizacion");
    log("no conexion al webserv");
  }

  if (seguir) {
    log("check ftp ");
    log("Verificando las conexiones con el servidor de actualizaciones");
    if (!chequear_servidor_ftp()) {
      seguir = false;
      log("No se puede acceder al servidor de actualizaciones");
      log("No se puede acceder al servidor de actualizaciones");
    }
  }

  if (seguir && central) {
    log("Comprobando si el programa sigue abierto en la red");
    log("chequeo tablas abiertas");
    if (odbf.hay_tablas_abiertas(carpeta_datos_sistema)) {
      seguir = false;
      log("El programa esta abierto en alguna de las computadoras de la red, cierre el sistema en "
          "todos las computadoras");
      log("programa abierto, cierrelo");
    }
  }

  // Whatever the checks gave: the lock keeps the product closed while the release lands, and
  // releasing it is the product's business.
  if (tipo == setup_tipo_update && run_.oapp)
    run_.oapp->app_bloquear("Actualizando sistema : " + hoy_a_medianoche(run_));

  return seguir;
}

bool update::preparar_carpetas(bool central) {
  const host::FileSystem& files = run_.host.files();
  if (central) {
    log("Comprobando si la carpeta para el backup esta presente");
    bool hay = false;
    try {
      const std::string carpeta = en_carpeta_actual(carpeta_backup);
      if (!files.folder_exists(carpeta)) files.make_folders(carpeta);
      hay = files.folder_exists(carpeta);
    } catch (const host::Error&) {
      hay = false;
    }
    if (!hay) {
      log("No se encuentra la carpeta para realizar la copia de seguridad");
      return false;
    }
  }

  log("Comprobando la carpeta temporal ");
  const std::string unico = run_.host.names().next();
  carpeta_temporal = wp::add_backslash(carpeta_exe) + "tmp\\" +
                     host::format_yyyymmdd(run_.host.clock().now()) +
                     unico.substr(unico.size() - 6) + "\\";
  try {
    crear_carpeta_trabajo();
  } catch (const host::Error&) {
    log("No se puede crear la carpeta temporal de descarga de actualizaciones");
    return false;
  }
  if (!files.folder_exists(carpeta_temporal)) {
    log("No se encuentra la carpeta temporal de descarga de actualizaciones");
    return false;
  }
  return true;
}

bool update::consultar_version() {
  log("Consultando los datos de la version ");
  ftp_carpeta_version = ows.obtener_carpeta_ultima_version(sistema);
  if (ftp_carpeta_version.empty() || !carpeta_version_valida(ftp_carpeta_version)) {
    ftp_carpeta_version.clear();
    log("Error al detectar la carpeta del servidor de actualizaciones");
    return false;
  }
  ftp_carpeta_version = text::trim(ftp_carpeta_version);
  if (ftp_carpeta_version.empty() || ftp_carpeta_version.back() != '/') ftp_carpeta_version += '/';

  filestodownloadsize = ows.obtener_tamanio_archivos(sistema);
  log("Verificando el espacio disponible en disco ...");
  return control_espacio_disco();
}

bool update::instalar_version(bool central, int tipo) {
  log("Descargando las actualizaciones ... ");
  const bool descargado = descargar_archivos_actualizacion();
  if (!descargado)
    log("Ocurrio un error al descargar las actualizaciones, no se actualizara su sistema. "
        "Contacte a Soporte");
  log("Archivos descargados ... ");
  if (!descargado) return false;

  // The new executable never runs over tables left at the old structure.
  if (central && !actualizar_tablas(tipo)) {
    log("No se instalo la nueva version del programa porque la base de datos no se pudo "
        "actualizar. Contacte a Soporte");
    return false;
  }

  log("Falta muy poco para finalizar la actualizacion del programa ...");
  log("por copiar el exe...");
  log("intentemos copiar el archivo exe");
  // A run whose executable could not be replaced did not install the release.
  const bool copiado = copiar_ejecutable([this](const std::string& linea) { log(linea); });
  log(copiado ? "Tu sistema fue actualizado , en breves se abrira la nueva version del programa"
              : "No se pudo instalar la nueva version, posiblemente el sistema estuvo abierto "
                "durante la actualizacion");
  log("Aplicación actualizada");
  return copiado;
}

}  // namespace velmora

namespace velmora {

void update::crear_carpeta_trabajo() {
  const host::FileSystem& files = run_.host.files();
  if (files.folder_exists(carpeta_temporal)) return;
  files.make_folders(carpeta_temporal);
  carpeta_trabajo_creada_ = carpeta_temporal;
}

void update::limpiar_carpeta_temporal() {
  // A run that stopped before its work folder made nothing here: the program's temporary
  // folder and what others keep in it stay.
  if (carpeta_trabajo_creada_.empty()) return;
  const host::FileSystem& files = run_.host.files();
  if (files.folder_exists(carpeta_trabajo_creada_))
    files.remove_folder(carpeta_trabajo_creada_, true);
  carpeta_trabajo_creada_.clear();
}

}  // namespace velmora
