// The wizard's database server steps on the central machine: the previous server's dump and
// service stop, the new server's download, service and first root password, the product's
// database, the grants for every host and the load of a dump or of the initial database.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "clases/apis.h"
#include "clases/app.h"
#include "clases/ftp_transfer.h"
#include "clases/mysql.h"
#include "clases/mysql_restauracion.h"
#include "clases/mysql_statements.h"
#include "clases/servicios.h"
#include "clases/text.h"
#include "host/error.h"
#include "host/host.h"
#include "host/odbc/connection.h"
#include "host/odbc/connection_string.h"
#include "host/odbc/driver_registry.h"
#include "host/state/services.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "wizard/update5.h"
#include "wizard/update5_pasos.h"

namespace velmora {
namespace {

namespace wp = host::winpath;

constexpr std::string_view kServicioPredeterminado = "Redarivorazi";
constexpr int kBaseExistente = 1007;  // "Can't create database ...; database exists"
constexpr std::string_view kSinReintento =
    "No se logro conectar a mysql ... intentaremos de nuevo en 2 segundos";

bool en_blanco(std::string_view texto) {
  return text::trim(texto).empty();
}

std::string cadena_conexion(const std::string& base, const std::string& usuario,
                            const std::string& clave) {
  std::string cadena = "DRIVER={" + std::string(host::odbc::kMySqlDriverName) +
                       "};SERVER=localhost;DATABASE=" + base + ";UID=" + usuario;
  if (!clave.empty()) cadena += ";PWD=" + clave;
  return cadena + ";OPTION=3;NO_PROMPT=1";
}

// A connection of these steps; nullopt when the server refused it.
std::optional<host::odbc::Connection> abrir(frmUPDATE& form, const std::string& base,
                                            const std::string& usuario, const std::string& clave) {
  try {
    return host::odbc::Connection(cadena_conexion(base, usuario, clave),
                                  host::odbc::local_server(form.run().settings));
  } catch (const host::odbc::Error&) {
    return std::nullopt;
  }
}

// A text that ends a quoted SQL literal or a batch word where it stands.
bool texto_seguro(std::string_view texto) {
  for (unsigned char c : texto)
    if (c == '\'' || c == '\\' || c == '"' || c < 0x20) return false;
  return true;
}

// The server's own refusal (access denied, unknown database): it is up and answering. Client
// errors (2000 to 2999: no socket, connection lost) and the driver manager's say it is not.
bool servidor_respondio(const host::odbc::Error& error) {
  const int codigo = error.code();
  return error.sqlstate() == "28000" || (codigo >= 1000 && codigo < 2000) || codigo >= 3000;
}

// True when the local server answers a connection, whether or not it lets root in.
bool acepta_conexiones(frmUPDATE& form) {
  try {
    host::odbc::Connection(cadena_conexion("test", "root", ""),
                           host::odbc::local_server(form.run().settings));
    return true;
  } catch (const host::odbc::Error& error) {
    return servidor_respondio(error);
  }
}

// A moment between two looks at a starting server, the window kept painted.
void pausa_breve(frmUPDATE& form) {
  form.run().dialogs.pump();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// How long a started server may take to accept connections.
std::chrono::seconds espera_servidor(const host::Settings& settings) {
  const auto segundos = settings.integer("mysql.start_timeout_seconds").value_or(60);
  return std::chrono::seconds(segundos > 0 ? segundos : 60);
}

}  // namespace

void frmUPDATE::backup_sql() {
  std::string carpeta = mysql_carpeta_destino_backup;
  mysql_archivo_destino_backup = "backup_" + text::trim(mysql_base) + ".sql";
  const std::string valores[] = {
      carpeta, mysql_archivo_destino_backup, mysql_user, mysql_pass, mysql_base, mysql_path};
  for (const std::string& valor : valores) {
    if (en_blanco(valor)) {
      run_.dialogs.message_box("Faltan datos");
      return;
    }
  }
  mostrar_estado("Espere un momento, estamos preparando el backup de la base sql... ");
  bool hecho = false;
  try {
    mysql omysql(run_);
    hecho = omysql.backup_full(text::trim(carpeta), text::trim(mysql_archivo_destino_backup),
                               text::trim(mysql_user), host::Secret(text::trim(mysql_pass)),
                               text::trim(mysql_base), text::trim(mysql_path));
  } catch (const host::Error& error) {
    registrar_log(error.what());
  }
  if (hecho)
    registrar_log("El sistema terminó de realizar la copia de seguridad sql sin errores");
  else
    registrar_log(
        "No se realizo la copia de seguridad sql , ocurrieron errores que no garantizan la copia "
        "de datos");
}

bool frmUPDATE::detener_servicio(const std::string& servicio) {
  if (en_blanco(mysql_nombre_servicio_instalacion_anterior)) {
    registrar_log("No se puede detener sql: no se recibio el nombre del servicio anterior");
    return false;
  }
  {
    servicios oservicios(run_);
    oservicios.servicio_detener(servicio);
    oservicios.servicio_manual(servicio);
  }
  if (servicio_esta_corriendo(servicio)) {
    registrar_log("No se pudo detener el servicio sql anterior !!!");
    return false;
  }
  registrar_log("Se detuvo el servicio sql anterior !!!");
  return true;
}

bool frmUPDATE::servicio_esta_corriendo(const std::string& servicio) {
  return host::state::Services(run_.host).is_running(servicio);
}

bool frmUPDATE::borrar_servicio_windows(const std::string& servicio) {
  // The service manager opens with all access for administrators only.
  if (!run_.host.facts().administrator) {
    registrar_log("No se pudo abrir el Administrador de Servicios");
    return false;
  }
  const host::state::Services servicios_host(run_.host);
  if (!servicios_host.find(servicio)) {
    registrar_log("No se pudo abrir el servicio especificado");
    return false;
  }
  if (servicios_host.remove(servicio) != 0) {
    registrar_log("No se pudo eliminar el servicio. Verifique permisos.");
    return false;
  }
  registrar_log("Servicio eliminado correctamente.");
  return true;
}

bool frmUPDATE::sistema_operativo_64_bits() {
  return apis(run_).sistema_operativo_64_bits();
}

bool frmUPDATE::servicio_propio(const std::string& servicio) {
  const auto registrado = host::state::Services(run_.host).find(servicio);
  if (!registrado) return false;
  const std::string programa =
      wp::add_backslash(carpeta_actual_sistema()) + "mysql-server\\bin\\mysqld.exe";
  return wp::lower(registrado->command_line).find(wp::lower(programa)) != std::string::npos;
}

bool frmUPDATE::esperar_servidor_sql(const std::string& servicio) {
  const auto limite = espera_servidor(run_.settings);
  const auto fin = std::chrono::steady_clock::now() + limite;
  for (;;) {
    if (!servicio_esta_corriendo(servicio)) {
      registrar_log("El servicio " + servicio + " no esta en ejecucion");
      return false;
    }
    if (acepta_conexiones(*this)) return true;
    if (std::chrono::steady_clock::now() >= fin) {
      registrar_log("El servidor sql no acepto conexiones en " + std::to_string(limite.count()) +
                    " segundos");
      return false;
    }
    pausa_breve(*this);
  }
}

bool frmUPDATE::instalar_mysql(const std::string& servicio_pedido) {
  const host::FileSystem& files = run_.host.files();
  const std::string servicio =
      en_blanco(servicio_pedido) ? std::string(kServicioPredeterminado) : servicio_pedido;
  const std::string programa = carpeta_actual_sistema();
  bool resultado = false;
  [&] {
    // A service name is a word of the batch lines below: one that would change them is refused.
    if (!texto_seguro(servicio) || servicio.find_first_of(" &|<>^%") != std::string::npos) {
      registrar_log("Nombre de servicio no valido: " + servicio);
      return;
    }
    carpeta_final_app_velmora = programa;
    // A service of this name is never deleted here: an earlier run's server is used again,
    // anyone else's is left alone.
    if (const auto registrado = host::state::Services(run_.host).find(servicio)) {
      if (!servicio_propio(servicio)) {
        registrar_log("Ya existe el servicio " + registrado->name +
                      " de otro programa, no se instalo el servidor sql");
        return;
      }
      registrar_log("El servicio " + registrado->name +
                    " ya esta instalado, se usara el existente");
      mysql_path_nueva_instalacion = programa + "mysql-server\\bin\\";
      if (!servicio_esta_corriendo(servicio)) servicios(run_).servicio_iniciar(servicio);
      if (!esperar_servidor_sql(servicio)) {
        registrar_log("Se instalo mysql pero no se pudo iniciar el servicio " + servicio);
        return;
      }
      resultado = true;
      return;
    }

    const std::string paquete =
        sistema_operativo_64_bits() ? "mysql-server-win64.zip" : "mysql-server-win32.zip";
    bool respuesta = false;
    try {
      const ftp_transfer libreria = ftp_transfer::cargar(run_);
      respuesta = libreria.FTPGet(
          url_descarga(*this, "/ftp/upload/" + paquete), programa + paquete,
          [this](const ftp_progreso& p) { actualizar_estado_descarga("Descargando MYSQL", p); });
    } catch (const host::Error& error) {
      registrar_log(error.what());
    }
    if (!files.file_exists(programa + paquete)) {
      registrar_log("No se descargo el programa SQL ... ");
      return;
    }
    if (!respuesta) {
      registrar_log("No se descargo el programa SQL ... (2)");
      return;
    }

    // A package an earlier run left is replaced: its unpacking may have been cut off.
    const std::string renombrado = programa + "MYSQL-SERVER.ZIP";
    bool movido = false;
    try {
      if (files.file_exists(renombrado)) files.remove_file(renombrado);
      if (!files.exists(renombrado)) {
        files.move(programa + paquete, renombrado);
        movido = true;
      }
    } catch (const host::Error&) {
    }
    if (movido) {
      const std::string carpeta = programa + "mysql-server";
      try {
        crear_o_vaciar_carpeta(files, carpeta);
      } catch (const host::Error& error) {
        registrar_log(error.what());
      }
      if (!files.folder_exists(carpeta)) {
        registrar_log("No se pudo crear la carpeta de la base de datos sql");
        return;
      }
      descomprimir_archivo(renombrado, carpeta, true);
    }

    mysql_path_nueva_instalacion = programa + "mysql-server\\bin\\";
    try {
      // Written afresh: a batch left by an earlier run is not run again.
      const std::string batch = programa + "server_install.bat";
      escribir_batch(files, batch,
                     "cd \"" + mysql_path_nueva_instalacion + "\"\r\nsc delete " + servicio +
                         "\r\nmysqld --install " + servicio + "\r\nsc start " + servicio + "\r\n");
      ejecutar_oculto(*this, "\"" + batch + "\"");
    } catch (const host::Error& error) {
      registrar_log(error.what());
    }
    // Running is not enough: a server that cannot take its port ends a moment later.
    if (!esperar_servidor_sql(servicio)) {
      registrar_log("Se instalo mysql pero no se pudo iniciar el servicio " + servicio);
      return;
    }
    resultado = true;
  }();
  if (resultado) registrar_log("Se instalo el servidor sql ");
  return resultado;
}

long frmUPDATE::conectar_a_mysql(const std::string& base, const std::string& usuario,
                                 const std::string& clave) {
  try {
    auto conexion = abrir(*this, base, usuario, clave);
    return conexion && conexion->connected() ? 1 : 0;
  } catch (const std::exception&) {
    return -1;
  }
}

namespace {

// Root of a fresh server has no password; after an earlier run it has ours.
std::optional<host::odbc::Connection> conectar_como_root(frmUPDATE& form) {
  try {
    return host::odbc::Connection(cadena_conexion("test", "root", ""),
                                  host::odbc::local_server(form.run().settings));
  } catch (const host::odbc::Error& error) {
    if (error.sqlstate() != "28000") return std::nullopt;
  }
  return abrir(form, "test", "root", form.mysql_new_pass.reveal());
}

// Every root account gets the password and the anonymous accounts go, so nobody logs in
// without one. An account the server will not change (a host name it does not resolve) is
// dropped. True when the server then holds no account without a password.
bool asegurar_cuentas(host::odbc::Connection& conexion, const std::string& clave) {
  try {
    const auto cuentas =
        conexion.execute("SELECT user, host FROM mysql.user WHERE user = 'root' OR user = '';");
    for (const host::odbc::Row& fila : cuentas.rows) {
      if (fila.size() < 2 || !fila[0] || !fila[1]) continue;
      const std::string cuenta = "'" + mysql_texts::sql_literal(*fila[0]) + "'@'" +
                                 mysql_texts::sql_literal(*fila[1]) + "'";
      try {
        if (fila[0]->empty()) {
          conexion.execute("DROP USER " + cuenta + ";");
          continue;
        }
        conexion.execute("SET PASSWORD FOR " + cuenta + " = PASSWORD('" + clave + "');");
      } catch (const host::odbc::Error&) {
        try {
          conexion.execute("DROP USER " + cuenta + ";");
        } catch (const host::odbc::Error&) {
        }
      }
    }
    const auto sin_clave = conexion.execute(
        "SELECT COUNT(*) FROM mysql.user WHERE user = '' OR (user = 'root' AND password = '' "
        "AND authentication_string = '');");
    return !sin_clave.rows.empty() && !sin_clave.rows[0].empty() && sin_clave.rows[0][0] &&
           *sin_clave.rows[0][0] == "0";
  } catch (const host::odbc::Error&) {
    return false;
  }
}

}  // namespace

bool frmUPDATE::configurar_usuario_root_mysql() {
  mysql_nombre_servicio_instalacion_nueva =
      en_blanco(mysql_nombre_servicio_instalacion_nueva)
          ? std::string("redarivorazi")
          : text::trim(mysql_nombre_servicio_instalacion_nueva);
  if (!servicios(run_).servicio_esta_ejecutandose(mysql_nombre_servicio_instalacion_nueva)) {
    registrar_log(
        "La base de datos no esta activa, iniciar el programa y cargar las credenciales "
        "manualmente , luego restaurar el backup");
    return false;
  }
  registrar_log("Configurando la base de datos");
  std::optional<host::odbc::Connection> conexion;
  for (int intento = 1; intento <= 4; ++intento) {
    registrar_log("Intentando conectar a la base ... intento " + std::to_string(intento));
    conexion = conectar_como_root(*this);
    if (conexion) {
      registrar_log("Se logro conectar a mysql !!! ");
      break;
    }
    registrar_log(std::string(kSinReintento));
    run_.dialogs.status(std::string(kSinReintento), 2);
    pausa(*this, 2);
  }
  if (!conexion) {
    registrar_log("Error al conectarse a la base de datos (1), no se pudo configurar el usuario");
    return false;
  }

  // The password goes into the statement as an SQL literal, quotes and backslashes escaped.
  const std::string clave = mysql_texts::sql_literal(mysql_new_pass.reveal());
  bool hecho = false;
  const std::pair<std::string, std::string> intentos[] = {
      {"SET PASSWORD FOR 'root'@'localhost' = PASSWORD('" + clave + "');",
       "Error al configurar el usuario"},
      {"SET PASSWORD FOR 'root'@'127.0.0.1' = PASSWORD('" + clave + "');",
       "Error al configurar el usuario (2)"},
      {"SET PASSWORD FOR 'root'@'::1' = PASSWORD( '" + clave + "');",
       "Error al configurar el usuario (3)"}};
  for (const auto& [sentencia, error] : intentos) {
    try {
      conexion->execute(sentencia);
      hecho = true;
      break;
    } catch (const host::odbc::Error&) {
      // refused: the next local root account is tried
    } catch (const std::exception&) {
      registrar_log(error);
    }
  }
  hecho = hecho && asegurar_cuentas(*conexion, clave);
  if (hecho) {
    registrar_log("La base de datos fue seteada correctamente (1)");
    registrar_log("Se configuraron las credenciales de sql");
  } else {
    registrar_log("No se configuraron las credenciales ");
  }
  return hecho;
}

bool frmUPDATE::crear_base_datos_app() {
  try {
    auto conexion = abrir(*this, "test", mysql_new_user, mysql_new_pass.reveal());
    if (!conexion) throw host::Error("Not connected");
    bool creada = false;
    if (mysql_new_base.find_first_of("` ;'\"\\") != std::string::npos) {
      registrar_log("Error al crear la base de datosnombre no valido: " + mysql_new_base);
    } else {
      try {
        conexion->execute("create database " + mysql_new_base + " ;");
        registrar_log("Se creo la base de datos");
        creada = true;
      } catch (const host::odbc::Error& error) {
        // An earlier run's database is the product's own: the run goes on with it.
        creada = error.code() == kBaseExistente;
        registrar_log(creada ? "La base de datos " + mysql_new_base +
                                   " ya existe, se usara la existente"
                             : std::string("Error al crear la base de datos") + error.what());
      }
    }
    registrar_log("La base de datos ha sido configurada");
    return creada;
  } catch (const std::exception& error) {
    registrar_log(std::string("Excepcio al crear la base: ") + error.what() + " (4)");
    return false;
  }
}

bool frmUPDATE::otorgar_todos_los_permisos() {
  bool otorgados = false;
  try {
    mysql omysql(run_);
    otorgados = omysql.otorgar_todos_los_permisos(
        text::trim(mysql_new_user), host::Secret(text::trim(mysql_new_pass.reveal())));
  } catch (const host::Error& error) {
    registrar_log(error.what());
  }
  registrar_log(otorgados ? "Se configuraron los permisos para el usuario principal"
                          : "No se configuraron los permisos para el usuario principal");
  return otorgados;
}

bool frmUPDATE::nombres_de_servicio_distintos() {
  const std::string anterior = text::trim(mysql_nombre_servicio_instalacion_anterior);
  const std::string nueva = en_blanco(mysql_nombre_servicio_instalacion_nueva)
                                ? std::string(kServicioPredeterminado)
                                : text::trim(mysql_nombre_servicio_instalacion_nueva);
  // Service names ignore case: the new server's install would delete the previous one.
  if (!wp::iequals(anterior, nueva)) return true;
  const std::string mensaje =
      "El servicio del nuevo servidor sql no puede llamarse igual que el "
      "del servidor anterior (" +
      nueva + "). Indique otro nombre y vuelva a intentar";
  registrar_log(mensaje);
  run_.dialogs.message_box(mensaje, ui::kIconExclamation, "Atención");
  return false;
}

bool frmUPDATE::base_de_datos_cargada() {
  auto conexion = abrir(*this, mysql_new_base, mysql_new_user, mysql_new_pass.reveal());
  bool cargada = false;
  if (conexion) {
    try {
      const auto tablas = conexion->execute(
          "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '" +
          mysql_texts::sql_literal(mysql_new_base) + "';");
      cargada = !tablas.rows.empty() && !tablas.rows[0].empty() && tablas.rows[0][0] &&
                *tablas.rows[0][0] != "0";
    } catch (const host::odbc::Error&) {
    }
  }
  if (!cargada) registrar_log("La base de datos " + mysql_new_base + " no tiene datos cargados");
  return cargada;
}

void frmUPDATE::restaurar_backup_sql(bool habia_servidor) {
  std::string archivo;
  if (habia_servidor) {
    archivo = wp::add_backslash(mysql_carpeta_destino_backup) + mysql_archivo_destino_backup;
  } else {
    descargar_archivo("base.sql", carpeta_actual_sistema());
    archivo = carpeta_actual_sistema() + "base.sql";
  }
  if (!run_.host.files().file_exists(archivo)) {
    registrar_log("Error, no se encuentra el archivo " + archivo);
    return;
  }
  if (restaurar_backup_mysql(archivo, mysql_new_user, mysql_new_pass.reveal(), mysql_new_base,
                             mysql_path_nueva_instalacion))
    registrar_log("Restaurado el backup de la base sql");
}

bool frmUPDATE::restaurar_backup_mysql(const std::string& archivo, const std::string& usuario,
                                       const std::string& clave, const std::string& base,
                                       const std::string& carpeta_programas) {
  const host::FileSystem& files = run_.host.files();
  bool utilizable = false;
  try {
    utilizable = !en_blanco(archivo) && files.file_exists(archivo) &&
                 mysql_restauracion::tiene_contenido(files, archivo);
  } catch (const host::Error&) {
  }
  if (!utilizable) {
    registrar_log("El archivo de respaldo no existe o no fue especificado.");
    return false;
  }
  if (en_blanco(carpeta_programas) || !files.folder_exists(carpeta_programas)) {
    registrar_log("No se encontró la ubicación de MySQL.");
    return false;
  }
  const host::Secret secreto(clave);
  const mysql_restauracion::Resultado resultado =
      mysql_restauracion::restaurar(run_, {carpeta_programas, usuario, secreto, base}, archivo);
  if (!resultado.restaurada) registrar_log("Error en la restauración: " + resultado.error);
  return resultado.restaurada;
}

}  // namespace velmora
