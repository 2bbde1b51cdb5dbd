// The page switch and the handlers of every page: the forward road depends on the kind of run
// and the machine role, the back links are fixed.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

#include "clases/text.h"
#include "clases/update.h"
#include "host/error.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"
#include "wizard/contacto.h"
#include "wizard/update5.h"

namespace velmora {
namespace {

std::string leer(const QLineEdit* caja) {
  return text::trim(caja->text().toStdString());
}

}  // namespace

// --- Page switch ---------------------------------------------------------------------------

void frmUPDATE::activar_tab(const std::string& cPageName) {
  for (int i = 0; i < paginas_->count(); ++i) {
    if (host::winpath::iequals(paginas_->widget(i)->objectName().toStdString(), cPageName)) {
      paginas_->setCurrentIndex(i);
      return;
    }
  }
}

std::string frmUPDATE::pagina_activa() const {
  return paginas_->currentWidget()->objectName().toStdString();
}

void frmUPDATE::ir(const char* destino) {
  activar_tab(destino);
}

QWidget* frmUPDATE::pagina(const char* nombre) const {
  return paginas_->findChild<QWidget*>(nombre, Qt::FindDirectChildrenOnly);
}

QLineEdit* frmUPDATE::caja_de(const char* nombre_pagina, const char* nombre) const {
  return pagina(nombre_pagina)->findChild<QLineEdit*>(nombre);
}

QLabel* frmUPDATE::etiqueta_de(const char* nombre_pagina, const char* nombre) const {
  return pagina(nombre_pagina)->findChild<QLabel*>(nombre);
}

// --- tab_inicio ----------------------------------------------------------------------------

int frmUPDATE::tipo_equipo() const {
  return opt_tipo_equipo_->checkedId();
}

void frmUPDATE::fijar_tipo_equipo(int opcion) {
  opt_tipo_equipo_->button(opcion)->setChecked(true);
  inicio_cambio_tipo_equipo();
}

void frmUPDATE::inicio_cambio_tipo_equipo() {
  cntdatos_central_->setVisible(tipo_equipo() == 2);
}

void frmUPDATE::inicio_siguiente() {
  equipo_central_nombre = leer(caja_de("tab_inicio", "txtequipo"));
  equipo_central_user = leer(caja_de("tab_inicio", "txtusuario"));
  equipo_central_password = leer(caja_de("tab_inicio", "txtpass"));
  es_equipo_central = tipo_equipo() == 1;
  const bool con_copia =
      setup_tipo == setup_tipo_actualizacion || setup_tipo == setup_tipo_transicion;
  ir(con_copia && es_equipo_central ? "tab_backup" : "tab_actualizar");
}

// --- tab_backup ----------------------------------------------------------------------------

void frmUPDATE::backup_siguiente() {
  carpeta_actual_sistema(leer(caja_de("tab_backup", "Text1")));
  carpeta_actual_datos = leer(caja_de("tab_backup", "Text2"));
  carpeta_destino_backup = leer(caja_de("tab_backup", "Text3"));
  if (carpeta_actual_sistema().empty() || carpeta_actual_datos.empty() ||
      carpeta_destino_backup.empty()) {
    run_.dialogs.message_box("Debe indicar todos los datos");
    return;
  }
  ir("tab_backupsql");
}

void frmUPDATE::elegir_carpeta(QLineEdit* caja) {
  if (en_ejecucion_) return;
  if (auto carpeta = run_.dialogs.pick_folder("C:\\", "Seleccione una carpeta"))
    caja->setText(QString::fromStdString(*carpeta));
}

void frmUPDATE::elegir_backup(QLineEdit* caja) {
  if (en_ejecucion_) return;
  if (auto archivo = run_.dialogs.pick_file({}, "*.sql", "Seleccione el backup"))
    caja->setText(QString::fromStdString(*archivo));
}

// --- tab_backupsql and tab_mysql -------------------------------------------------------------

void frmUPDATE::backupsql_siguiente() {
  mysql_path = leer(caja_de("tab_backupsql", "txtmysql_path"));
  mysql_carpeta_destino_backup = leer(caja_de("tab_backupsql", "txtcarpeta_destino"));
  mysql_user = leer(caja_de("tab_backupsql", "txtuser"));
  mysql_pass = leer(caja_de("tab_backupsql", "txtpass"));
  mysql_base = leer(caja_de("tab_backupsql", "txtbase"));
  mysql_archivo_destino_backup = "backup_transicion_luskix.sql";
  ir("tab_mysql");
}

void frmUPDATE::mysql_siguiente() {
  mysql_nombre_servicio_instalacion_anterior = leer(caja_de("tab_mysql", "txtservicio"));
  mysql_nombre_servicio_instalacion_nueva = leer(caja_de("tab_mysql", "txtservicionew"));
  ir("tab_actualizar");
}

// --- tab_actualizar and tab_restaurar -------------------------------------------------------

void frmUPDATE::actualizar_atras() {
  ir(es_equipo_central ? "tab_restaurar" : "tab_inicio");
}

void frmUPDATE::restaurar_activada() {
  if (!text::trim(mysql_path_nueva_instalacion).empty())
    caja_de("tab_restaurar", "txtmysql_path")
        ->setText(QString::fromStdString(text::trim(mysql_path_nueva_instalacion)));
}

void frmUPDATE::restaurar_restaurar() {
  mysql_path_nueva_instalacion = leer(caja_de("tab_restaurar", "txtmysql_path"));
  ir("tab_actualizar");
}

void frmUPDATE::restaurar_atras() {
  // A new installation has no server pages to go back to: the first page instead.
  ir(pagina("tab_mysql")->isEnabled() ? "tab_mysql" : "tab_inicio");
}

void frmUPDATE::comenzar() {
  if (en_ejecucion_) return;
  const Ejecucion ejecucion(*this);
  activar_tab("tab_estado");
  // Nothing of the run crosses Qt's event loop: what its steps did not catch ends it here.
  try {
    iniciar_instalacion();
  } catch (const std::exception& e) {
    registrar_log(std::string("Ocurrio un error durante la instalacion ") + e.what());
    activar_tab("tab_error");
  }
}

// --- End pages ------------------------------------------------------------------------------

void frmUPDATE::reintentar() {
  activar_tab("tab_inicio");
}

void frmUPDATE::abrir_aplicacion() {
  try {
    if (oupdate) oupdate->abrir_aplicacion();
  } catch (const host::Error& e) {
    registrar_log(e.what());
    run_.dialogs.message_box(e.what(), ui::kIconExclamation, "Atención");
  }
  done(QDialog::Accepted);
}

void frmUPDATE::contactar_soporte() {
  contacto::Form1 ventana(run_, this);
  ventana.exec();
}

// --- Closing ----------------------------------------------------------------------------------

void frmUPDATE::cerrar() {
  close();
}

void frmUPDATE::closeEvent(QCloseEvent* event) {
  if (en_ejecucion_) {
    event->ignore();  // a step is running: the window stays until it ends
    return;
  }
  QDialog::closeEvent(event);
}

void frmUPDATE::reject() {
  if (!en_ejecucion_) QDialog::reject();
}

}  // namespace velmora
