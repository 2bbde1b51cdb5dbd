// The installation sequence: the fixed list of steps of a new installation, an update or a
// transition on the central machine or a workstation, from the machine configuration to the
// uninstall entry, and the result page that only the update engine's run decides.
#include <functional>

#include "clases/app.h"
#include "clases/dbf_referencia.h"
#include "clases/text.h"
#include "clases/update.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "wizard/update5.h"

namespace velmora {
namespace {

namespace winpath = host::winpath;

std::string con_barra(const std::string& carpeta) {
  const std::string limpia = text::trim(carpeta);
  return limpia.empty() ? limpia : winpath::add_backslash(limpia);
}

// Step 13: the document-type and settings tables fetched into the program folder, then copied
// over the data folder's copies; a workstation has no data folder, so they stay where they are.
void instalar_bases_predeterminadas(frmUPDATE& form) {
  const std::string sistema = form.carpeta_actual_sistema();
  const std::string datos = sistema + "data\\";
  const host::FileSystem& files = form.run().host.files();
  std::string sentencia = "descargar_tipos_comprobantes()";
  try {
    form.descargar_tipos_comprobantes();
    sentencia = "descargar_parametros()";
    form.descargar_parametros();
  } catch (const std::exception& e) {
    form.registrar_log("Ocurrio un error al descargar las bases predeterminadas" +
                       std::string(e.what()) + " " + sentencia);
  }
  try {
    for (const char* patron : {"ventas_*.*", "compras_*.*", "tesoreria_*.*", "parametros.*"}) {
      sentencia = "COPY FILE " + std::string(patron) + " TO " + datos;
      const auto archivos = files.list(sistema, patron);
      if (!archivos.empty() && !files.folder_exists(datos))
        throw host::Error("The data folder does not exist: " + datos);
      for (const host::DirEntry& archivo : archivos)
        if (!archivo.is_folder) files.copy_file(sistema + archivo.name, datos + archivo.name, true);
    }
    for (const char* patron : {"ventas_*.*", "compras_*.*", "tesoreria*.*", "parametros.*"}) {
      sentencia = "DELETE FILE " + std::string(patron);
      for (const host::DirEntry& archivo : files.list(sistema, patron))
        if (!archivo.is_folder) files.remove_file(sistema + archivo.name);
    }
  } catch (const std::exception& e) {
    form.registrar_log("Ocurrio un error al descargar las bases predeterminadas" +
                       std::string(e.what()) + " " + sentencia);
  }
}

}  // namespace

void frmUPDATE::iniciar_instalacion() {
  carpeta_actual_sistema(con_barra(carpeta_actual_sistema()));
  carpeta_actual_datos = con_barra(carpeta_actual_datos);
  const std::string sistema = carpeta_actual_sistema();
  const bool nueva_o_transicion =
      setup_tipo == setup_tipo_nueva || setup_tipo == setup_tipo_transicion;
  const bool actualizacion_o_transicion =
      setup_tipo == setup_tipo_actualizacion || setup_tipo == setup_tipo_transicion;
  bool exito = false;

  // The steps without a guard of their own: a failure is logged and the run goes on, as every
  // other step does.
  auto paso = [this](const char* nombre, const std::function<void()>& accion) {
    try {
      accion();
    } catch (const std::exception& e) {
      registrar_log("error en: " + std::string(nombre) + " " + e.what());
    }
  };

  // 1.
  iniciar_indicadores_inicio();
  registrar_progreso(1);

  // 2.
  if (nueva_o_transicion) paso("crear_archivo_config", [this] { crear_archivo_config(); });
  registrar_progreso(3);

  // 3.
  paso("crear_carpeta_temporal", [this] { crear_carpeta_temporal(); });
  registrar_progreso(5);

  // 4.
  if (nueva_o_transicion)
    paso("verificar_descargar_componentes", [this] { verificar_descargar_componentes(); });
  registrar_progreso(8);

  // 5.
  if (actualizacion_o_transicion)
    paso("backup_carpeta", [&] { backup_carpeta(sistema, carpeta_destino_backup); });
  registrar_progreso(10);

  // 6.
  if (nueva_o_transicion) paso("instalar_cliente_odbc", [this] { instalar_cliente_odbc(); });
  registrar_progreso(20);

  if (es_equipo_central) {
    // 7-8.
    iniciar_instalacion_equipo_central();
    registrar_progreso(35);
    paso("habilitar_compartir_archivos", [this] { habilitar_compartir_archivos(); });
    registrar_progreso(45);
  } else {
    // 7'-8'. A workstation keeps no data: empty local folders go, a folder with files stays.
    for (const char* sub : {"data", "backup"}) {
      const std::string carpeta = sistema + sub;
      try {
        if (run_.host.files().folder_exists(carpeta))
          run_.host.files().remove_folder(carpeta, false);
      } catch (const host::Error&) {
      }
    }
    registrar_progreso(25);
    paso("habilitar_compartir_archivos", [this] { habilitar_compartir_archivos(); });
    registrar_progreso(45);
  }

  // 9.
  registrar_progreso(50);

  // 10.
  oupdate->ocontainerform = this;
  oupdate->carpeta_backup = ".\\backup\\";
  oupdate->carpeta_datos_sistema = sistema + "data\\";
  try {
    if (oupdate->actualizar_sistema(*this, es_equipo_central, setup_tipo)) {
      registrar_progreso(80);
      exito = true;
      if (es_equipo_central) corregir_parametros();
    }
  } catch (const std::exception& e) {
    registrar_log("Ocurrio un error durante la actualizacion " + std::string(e.what()));
  }

  if (nueva_o_transicion) {
    // 11.
    try {
      crear_usuarios_sistema();
    } catch (const std::exception& e) {
      registrar_log("Ocurrio un error al crear los usuarios" + std::string(e.what()));
    }
    registrar_progreso(82);

    // 12.
    if (setup_tipo == setup_tipo_nueva) {
      try {
        crear_entidades_predeterminadas();
      } catch (const std::exception& e) {
        registrar_log("Ocurrio un error al crear las entidades" + std::string(e.what()));
      }
    }
    registrar_progreso(83);

    // 13.
    if (setup_tipo == setup_tipo_nueva) instalar_bases_predeterminadas(*this);
    registrar_progreso(85);
  }

  // 14.
  paso("mysql_habilitar_en_velmora", [this] { mysql_habilitar_en_velmora(); });
  registrar_progreso(87);

  // 15.
  paso("borrar_archivos_post_instalacion", [this] { borrar_archivos_post_instalacion(); });
  registrar_progreso(90);

  // 16-17.
  auto con_guarda = [this](const char* nombre, const std::function<void()>& accion) {
    try {
      accion();
    } catch (const std::exception& e) {
      registrar_log("error en: " + std::string(nombre) + " " + e.what() + " - " + nombre + "()");
    }
  };
  con_guarda("firewall_habilitar_mysql", [this] { firewall_habilitar_mysql(); });
  registrar_progreso(92);
  con_guarda("firewall_habilitar_velmora", [this] { firewall_habilitar_velmora(); });
  registrar_progreso(95);

  if (nueva_o_transicion) {
    // 18.
    const std::string ejecutable = run_.oapp->aplicacion_exe_file_name;
    paso("crear_acceso_directo_app", [&] { crear_acceso_directo_app(sistema, ejecutable); });
    registrar_progreso(97);

    // 19.
    con_guarda("registrar_app_en_windows",
               [&] { registrar_app_en_windows(sistema, sistema + ejecutable); });
    registrar_progreso(99);
  }

  // 20.
  activar_tab(exito ? "tab_ok" : "tab_error");
}

void frmUPDATE::iniciar_instalacion_equipo_central() {
  const bool kind_nueva = setup_tipo == setup_tipo_nueva;
  const bool kind_transicion = setup_tipo == setup_tipo_transicion;
  const bool kind_actualizacion = setup_tipo == setup_tipo_actualizacion;
  const bool previo = !mysql_path.empty() && !mysql_base.empty();
  bool cadena = true;

  // C1.
  if (previo && (kind_actualizacion || kind_transicion)) backup_sql();
  registrar_progreso(25);

  // C2-C3.
  if (previo && kind_transicion)
    cadena = detener_servicio(mysql_nombre_servicio_instalacion_anterior);
  registrar_progreso(28);
  if (previo && kind_transicion && detener_servicio(mysql_nombre_servicio_instalacion_nueva))
    borrar_servicio_windows(mysql_nombre_servicio_instalacion_nueva);
  registrar_progreso(30);

  // C4-C7.
  if (cadena && (kind_nueva || kind_transicion))
    cadena = instalar_mysql(mysql_nombre_servicio_instalacion_nueva);
  registrar_progreso(35);
  if (cadena && (kind_nueva || kind_transicion)) configurar_usuario_root_mysql();
  registrar_progreso(37);
  if (cadena && (kind_nueva || kind_transicion)) cadena = crear_base_datos_app();
  registrar_progreso(38);
  if (cadena) cadena = otorgar_todos_los_permisos();
  registrar_progreso(40);

  // C8.
  if (kind_transicion) restaurar_backup_sql(previo);
  if (kind_nueva) restaurar_backup_sql(false);
  registrar_progreso(41);

  // C9-C10.
  if (kind_nueva || kind_transicion) carpeta_datos_crear();
  carpeta_backup_crear();
  registrar_progreso(43);
  if (kind_transicion) mover_archivos_a_nueva_carpeta_datos();

  // C11.
  habilitar_compartir_archivos();
  carpeta_datos_compartir();
  registrar_progreso(44);
}

void frmUPDATE::mover_archivos_a_nueva_carpeta_datos() {
  if (!run_.plesequipocentral) return;
  const host::FileSystem& files = run_.host.files();
  const std::string sistema = winpath::add_backslash(carpeta_actual_sistema());
  const std::string datos = sistema + "data\\";
  if (!files.folder_exists(datos)) files.make_folders(datos);
  for (const char* patron : {"*.dbf", "*.fpt", "*.cdx"}) {
    for (const host::DirEntry& archivo : files.list(sistema, patron)) {
      if (archivo.is_folder) continue;
      const std::string nombre = winpath::upper(archivo.name);
      if (nombre.find(estructuras::tabla_recursos_nombre) != std::string::npos ||
          nombre.find("CONFIG.DBF") != std::string::npos)
        continue;
      const std::string origen = sistema + archivo.name;
      try {
        files.copy_file(origen, datos + archivo.name, true);
        if (files.file_exists(datos + archivo.name)) files.remove_file(origen);
      } catch (const std::exception&) {
        registrar_log("No se pudo mover el archivo : " + origen);
      }
    }
  }
}

}  // namespace velmora
