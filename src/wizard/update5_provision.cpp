// What a run leaves behind besides the program and the database: the machine configuration,
// the built-in users, the default records, the document-type and settings tables, the database
// switch, the settings correction, the data and backup folders and the clean-up at the end.
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <set>
#include <string_view>

#include "clases/config.h"
#include "clases/tabla_registro.h"
#include "clases/text.h"
#include "clases/usuario.h"
#include "herramientas.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "wizard/update5.h"

namespace velmora {
namespace {

namespace winpath = host::winpath;

constexpr std::string_view kTiposComprobantes[] = {
    "ventas_comprobantes.dbf",  "ventas_comprobantes.cdx",    "compras_comprobantes.dbf",
    "compras_comprobantes.cdx", "tesoreria_comprobantes.dbf", "tesoreria_comprobantes.cdx"};
constexpr std::string_view kParametros[] = {"parametros.dbf", "parametros.cdx"};

// What the clean-up deletes from the program folder, in order. "*.fxp" and "*.prg" are the
// platform's compiled and source program files.
constexpr std::string_view kLimpieza[] = {"mysql-server.zip",
                                          "server_install.bat",
                                          "*.bat",
                                          "*.sql",
                                          "*.bak",
                                          "luskix.exe",
                                          "luskwork.exe",
                                          "luskix*.exe",
                                          "luskwork*.exe",
                                          "*.fxp",
                                          "*.prg",
                                          "*.tbk",
                                          "*.crb",
                                          "setup.dbf",
                                          "*.msi",
                                          "vcre*.exe"};

// Characters of a UTF-8 text.
std::size_t largo(std::string_view texto) {
  return static_cast<std::size_t>(std::count_if(texto.begin(), texto.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A value in the form its column takes: the product's tables keep codes as text, some as
// numbers.
xbase::Value codigo(const xbase::Table& tabla, std::string_view campo, const std::string& valor) {
  const xbase::Structure& campos = tabla.structure();
  const xbase::Field& f = campos[campos.index_of(campo)];
  if (f.type == xbase::FieldType::character || f.type == xbase::FieldType::varchar)
    return xbase::Value(valor);
  return valor_columna::numero(f, text::val(valor));
}

xbase::Value numero(const xbase::Table& tabla, std::string_view campo, long long n) {
  const xbase::Structure& campos = tabla.structure();
  return valor_columna::numero(campos[campos.index_of(campo)], n);
}

xbase::Value ahora(const xbase::Table& tabla, std::string_view campo, const host::DateTime& t) {
  const xbase::Structure& campos = tabla.structure();
  return valor_columna::fechahora(campos[campos.index_of(campo)], t);
}

// A code as the pairs compare it; a numeric column gives its number as text.
std::string texto_de(xbase::Table& tabla, std::string_view campo) {
  const xbase::Value valor = tabla.get(campo);
  if (valor.kind() == xbase::ValueKind::text) return text::trim(valor.text());
  return valor.is_null() ? std::string() : valor.as_decimal().to_string();
}

bool vacia(xbase::Table& tabla) {
  tabla.go_top();
  return tabla.eof();
}

}  // namespace

void frmUPDATE::iniciar_indicadores_inicio() {
  barra_progreso_->setRange(1, 99);
  lblmensaje_->setVisible(true);
  barra_progreso_->setVisible(true);
  barra_progreso_->setValue(2);
}

void frmUPDATE::crear_archivo_config() {
  config configuracion(run_);
  configuracion.ubicacionarchivoconfig =
      winpath::add_backslash(carpeta_actual_sistema()) + "config.dbf";
  configuracion.borrar_config_viejo();
  configuracion.crear_archivo_config();
  // The role first: link values that cannot be stored must not cost the machine its role. The
  // record read after it carries the role into the rewrite.
  if (es_equipo_central)
    configuracion.configurar_como_equipo_central();
  else
    configuracion.configurar_como_equipo_red();
  configuracion.obtener_datos();
  configuracion.servername = equipo_central_nombre;
  configuracion.serveruser = equipo_central_user;
  configuracion.serverpass = equipo_central_password;
  configuracion.serverip.clear();
  configuracion.unidadred.clear();
  const bool guardados =
      configuracion.actualizar_datos(configuracion.servername, configuracion.serveruser,
                                     configuracion.serverpass, configuracion.unidadred);
  if (!guardados) {
    registrar_log("No se pudieron guardar los datos de conexion con el equipo central");
    if (!configuracion.error_mensaje.empty()) registrar_log(configuracion.error_mensaje);
  }
  if (es_equipo_central) return;
  if (guardados && configuracion.hay_conexion_a_central()) {
    registrar_log("Se establecion la conexion de red con el equipo central");
    return;
  }
  registrar_log("No se pudo establecer una conexion de red con el equipo central");
  if (guardados && !configuracion.error_mensaje.empty()) registrar_log(configuracion.error_mensaje);
}

void frmUPDATE::carpeta_datos_crear() {
  const std::string carpeta = winpath::add_backslash(carpeta_actual_sistema()) + "data";
  if (!run_.host.files().folder_exists(carpeta)) run_.host.files().make_folder(carpeta);
}

void frmUPDATE::carpeta_backup_crear() {
  const std::string carpeta = winpath::add_backslash(carpeta_actual_sistema()) + "backup";
  if (!run_.host.files().folder_exists(carpeta)) run_.host.files().make_folder(carpeta);
}

void frmUPDATE::crear_usuarios_sistema() {
  usuario usuarios(run_);
  if (setup_tipo == setup_tipo_transicion) {
    usuarios.reset_pass_luskwork();
    usuarios.reset_pass_all_users();
  } else if (setup_tipo == setup_tipo_nueva) {
    usuarios.crear_usuario_luskwork();
    usuarios.crear_usuario_admin();
    usuarios.crear_usuario_operador();
  }
}

void frmUPDATE::crear_entidades_predeterminadas() {
  xbase::Session& sesion = run_.session();
  std::string sentencia;
  try {
    const host::DateTime t = run_.host.clock().now();

    sentencia = "USE DEPOSITOS SHARED AGAIN IN 0";
    {
      TablaIndexada depositos(sesion, "DEPOSITOS", "DEPOSITOS");
      sentencia = "INSERT INTO DEPOSITOS";
      if (vacia(*depositos))
        depositos->append(
            {{"CODIGO", codigo(*depositos, "CODIGO", "1")}, {"NOMBRE", xbase::Value("General")}});
    }

    sentencia = "USE LISTASDEPRECIOS ALIAS LISTAS SHARED AGAIN IN 0";
    {
      TablaIndexada listas(sesion, "LISTASDEPRECIOS", "LISTAS");
      sentencia = "USE USUARIOS SHARED AGAIN IN 0";
      TablaIndexada usuarios(sesion, "USUARIOS", "USUARIOS");
      sentencia = "USE LISTAS_USUARIOS ALIAS LISUSERS SHARED AGAIN IN 0";
      TablaIndexada pares(sesion, "LISTAS_USUARIOS", "LISUSERS");
      sentencia = "INSERT INTO LISTAS";
      if (vacia(*listas))
        listas->append({{"CODIGO", codigo(*listas, "CODIGO", "001")},
                        {"NOMBRE", xbase::Value("PUBLIC")},
                        {"ABREV", xbase::Value("PUBL")},
                        {"MOSTRAR", xbase::Value(true)},
                        {"FECHAHORA", ahora(*listas, "FECHAHORA", t)},
                        {"TIPO_LISTA", numero(*listas, "TIPO_LISTA", 1)}});
      sentencia = "INSERT INTO LISUSERS";
      // A pair an earlier run wrote is not written again.
      std::set<std::pair<std::string, std::string>> hechos;
      for (pares->go_top(); !pares->eof(); pares->skip())
        hechos.emplace(texto_de(*pares, "LISTA"), texto_de(*pares, "USUARIO"));
      for (listas->go_top(); !listas->eof(); listas->skip()) {
        const std::string lista = texto_de(*listas, "CODIGO");
        for (usuarios->go_top(); !usuarios->eof(); usuarios->skip()) {
          const std::string usuario = texto_de(*usuarios, "CODIGO");
          if (!hechos.emplace(lista, usuario).second) continue;
          pares->append({{"LISTA", codigo(*pares, "LISTA", lista)},
                         {"USUARIO", codigo(*pares, "USUARIO", usuario)},
                         {"FCREATED", ahora(*pares, "FCREATED", t)}});
        }
      }
    }

    sentencia = "USE VENDEDORES SHARED AGAIN IN 0";
    {
      TablaIndexada vendedores(sesion, "VENDEDORES", "VENDEDORES");
      sentencia = "INSERT INTO VENDEDORES";
      if (vacia(*vendedores))
        vendedores->append({{"CODIGO", codigo(*vendedores, "CODIGO", "001")},
                            {"NOMBRE", xbase::Value("VENDEDOR 1")}});
    }

    sentencia = "USE ENTIDADES SHARED AGAIN IN 0";
    {
      TablaIndexada entidades(sesion, "ENTIDADES", "ENTIDADES");
      sentencia = "INSERT INTO ENTIDADES";
      if (vacia(*entidades)) {
        for (const auto& [cod, nombre] :
             {std::pair{"001", "TARJETA CREDITO"}, std::pair{"002", "TARJETA DEBITO"}})
          entidades->append({{"CODIGO", codigo(*entidades, "CODIGO", cod)},
                             {"NOMBRE", xbase::Value(nombre)},
                             {"TARJETA", xbase::Value(true)},
                             {"FCREATED", ahora(*entidades, "FCREATED", t)}});
      }
    }

    sentencia = "USE TIPOTURNO SHARED AGAIN IN 0";
    {
      TablaIndexada turnos(sesion, "TIPOTURNO", "TIPOTURNO");
      sentencia = "INSERT INTO TIPOTURNO";
      if (vacia(*turnos)) {
        int nro = 0;
        for (const char* nombre : {"MAÑANA", "TARDE"}) {
          ++nro;
          turnos->append({{"CODIGO", codigo(*turnos, "CODIGO", std::to_string(nro))},
                          {"NOMBRE", xbase::Value(nombre)},
                          {"NROTURNO", numero(*turnos, "NROTURNO", nro)},
                          {"FCREATED", ahora(*turnos, "FCREATED", t)}});
        }
      }
    }
  } catch (const std::exception& e) {
    registrar_log("crear_entidades: " + std::string(e.what()) + " " + sentencia);
  }
}

namespace {

// Fetches the files into the program folder, in order.
template <std::size_t N>
std::vector<descarga> descargar(frmUPDATE& form, const std::string_view (&archivos)[N]) {
  std::vector<descarga> hechas;
  for (std::string_view archivo : archivos)
    hechas.push_back(
        {std::string(archivo),
         form.descargar_archivo(std::string(archivo),
                                winpath::add_backslash(form.carpeta_actual_sistema()))});
  return hechas;
}

}  // namespace

std::vector<descarga> frmUPDATE::descargar_tipos_comprobantes() {
  return descargar(*this, kTiposComprobantes);
}

std::vector<descarga> frmUPDATE::descargar_parametros() {
  return descargar(*this, kParametros);
}

void frmUPDATE::mysql_habilitar_en_velmora() {
  if (!es_equipo_central) return;
  xbase::Session& sesion = run_.session();
  try {
    sesion.resolve("PARAMETROS.DBF");
  } catch (const std::exception&) {
    registrar_log("mysql_habilitar: no se encuentra el archivo");
    return;
  }
  TablaIndexada parametros(sesion, "PARAMETROS.DBF", "PARAM");
  for (parametros->go_top(); !parametros->eof(); parametros->skip()) {
    const std::string nombre = winpath::lower(text::trim(parametros->get("NOMBRE").text()));
    if (nombre.find("mysql_habilitar") != std::string::npos) {
      parametros->replace("L", xbase::Value(true));
      parametros->flush();
      return;
    }
  }
  registrar_log("mysql_habilitar: no se encuentra el parametro");
}

void frmUPDATE::corregir_parametros() {
  TablaIndexada parametros(run_.session(), "parametros", herramientas(run_).generar_alias());
  for (std::uint32_t fila = 1; fila <= parametros->record_count(); ++fila) {
    parametros->go_to(fila);
    if (!parametros->deleted() && largo(text::trim(parametros->get("NOMBRE").text())) < 3)
      parametros->mark_deleted();
  }
  parametros->flush();
}

void frmUPDATE::borrar_archivos_post_instalacion() {
  const host::FileSystem& files = run_.host.files();
  const std::string carpeta = winpath::add_backslash(carpeta_actual_sistema());
  for (std::string_view patron : kLimpieza)
    for (const host::DirEntry& entrada : files.list(carpeta, patron))
      if (!entrada.is_folder) files.remove_file(carpeta + entrada.name);
}

}  // namespace velmora
