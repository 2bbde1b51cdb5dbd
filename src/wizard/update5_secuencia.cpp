// The installation sequence: the steps of a new installation, an update or a transition on the
// central machine or a workstation, from the machine configuration to the uninstall entry, as
// one table run by one loop. Every step gets the same guard; the result page follows the
// outcome of the steps that bring the release, the database server and the data.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clases/app.h"
#include "clases/dbf_referencia.h"
#include "clases/text.h"
#include "clases/update.h"
#include "host/error.h"
#include "host/fault.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "wizard/update5.h"
#include "wizard/update5_tablas.h"

namespace velmora {
namespace {

namespace winpath = host::winpath;

// When a step's progress value is shown.
enum class progreso { siempre, si_corre, si_logra };

// How the guard writes the line of a step that raised: the Part's own text followed by the
// message (and the statement), or "error en: " and the step's name.
enum class linea { propia, con_sentencia, error_en, paso };

struct paso {
  const char* nombre = "";               // the step's call; names its log line and fault point
  std::function<bool()> condicion = {};  // empty: always
  std::function<bool()> accion = {};     // true when the step's effect is there
  std::optional<int> valor = {};         // progress after it
  progreso cuando = progreso::siempre;
  linea formato = linea::paso;
  const char* texto = "";                       // the Part's text for the guard's line
  bool decide = false;                          // a failure makes the run fail
  bool de_cadena = false;                       // runs only while the database chain goes on
  bool corta_cadena = false;                    // a failure stops the database chain
  std::function<std::string()> sentencia = {};  // the statement that failed, when it tracks it
};

struct corrida {
  bool cadena = true;  // the database chain of the central machine goes on
  bool fallo = false;  // a step that decides the result failed
};

std::string linea_de_error(const paso& p, const std::string& mensaje) {
  const std::string sentencia = p.sentencia ? p.sentencia() : std::string(p.nombre) + "()";
  switch (p.formato) {
    case linea::propia:
      return p.texto + mensaje;
    case linea::con_sentencia:
      return p.texto + mensaje + " " + sentencia;
    case linea::error_en:
      return "error en: " + std::string(p.nombre) + " " + mensaje + " - " + sentencia;
    case linea::paso:
      break;
  }
  return "error en: " + std::string(p.nombre) + " " + mensaje;
}

// The one loop of the sequence: each step's condition, its action inside the guard, its effect
// on the chain and the result, its progress value, and a fault point after it for the tests
// that stop a run there.
void ejecutar(frmUPDATE& form, const std::vector<paso>& pasos, corrida& estado) {
  for (const paso& p : pasos) {
    const bool corre = (!p.condicion || p.condicion()) && (!p.de_cadena || estado.cadena);
    bool logrado = false;
    if (corre) {
      try {
        logrado = p.accion();
      } catch (const std::exception& e) {
        form.registrar_log(linea_de_error(p, e.what()));
      } catch (...) {
        form.registrar_log(linea_de_error(p, "error desconocido"));
      }
      if (!logrado && p.corta_cadena) estado.cadena = false;
      if (!logrado && p.decide) estado.fallo = true;
    }
    if (p.valor && (p.cuando == progreso::siempre || (corre && p.cuando == progreso::si_corre) ||
                    (corre && logrado && p.cuando == progreso::si_logra)))
      form.registrar_progreso(*p.valor);
    host::fault_point(("secuencia." + std::string(p.nombre)).c_str());
  }
}

std::string con_barra(const std::string& carpeta) {
  const std::string limpia = text::trim(carpeta);
  return limpia.empty() ? limpia : winpath::add_backslash(limpia);
}

// The files of the folder that match the patterns, in pattern order.
std::vector<std::string> archivos(const host::FileSystem& files, const std::string& carpeta,
                                  std::initializer_list<const char*> patrones) {
  std::vector<std::string> nombres;
  for (const char* patron : patrones)
    for (const host::DirEntry& entrada : files.list(carpeta, patron))
      if (!entrada.is_folder &&
          std::find(nombres.begin(), nombres.end(), entrada.name) == nombres.end())
        nombres.push_back(entrada.name);
  return nombres;
}

// Step 13's copy: the document-type and settings tables fetched into the program folder go
// into the data folder, each table as one set that must open there, and only the files copied
// leave the program folder. A table one of whose files did not arrive, or that does not open,
// keeps its old set; its downloads go too, so that no half table is found by its bare name
// before the data folder's (the next run fetches them again).
void copiar_bases_predeterminadas(frmUPDATE& form, const std::vector<descarga>& descargas,
                                  std::string& sentencia) {
  const std::string sistema = form.carpeta_actual_sistema();
  const std::string datos = sistema + "data\\";
  const host::FileSystem& files = form.run().host.files();
  const auto nombres =
      archivos(files, sistema, {"ventas_*.*", "compras_*.*", "tesoreria_*.*", "parametros.*"});
  sentencia = "COPY FILE " + sistema + "*.* TO " + datos;
  if (!nombres.empty() && !files.folder_exists(datos))
    throw host::Error("The data folder does not exist: " + datos);
  for (const archivos_tabla& tabla : agrupar_por_tabla(nombres)) {
    const auto de_la_tabla = [&tabla](const descarga& d) {
      return winpath::lower(winpath::stem(d.archivo)) == tabla.tabla;
    };
    const auto falta = std::find_if(descargas.begin(), descargas.end(),
                                    [&](const descarga& d) { return !d.llego && de_la_tabla(d); });
    sentencia = "COPY FILE " + sistema + tabla.tabla + ".* TO " + datos;
    if (falta != descargas.end()) {
      form.registrar_log("No se copio la tabla " + tabla.tabla + " porque no se descargo " +
                         falta->archivo);
    } else {
      try {
        mover_tabla(files, sistema, datos, tabla, true);
        continue;
      } catch (const std::exception& e) {
        form.registrar_log("Ocurrio un error al descargar las bases predeterminadas" +
                           std::string(e.what()) + " " + sentencia);
      }
    }
    sentencia = "DELETE FILE " + sistema + tabla.tabla + ".*";
    for (const descarga& d : descargas)
      if (d.llego && de_la_tabla(d) && files.file_exists(sistema + d.archivo))
        files.remove_file(sistema + d.archivo);
  }
}

}  // namespace

void frmUPDATE::iniciar_instalacion() {
  carpeta_actual_sistema(con_barra(carpeta_actual_sistema()));
  carpeta_actual_datos = con_barra(carpeta_actual_datos);
  const std::string sistema = carpeta_actual_sistema();
  const auto tipo_1_o_3 = [this] {
    return setup_tipo == setup_tipo_nueva || setup_tipo == setup_tipo_transicion;
  };
  const auto tipo_2_o_3 = [this] {
    return setup_tipo == setup_tipo_actualizacion || setup_tipo == setup_tipo_transicion;
  };
  const auto central = [this] { return es_equipo_central; };
  const auto puesto = [this] { return !es_equipo_central; };
  const auto hecho = [](const std::function<void()>& accion) {
    return [accion] {
      accion();
      return true;
    };
  };

  bool motor = false;
  corrida estado;
  std::vector<descarga> descargas;
  std::string sentencia;

  const std::vector<paso> pasos = {
      // A set of table files that a killed run left half swapped is made whole first.
      {.nombre = "recuperar_tablas",
       .accion = hecho([&] { recuperar_tablas(run_.host.files(), sistema + "data\\"); })},
      {.nombre = "iniciar_indicadores_inicio",
       .accion = hecho([this] { iniciar_indicadores_inicio(); }),
       .valor = 1},
      {.nombre = "crear_archivo_config",
       .condicion = tipo_1_o_3,
       .accion = hecho([this] { crear_archivo_config(); }),
       .valor = 3},
      {.nombre = "crear_carpeta_temporal",
       .accion = hecho([this] { crear_carpeta_temporal(); }),
       .valor = 5},
      {.nombre = "verificar_descargar_componentes",
       .condicion = tipo_1_o_3,
       .accion = hecho([this] { verificar_descargar_componentes(); }),
       .valor = 8},
      {.nombre = "backup_carpeta",
       .condicion = tipo_2_o_3,
       .accion = hecho([&] { backup_carpeta(sistema, carpeta_destino_backup); }),
       .valor = 10},
      {.nombre = "instalar_cliente_odbc",
       .condicion = tipo_1_o_3,
       .accion = hecho([this] { instalar_cliente_odbc(); }),
       .valor = 20},
      {.nombre = "iniciar_instalacion_equipo_central",
       .condicion = central,
       .accion = [this] { return iniciar_instalacion_equipo_central(); },
       .valor = 35,
       .cuando = progreso::si_corre,
       .decide = true},
      {.nombre = "habilitar_compartir_archivos",
       .condicion = central,
       .accion = hecho([this] { habilitar_compartir_archivos(); }),
       .valor = 45,
       .cuando = progreso::si_corre},
      // A workstation keeps no data: empty local folders go, a folder with files stays.
      {.nombre = "quitar_carpetas_locales",
       .condicion = puesto,
       .accion = hecho([&] {
         for (const char* sub : {"data", "backup"}) {
           try {
             if (run_.host.files().folder_exists(sistema + sub))
               run_.host.files().remove_folder(sistema + sub, false);
           } catch (const host::Error&) {
           }
         }
       }),
       .valor = 25,
       .cuando = progreso::si_corre},
      {.nombre = "habilitar_compartir_archivos",
       .condicion = puesto,
       .accion = hecho([this] { habilitar_compartir_archivos(); }),
       .valor = 45,
       .cuando = progreso::si_corre},
      {.nombre = "registrar_progreso", .accion = [] { return true; }, .valor = 50},
      {.nombre = "actualizar_sistema",
       .accion =
           [&] {
             oupdate->ocontainerform = this;
             oupdate->carpeta_backup = ".\\backup\\";
             oupdate->carpeta_datos_sistema = sistema + "data\\";
             motor = oupdate->actualizar_sistema(*this, es_equipo_central, setup_tipo);
             return motor;
           },
       .valor = 80,
       .cuando = progreso::si_logra,
       .formato = linea::propia,
       .texto = "Ocurrio un error durante la actualizacion ",
       .decide = true},
      {.nombre = "corregir_parametros",
       .condicion = [&] { return motor && es_equipo_central; },
       .accion = hecho([this] { corregir_parametros(); }),
       .formato = linea::propia,
       .texto = "Ocurrio un error durante la actualizacion "},
      {.nombre = "crear_usuarios_sistema",
       .condicion = tipo_1_o_3,
       .accion = hecho([this] { crear_usuarios_sistema(); }),
       .valor = 82,
       .cuando = progreso::si_corre,
       .formato = linea::propia,
       .texto = "Ocurrio un error al crear los usuarios"},
      {.nombre = "crear_entidades_predeterminadas",
       .condicion = tipo_1_o_3,
       .accion = hecho([this] {
         if (setup_tipo == setup_tipo_nueva) crear_entidades_predeterminadas();
       }),
       .valor = 83,
       .cuando = progreso::si_corre,
       .formato = linea::propia,
       .texto = "Ocurrio un error al crear las entidades"},
      {.nombre = "descargar_bases_predeterminadas",
       .condicion = tipo_1_o_3,
       .accion = hecho([&] {
         if (setup_tipo != setup_tipo_nueva) return;
         sentencia = "descargar_tipos_comprobantes()";
         descargas = descargar_tipos_comprobantes();
         sentencia = "descargar_parametros()";
         const auto otras = descargar_parametros();
         descargas.insert(descargas.end(), otras.begin(), otras.end());
       }),
       .formato = linea::con_sentencia,
       .texto = "Ocurrio un error al descargar las bases predeterminadas",
       .sentencia = [&] { return sentencia; }},
      {.nombre = "copiar_bases_predeterminadas",
       .condicion = tipo_1_o_3,
       .accion = hecho([&] {
         if (setup_tipo == setup_tipo_nueva)
           copiar_bases_predeterminadas(*this, descargas, sentencia);
       }),
       .valor = 85,
       .cuando = progreso::si_corre,
       .formato = linea::con_sentencia,
       .texto = "Ocurrio un error al descargar las bases predeterminadas",
       .sentencia = [&] { return sentencia; }},
      {.nombre = "mysql_habilitar_en_velmora",
       .accion = hecho([this] { mysql_habilitar_en_velmora(); }),
       .valor = 87},
      // What a failed run leaves (the set-up table, the dumps, the server package) is what a
      // retry needs.
      {.nombre = "borrar_archivos_post_instalacion",
       .condicion = [&] { return motor && !estado.fallo; },
       .accion = hecho([this] { borrar_archivos_post_instalacion(); }),
       .valor = 90},
      {.nombre = "firewall_habilitar_mysql",
       .accion = hecho([this] { firewall_habilitar_mysql(); }),
       .valor = 92,
       .formato = linea::error_en},
      {.nombre = "firewall_habilitar_velmora",
       .accion = hecho([this] { firewall_habilitar_velmora(); }),
       .valor = 95,
       .formato = linea::error_en},
      {.nombre = "crear_acceso_directo_app",
       .condicion = tipo_1_o_3,
       .accion =
           hecho([&] { crear_acceso_directo_app(sistema, run_.oapp->aplicacion_exe_file_name); }),
       .valor = 97},
      {.nombre = "registrar_app_en_windows",
       .condicion = tipo_1_o_3,
       .accion = hecho([&] {
         registrar_app_en_windows(sistema, sistema + run_.oapp->aplicacion_exe_file_name);
       }),
       .valor = 99,
       .formato = linea::error_en},
  };
  ejecutar(*this, pasos, estado);
  activar_tab(motor && !estado.fallo ? "tab_ok" : "tab_error");
}

bool frmUPDATE::iniciar_instalacion_equipo_central() {
  const bool previo = !mysql_path.empty() && !mysql_base.empty();
  const auto es = [this](std::initializer_list<int> tipos) {
    return [this, tipos = std::vector<int>(tipos)] {
      return std::find(tipos.begin(), tipos.end(), setup_tipo) != tipos.end();
    };
  };
  const auto con_previo = [this, previo](std::initializer_list<int> tipos) {
    return [this, previo, tipos = std::vector<int>(tipos)] {
      return previo && std::find(tipos.begin(), tipos.end(), setup_tipo) != tipos.end();
    };
  };
  const int nueva = setup_tipo_nueva;
  const int actualizacion = setup_tipo_actualizacion;
  const int transicion = setup_tipo_transicion;

  corrida estado;
  const std::vector<paso> pasos = {
      // Checked before any service is touched.
      {.nombre = "nombres_de_servicio_distintos",
       .condicion = es({transicion}),
       .accion = [this] { return nombres_de_servicio_distintos(); },
       .decide = true,
       .corta_cadena = true},
      {.nombre = "backup_sql",
       .condicion = con_previo({actualizacion, transicion}),
       .accion =
           [this] {
             backup_sql();
             return true;
           },
       .valor = 25},
      {.nombre = "detener_servicio",
       .condicion = con_previo({transicion}),
       .accion = [this] { return detener_servicio(mysql_nombre_servicio_instalacion_anterior); },
       .valor = 28,
       .decide = true,
       .de_cadena = true,
       .corta_cadena = true},
      // A service of the new name that an earlier run of this installation made is its own
      // server: it stays, to be used again.
      {.nombre = "borrar_servicio_windows",
       .condicion = con_previo({transicion}),
       .accion =
           [this] {
             const std::string& servicio = mysql_nombre_servicio_instalacion_nueva;
             if (servicio_propio(servicio)) {
               registrar_log("Se conserva el servicio " + servicio + " de esta instalacion");
               return true;
             }
             if (detener_servicio(servicio)) borrar_servicio_windows(servicio);
             return true;
           },
       .valor = 30,
       .de_cadena = true},
      {.nombre = "instalar_mysql",
       .condicion = es({nueva, transicion}),
       .accion = [this] { return instalar_mysql(mysql_nombre_servicio_instalacion_nueva); },
       .valor = 35,
       .decide = true,
       .de_cadena = true,
       .corta_cadena = true},
      {.nombre = "configurar_usuario_root_mysql",
       .condicion = es({nueva, transicion}),
       .accion = [this] { return configurar_usuario_root_mysql(); },
       .valor = 37,
       .decide = true,
       .de_cadena = true},
      {.nombre = "crear_base_datos_app",
       .condicion = es({nueva, transicion}),
       .accion = [this] { return crear_base_datos_app(); },
       .valor = 38,
       .decide = true,
       .de_cadena = true,
       .corta_cadena = true},
      {.nombre = "otorgar_todos_los_permisos",
       .accion = [this] { return otorgar_todos_los_permisos(); },
       .valor = 40,
       .decide = true,
       .de_cadena = true,
       .corta_cadena = true},
      // Loaded only into the new server the chain brought: never into whatever else answers.
      {.nombre = "restaurar_backup_sql",
       .condicion = es({nueva, transicion}),
       .accion =
           [this, previo] {
             restaurar_backup_sql(setup_tipo == setup_tipo_transicion && previo);
             return base_de_datos_cargada();
           },
       .valor = 41,
       .decide = true,
       .de_cadena = true},
      {.nombre = "carpeta_datos_crear",
       .accion =
           [this] {
             if (setup_tipo == setup_tipo_nueva || setup_tipo == setup_tipo_transicion)
               carpeta_datos_crear();
             carpeta_backup_crear();
             return true;
           },
       .valor = 43},
      {.nombre = "mover_archivos_a_nueva_carpeta_datos",
       .condicion = es({transicion}),
       .accion = [this] { return mover_archivos_a_nueva_carpeta_datos(); },
       .decide = true},
      {.nombre = "carpeta_datos_compartir",
       .accion =
           [this] {
             habilitar_compartir_archivos();
             carpeta_datos_compartir();
             return true;
           },
       .valor = 44},
  };
  ejecutar(*this, pasos, estado);
  return !estado.fallo;
}

bool frmUPDATE::mover_archivos_a_nueva_carpeta_datos() {
  if (!run_.plesequipocentral) return true;
  const host::FileSystem& files = run_.host.files();
  const std::string sistema = winpath::add_backslash(carpeta_actual_sistema());
  const std::string datos = sistema + "data\\";
  if (!files.folder_exists(datos)) files.make_folders(datos);
  bool todas = true;
  for (const archivos_tabla& tabla :
       agrupar_por_tabla(archivos(files, sistema, {"*.dbf", "*.fpt", "*.cdx"}))) {
    // The resource table and the machine configuration stay, each with all its files; the
    // stem must match whole, so a product table named like them still moves.
    if (estructuras::mismo_nombre(tabla.tabla, estructuras::tabla_recursos_nombre) ||
        estructuras::mismo_nombre(tabla.tabla, "config"))
      continue;
    try {
      mover_tabla(files, sistema, datos, tabla);
    } catch (const std::exception&) {
      todas = false;
      for (const std::string& nombre : tabla.nombres)
        registrar_log("No se pudo mover el archivo : " + sistema + nombre);
    }
  }
  return todas;
}

}  // namespace velmora
