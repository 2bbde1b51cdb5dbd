#include "wizard/update5.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "clases/update.h"
#include "herramientas.h"
#include "host/host.h"
#include "host/settings.h"
#include "host/win_path.h"
#include "run_context.h"
#include "wizard/update5_enlace.h"

namespace velmora {
namespace {

constexpr int kLargoCarpeta = 180;

QString q(const char* texto) {
  return QString::fromUtf8(texto);
}

// A picture of the program folder, or nothing when the file is not there.
QPixmap imagen(RunContext& run, const char* relativo) {
  const std::string ruta = host::winpath::join(run.settings.host.program_folder, relativo);
  if (!run.host.files().file_exists(ruta)) return {};
  return QPixmap(QString::fromStdString(run.host.files().native(ruta)));
}

QLabel* texto(QWidget* pagina, const char* contenido, const char* nombre = nullptr) {
  auto* label = new QLabel(q(contenido), pagina);
  label->setWordWrap(true);
  if (nombre) label->setObjectName(nombre);
  pagina->layout()->addWidget(label);
  return label;
}

}  // namespace

frmUPDATE::frmUPDATE(RunContext& run, QWidget* parent) : QDialog(parent), run_(run) {
  // Load: a set of open tables of its own, with the folders the start fixed.
  sesion_anterior_ = run_.sessions.current_number();
  const xbase::Session& anterior = run_.session();
  const std::string carpeta = anterior.default_folder();
  std::string ruta;
  for (const auto& c : anterior.search_path()) ruta += (ruta.empty() ? "" : ";") + c;
  sesion_ = run_.sessions.create();
  run_.sessions.set_current(sesion_);
  run_.session().set_default_folder(carpeta);
  run_.session().set_search_path(ruta);
  herramientas(run_).seteo(sesion_);

  setObjectName("frmUPDATE");
  setWindowTitle(q("Estas listo para instalar Velmora ?"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  if (const QPixmap icono = imagen(run_, "lusk.ico"); !icono.isNull()) setWindowIcon(icono);
  construir();
}

frmUPDATE::~frmUPDATE() {
  oupdate.reset();  // the engine works in this window's set of open tables
  run_.sessions.set_current(sesion_anterior_);
  run_.sessions.release(sesion_);
}

void frmUPDATE::construir() {
  auto* raiz = new QVBoxLayout(this);
  paginas_ = new QStackedWidget(this);
  paginas_->setObjectName("Pageframe2");
  raiz->addWidget(paginas_);
  construir_inicio();
  construir_backup();
  construir_backupsql();
  construir_mysql();
  construir_actualizar();
  construir_restaurar();
  construir_ok();
  construir_error();
  construir_estado();
  connect(paginas_, &QStackedWidget::currentChanged, this, [this] {
    if (pagina_activa() == "tab_restaurar") restaurar_activada();
  });
}

QWidget* frmUPDATE::nueva_pagina(const char* nombre, const char* caption) {
  auto* pagina = new QWidget(paginas_);
  pagina->setObjectName(nombre);
  pagina->setWindowTitle(q(caption));
  auto* layout = new QVBoxLayout(pagina);
  auto* logo = new QLabel(pagina);
  logo->setObjectName("Image1");
  logo->setPixmap(imagen(run_, "img\\logo2.png"));
  layout->addWidget(logo);
  paginas_->addWidget(pagina);
  return pagina;
}

QLineEdit* frmUPDATE::caja(QWidget* pagina, const char* nombre, const char* etiqueta,
                           bool carpeta) {
  auto* fila = new QWidget(pagina);
  auto* layout = new QHBoxLayout(fila);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(q(etiqueta), fila));
  auto* box = new QLineEdit(fila);
  box->setObjectName(nombre);
  layout->addWidget(box, 1);
  if (carpeta) {
    box->setMaxLength(kLargoCarpeta);
    auto* boton = new QPushButton("...", fila);
    boton->setObjectName(QString("cmd_") + nombre);
    connect(boton, &QPushButton::clicked, this, [this, box] { elegir_carpeta(box); });
    layout->addWidget(boton);
  }
  pagina->layout()->addWidget(fila);
  return box;
}

void frmUPDATE::enlace(QWidget* pagina, const char* nombre, const char* contenido,
                       std::function<void()> accion) {
  auto* link = new Enlace(
      q(contenido),
      [this, accion = std::move(accion)] {
        // While the run goes no link acts: nothing starts twice and nothing closes mid-step.
        if (accion && !en_ejecucion_) accion();
      },
      pagina);
  link->setObjectName(nombre);
  pagina->layout()->addWidget(link);
}

void frmUPDATE::enlace_atras(QWidget* pagina, const char* destino) {
  enlace(pagina, "lnk_atras", "Atras", [this, destino] { ir(destino); });
}

void frmUPDATE::construir_inicio() {
  QWidget* p = nueva_pagina("tab_inicio", "Inicio");
  texto(p, "Vamos a comenzar la instalaciòn de Velmora");
  texto(p, "Configuremos algunos datos antes de empezar");

  auto* grupo = new QWidget(p);
  grupo->setObjectName("opt_tipo_equipo");
  auto* layout = new QVBoxLayout(grupo);
  opt_tipo_equipo_ = new QButtonGroup(grupo);
  auto* central = new QRadioButton(q("Es Equipo Central"), grupo);
  central->setObjectName("Option1");
  auto* red = new QRadioButton(q("Es equipo de Red"), grupo);
  red->setObjectName("Option2");
  opt_tipo_equipo_->addButton(central, 1);
  opt_tipo_equipo_->addButton(red, 2);
  central->setChecked(true);
  layout->addWidget(central);
  layout->addWidget(red);
  p->layout()->addWidget(grupo);
  connect(opt_tipo_equipo_, &QButtonGroup::idClicked, this,
          [this] { inicio_cambio_tipo_equipo(); });

  cntdatos_central_ = new QWidget(p);
  cntdatos_central_->setObjectName("cntdatos_central");
  cntdatos_central_->setLayout(new QVBoxLayout);
  texto(cntdatos_central_, "Ingresa los datos de la computadora Central");
  caja(cntdatos_central_, "txtequipo", "Nombre de Equipo", false);
  caja(cntdatos_central_, "txtusuario", "Usuario de Windows :", false);
  caja(cntdatos_central_, "txtpass", "Contraseña de Windows", false)
      ->setEchoMode(QLineEdit::Password);
  cntdatos_central_->setVisible(false);
  p->layout()->addWidget(cntdatos_central_);

  enlace(p, "lnk_siguiente", "Siguiente", [this] { inicio_siguiente(); });
  enlace(p, "lnk_mostrar_log", "Mostrar Log", {});
  enlace(p, "lnk_cerrar", " Cerrar ", [this] { cerrar(); });
}

void frmUPDATE::construir_backup() {
  QWidget* p = nueva_pagina("tab_backup", "Backup");
  texto(p, "Bien , ahora haremos una copia de seguridad");
  texto(p, "Haremos una copia del sistema actual a otra carpeta");
  caja(p, "Text1", "Carpeta del sistema actual", true);
  caja(p, "Text2", "Carpeta de los datos del sistema actual", true);
  caja(p, "Text3", "Carpeta destino del backup", true);
  enlace(p, "lnk_siguiente", "Siguiente", [this] { backup_siguiente(); });
  enlace_atras(p, "tab_inicio");
  enlace(p, "lnk_cerrar", " Cerrar ", [this] { cerrar(); });
}

void frmUPDATE::construir_backupsql() {
  QWidget* p = nueva_pagina("tab_backupsql", "Backup SQL");
  texto(p, "Ahora haremos una copia de la base SQL");
  texto(p, "Ya falta muy poco ...");
  caja(p, "txtmysql_path", "Path de la instalacion de MySQL actual", true);
  caja(p, "txtuser", "Usuario:", false);
  caja(p, "txtpass", "Contraseña:", false)->setEchoMode(QLineEdit::Password);
  caja(p, "txtbase", "Base de datos: ", false);
  caja(p, "txtcarpeta_destino", "Carpeta destino del backup:", true);
  texto(p, "Dejar en blanco la base sino usa mysql aun");
  enlace(p, "lnk_siguiente", "Siguiente ", [this] { backupsql_siguiente(); });
  enlace_atras(p, "tab_backup");
  enlace(p, "lnk_cerrar", " Cerrar ", [this] { cerrar(); });
}

void frmUPDATE::construir_mysql() {
  QWidget* p = nueva_pagina("tab_mysql", "SQL Instalación");
  texto(p, "Instalación de MySQL");
  texto(p, "Ya falta muy poco ...");
  caja(p, "txtservicio", "Nombre Servicio MySQL actual:", false);
  caja(p, "txtservicionew", "Nombre Servicio MySQL de la nueva instalaciòn:", false);
  enlace(p, "lnk_siguiente", "Siguiente", [this] { mysql_siguiente(); });
  enlace_atras(p, "tab_backupsql");
  enlace(p, "lnk_cerrar", " Cerrar ", [this] { cerrar(); });
}

void frmUPDATE::construir_actualizar() {
  QWidget* p = nueva_pagina("tab_actualizar", "Actualizar ");
  texto(p, "Vamos a comenzar la transicion a Velmora", "lbltitulo");
  texto(p, "Si tienes abierta la aplicaciòn mas de una vez , cierralas todas", "lblsubtitulo");
  auto* boton = new AreaBoton(
      [this] {
        if (!en_ejecucion_) comenzar();
      },
      p);
  boton->setObjectName("btnActualizar");
  auto* etiqueta = new QLabel(q("Actualizar ahora"), boton);
  etiqueta->setObjectName("lbltexto");
  boton->agregar(etiqueta);
  auto* icono = new QLabel(boton);
  icono->setObjectName("imgactualizar");
  icono->setPixmap(imagen(run_, "img\\update.png"));
  boton->agregar(icono);
  p->layout()->addWidget(boton);
  enlace(p, "lnk_atras", "Atras", [this] { actualizar_atras(); });
  enlace(p, "lnk_cerrar", " Cerrar ", [this] { cerrar(); });
}

void frmUPDATE::construir_restaurar() {
  QWidget* p = nueva_pagina("tab_restaurar", "Restaurar ");
  texto(p, "Solo falta restaurar el backup de la base SQL");
  texto(p, "Ya falta muy poco ...");
  QLineEdit* backup = caja(p, "txtbackup", "Archivo de backup de la base SQL", false);
  auto* elegir = new QPushButton("...", backup->parentWidget());
  elegir->setObjectName("cmd_txtbackup");
  backup->parentWidget()->layout()->addWidget(elegir);
  connect(elegir, &QPushButton::clicked, this, [this, backup] { elegir_backup(backup); });
  caja(p, "txtmysql_path", "Path de la instalacion de MySQL actual", true);
  enlace(p, "lnk_restaurar", "Restaurar", [this] { restaurar_restaurar(); });
  enlace(p, "lnk_atras", "Atras", [this] { restaurar_atras(); });
  enlace(p, "lnk_cerrar", " Cerrar ", [this] { cerrar(); });
}

void frmUPDATE::construir_ok() {
  QWidget* p = nueva_pagina("tab_ok", "Ok");
  texto(p, "¡Transicion completada con éxito!");
  texto(p, "Ahora tienes la última versión de Velmora para un rendimiento mejorado");
  auto* icono = new QLabel(p);
  icono->setObjectName("imgok");
  icono->setPixmap(imagen(run_, "img\\ok.png"));
  p->layout()->addWidget(icono);
  enlace(p, "lnk_abrir", "Abrir la nueva versión", [this] { abrir_aplicacion(); });
  enlace(p, "lnk_cerrar", " Cerrar ", [this] { cerrar(); });
}

void frmUPDATE::construir_error() {
  QWidget* p = nueva_pagina("tab_error", "Error");
  texto(p, "Oops... Algo salió mal.");
  texto(p, "No se pudo completar la actualización. Por favor, intenta de nuevo");
  auto* icono = new QLabel(p);
  icono->setObjectName("imgerror");
  icono->setPixmap(imagen(run_, "img\\warning.png"));
  p->layout()->addWidget(icono);
  enlace(p, "lnk_reintentar", "Reintentar", [this] { reintentar(); });
  enlace(p, "lnk_soporte", "Contactar a Soporte", [this] { contactar_soporte(); });
  enlace(p, "lnk_cerrar", " Cerrar ", [this] { cerrar(); });
}

void frmUPDATE::construir_estado() {
  QWidget* p = nueva_pagina("tab_estado", "Estado Act.");
  texto(p, "Estamos migrando el sistema a la nueva versión Velmora");
  texto(p, "Aguarda un momento por favor ...");
  lblmensaje_ = texto(p, "Empezando la actualizacion del programa ", "lblmensaje");
  barra_progreso_ = new QProgressBar(p);
  barra_progreso_->setObjectName("barra_progreso");
  p->layout()->addWidget(barra_progreso_);
  edit1_ = new QPlainTextEdit(p);
  edit1_->setObjectName("Edit1");
  edit1_->setReadOnly(true);
  p->layout()->addWidget(edit1_);
  enlace_atras(p, "tab_actualizar");
  enlace(p, "lnk_cerrar", " Cerrar ", [this] { cerrar(); });
}

}  // namespace velmora
