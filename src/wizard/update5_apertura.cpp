// The wizard's opening steps: the set-up table, the role, the FTP transfer library, the
// encryption component, the update engine, the administrator test and the pages' defaults.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "clases/apis.h"
#include "clases/app.h"
#include "clases/ftp_transfer.h"
#include "clases/text.h"
#include "clases/update.h"
#include "clases/work_area.h"
#include "herramientas.h"
#include "host/error.h"
#include "host/host.h"
#include "host/settings.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "wizard/update5.h"

namespace velmora {
namespace {

QString q(const std::string& texto) {
  return QString::fromStdString(texto);
}

// The whole-number value of TIPO, whether the table keeps it as text or as a number.
int valor_entero(const xbase::Value& tipo) {
  switch (tipo.kind()) {
    case xbase::ValueKind::text:
      return static_cast<int>(text::val(text::trim(tipo.text())));
    case xbase::ValueKind::number:
    case xbase::ValueKind::integer:
    case xbase::ValueKind::floating:
      return static_cast<int>(tipo.as_decimal().to_int64().value_or(0));
    default:
      throw host::Error("TIPO is not a text");
  }
}

}  // namespace

std::string frmUPDATE::carpeta_programa() const {
  return host::winpath::add_backslash(run_.oapp->carpeta_exe);
}

bool frmUPDATE::Init() {
  // 1. The log goes to the program folder from here on.
  carpeta_actual_sistema({});
  carpeta_actual_datos.clear();
  carpeta_destino_backup.clear();
  carpeta_actual_sistema(run_.oapp->carpeta_exe);

  // 2.
  const host::Settings& settings = run_.settings;
  ftpuser = settings.download_server.user;
  ftppass = settings.download_server.password;
  ftphost = settings.download_server.host;

  // 3-4.
  if (!leer_setup()) return false;
  registrar_log("leidas las opciones del setup");

  // 5. The role the start decided.
  es_equipo_central = run_.plesequipocentral;
  fijar_tipo_equipo(es_equipo_central ? 1 : 2);

  // 6.
  if (!ftp_transfer::presente(run_)) {
    run_.dialogs.message_box("Falta " + std::string(ftp_transfer::archivo));
    return false;
  }

  // 7.
  verificar_xitech();

  // 8.
  if (!crear_motor()) return false;

  // 9-10.
  activar_tab("tab_inicio");
  if (!es_usuario_admin()) {
    run_.dialogs.message_box("Debe ejecutar esta aplicación como Usuario Administrador de Windows",
                             ui::kIconExclamation, "Atención");
    return false;
  }

  // 11-18.
  fijar_valores_predeterminados();
  return true;
}

bool frmUPDATE::leer_setup() {
  const std::string ruta = carpeta_programa() + "setup.dbf";
  std::string sentencia = "USE setup.dbf";
  try {
    if (!run_.host.files().file_exists(ruta)) {
      const std::string aviso = "No se encuentra el archivo de configuración de la instalación";
      registrar_log(aviso);
      run_.dialogs.message_box(aviso, ui::kIconExclamation, "Atención");
      return false;
    }
    WorkArea setup(run_.session(), ruta, "setup");
    sentencia = "GO TOP";
    setup->go_top();
    if (setup->eof()) {
      const std::string aviso = "El archivo de configuración esta vacio";
      registrar_log(aviso);
      run_.dialogs.message_box(aviso, ui::kIconExclamation, "Atención");
      return false;
    }
    setup_tipo_nueva = 1;
    setup_tipo_actualizacion = 2;
    setup_tipo_migracion = 3;
    sentencia = "setup_tipo = INT(VAL(setup.tipo))";
    setup_tipo = valor_entero(setup->get("TIPO"));
    sentencia = "setup_carpeta = ALLTRIM(setup.carpeta)";
    setup_carpeta = text::trim(setup->get("CARPETA").text());
    sentencia = "setup_carpetadbf = ALLTRIM(setup.carpetadbf)";
    setup_carpetadbf = text::trim(setup->get("CARPETADBF").text());
    sentencia = "setup_archivosql = ALLTRIM(setup.archivosql)";
    setup_archivosql = text::trim(setup->get("ARCHIVOSQL").text());
  } catch (const std::exception& e) {
    registrar_log("error la leer el setup");
    registrar_log(e.what());
    registrar_log(sentencia);
    // The comparisons that follow need a kind of run: the one the start read from the same
    // table.
    setup_tipo_nueva = 1;
    setup_tipo_actualizacion = 2;
    setup_tipo_migracion = 3;
    if (setup_tipo < 1 || setup_tipo > 3) setup_tipo = run_.pnsetup_tipo;
  }
  return true;
}

bool frmUPDATE::crear_motor() {
  try {
    oupdate = std::make_unique<velmora::update>(run_, run_.pctiposistema, ftphost, ftpuser,
                                                ftppass.reveal());
  } catch (const host::Error& e) {
    // Without its engine the wizard could never run: it says why and does not open.
    registrar_log(e.what());
    run_.dialogs.message_box(e.what(), ui::kIconExclamation, "Atención");
    return false;
  }
  oupdate->ocontainerform = this;
  // Status texts go to the active window when it is a form that shows them.
  oupdate->ventana_activa = [] { return dynamic_cast<wizard_form*>(QApplication::activeWindow()); };
  return true;
}

void frmUPDATE::fijar_valores_predeterminados() {
  // 11.
  for (std::string* valor :
       {&mysql_path, &mysql_carpeta_destino_backup, &mysql_archivo_destino_backup, &mysql_user,
        &mysql_pass, &mysql_base, &equipo_central_nombre, &equipo_central_user,
        &equipo_central_password, &mysql_nombre_servicio_instalacion_anterior,
        &mysql_path_nueva_instalacion})
    valor->clear();

  // 12.
  const std::string unidad = apis(run_).sistema_operativo_unidad();
  unidad_sistema_operativo = unidad;
  carpeta_principal_app_velmora = unidad + "\\luskix\\";
  carpeta_final_app_velmora = unidad + "\\luskix\\gestion\\";
  mysql_new_user = "root";
  mysql_new_pass = run_.settings.database_root_password;
  mysql_new_base = "luskix";

  // 13.
  caja_de("tab_backupsql", "txtuser")->setText("root");
  caja_de("tab_backupsql", "txtpass")->setText(q(mysql_new_pass.reveal()));
  caja_de("tab_backupsql", "txtbase")->setText("virelo");
  caja_de("tab_backupsql", "txtmysql_path")
      ->setText(q(unidad + "\\luskix\\gestion1\\MYSQL-5.5.24-WINX64\\mysql-5.5.24-winx64\\bin"));

  // 14.
  const std::string backup = unidad + "\\luskix\\BACKUP";
  try {
    if (!run_.host.files().folder_exists(backup)) run_.host.files().make_folders(backup);
  } catch (const host::Error& e) {
    registrar_log(e.what());
  }
  carpeta_backup = backup;

  // 15-16.
  const std::string programa = herramientas(run_).get_exe_folder();
  caja_de("tab_backup", "Text1")->setText(q(programa));
  caja_de("tab_backup", "Text2")->setText(q(programa));
  caja_de("tab_backup", "Text3")->setText(q(host::winpath::add_backslash(carpeta_backup)));
  caja_de("tab_backupsql", "txtcarpeta_destino")->setText(q(carpeta_backup));

  // 17.
  caja_de("tab_mysql", "txtservicio")->setText("mysql");
  caja_de("tab_mysql", "txtservicionew")->setText("mysql-velm");

  // 18.
  if (setup_tipo == setup_tipo_nueva) {
    registrar_log("instalacion nueva");
    pagina("tab_backup")->setEnabled(false);
    pagina("tab_backupsql")->setEnabled(false);
    pagina("tab_mysql")->setEnabled(false);
    etiqueta_de("tab_actualizar", "lbltexto")->setText(QString::fromUtf8("Instalar ahora"));
    etiqueta_de("tab_actualizar", "lbltitulo")
        ->setText(QString::fromUtf8("Vamos a comenzar la instalación de Velmora"));
    etiqueta_de("tab_actualizar", "lblsubtitulo")
        ->setText(QString::fromUtf8("Haz clic en el boton Instalar ahora "));
  }
}

}  // namespace velmora
