#include "wizard/update5.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "clases/update.h"
#include "herramientas.h"
#include "run_context.h"
#include "wizard/update5_aspecto.h"
#include "wizard/update5_enlace.h"

namespace velmora {
namespace {

constexpr int kLargoCarpeta = 180;
constexpr int kAnchoElegir = 36;
// The start button's and the end pages' icons.
constexpr QSize kIconoPagina{64, 64};

QString q(const char* texto) {
  return QString::fromUtf8(texto);
}

// The "..." beside a box: never the window's default button, so Enter in a box opens nothing.
QPushButton* boton_elegir(QWidget* padre, const char* caja) {
  auto* boton = new QPushButton("...", padre);
  boton->setObjectName(QString("cmd_") + caja);
  boton->setAutoDefault(false);
  boton->setFixedWidth(kAnchoElegir);
  return boton;
}

QLabel* icono(RunContext& run, QWidget* padre, const char* nombre, const char* archivo,
              QSize tamano) {
  auto* label = new QLabel(padre);
  label->setObjectName(nombre);
  label->setFixedSize(tamano);
  label->setScaledContents(true);
  label->setPixmap(aspecto::imagen(run, archivo));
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
  if (const QPixmap icono = aspecto::imagen(run_, "lusk.ico"); !icono.isNull())
    setWindowIcon(icono);
  construir();
  setFixedSize(aspecto::kTamanoAsistente);
}

frmUPDATE::~frmUPDATE() {
  oupdate.reset();  // the engine works in this window's set of open tables
  run_.sessions.set_current(sesion_anterior_);
  run_.sessions.release(sesion_);
}

void frmUPDATE::construir() {
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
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

aspecto::Pagina frmUPDATE::nueva_pagina(const char* nombre, const char* caption) {
  auto* pagina = new QWidget(paginas_);
  pagina->setObjectName(nombre);
  pagina->setWindowTitle(q(caption));
  paginas_->addWidget(pagina);
  return aspecto::Pagina(run_, pagina);
}

QLineEdit* frmUPDATE::caja(aspecto::Campos& campos, const char* nombre, const char* etiqueta,
                           bool carpeta) {
  QLineEdit* box = campos.caja(nombre, q(etiqueta));
  if (carpeta) {
    box->setMaxLength(kLargoCarpeta);
    QPushButton* boton = boton_elegir(campos.widget(), nombre);
    connect(boton, &QPushButton::clicked, this, [this, box] { elegir_carpeta(box); });
    campos.junto(boton);
  }
  return box;
}

QWidget* frmUPDATE::enlace(QWidget* padre, const char* nombre, const char* contenido,
                           std::function<void()> accion) {
  auto* link = new Enlace(
      q(contenido),
      [this, accion = std::move(accion)] {
        // While the run goes no link acts: nothing starts twice and nothing closes mid-step.
        if (accion && !en_ejecucion_) accion();
      },
      padre);
  link->setObjectName(nombre);
  return link;
}

void frmUPDATE::enlace_cerrar(aspecto::Pagina& p) {
  p.pie_izquierda(enlace(p.widget(), "lnk_cerrar", " Cerrar ", [this] { cerrar(); }));
}

void frmUPDATE::enlace_atras(aspecto::Pagina& p, std::function<void()> accion) {
  p.pie_derecha(enlace(p.widget(), "lnk_atras", "Atras", std::move(accion)));
}

void frmUPDATE::construir_inicio() {
  aspecto::Pagina p = nueva_pagina("tab_inicio", "Inicio");
  p.titulo(q("Vamos a comenzar la instalaciòn de Velmora"));
  p.subtitulo(q("Configuremos algunos datos antes de empezar"));

  auto* grupo = new QWidget(p.widget());
  grupo->setObjectName("opt_tipo_equipo");
  auto* layout = new QVBoxLayout(grupo);
  layout->setContentsMargins(0, 0, 0, 0);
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
  p.agregar(grupo);
  connect(opt_tipo_equipo_, &QButtonGroup::idClicked, this,
          [this] { inicio_cambio_tipo_equipo(); });

  cntdatos_central_ = new QWidget(p.widget());
  cntdatos_central_->setObjectName("cntdatos_central");
  auto* en_central = new QVBoxLayout(cntdatos_central_);
  en_central->setContentsMargins(0, 8, 0, 0);
  auto* encabezado =
      new QLabel(q("Ingresa los datos de la computadora Central"), cntdatos_central_);
  encabezado->setWordWrap(true);
  aspecto::seccion(encabezado);
  en_central->addWidget(encabezado);
  aspecto::Campos datos(cntdatos_central_);
  en_central->addWidget(datos.widget());
  caja(datos, "txtequipo", "Nombre de Equipo", false);
  caja(datos, "txtusuario", "Usuario de Windows :", false);
  caja(datos, "txtpass", "Contraseña de Windows", false)->setEchoMode(QLineEdit::Password);
  cntdatos_central_->setVisible(false);
  p.agregar(cntdatos_central_);

  enlace_cerrar(p);
  p.pie_izquierda(enlace(p.widget(), "lnk_mostrar_log", "Mostrar Log", {}));
  p.pie_derecha(enlace(p.widget(), "lnk_siguiente", "Siguiente", [this] { inicio_siguiente(); }));
}

void frmUPDATE::construir_backup() {
  aspecto::Pagina p = nueva_pagina("tab_backup", "Backup");
  p.titulo(q("Bien , ahora haremos una copia de seguridad"));
  p.subtitulo(q("Haremos una copia del sistema actual a otra carpeta"));
  caja(p.campos(), "Text1", "Carpeta del sistema actual", true);
  caja(p.campos(), "Text2", "Carpeta de los datos del sistema actual", true);
  caja(p.campos(), "Text3", "Carpeta destino del backup", true);
  enlace_cerrar(p);
  enlace_atras(p, [this] { ir("tab_inicio"); });
  p.pie_derecha(enlace(p.widget(), "lnk_siguiente", "Siguiente", [this] { backup_siguiente(); }));
}

void frmUPDATE::construir_backupsql() {
  aspecto::Pagina p = nueva_pagina("tab_backupsql", "Backup SQL");
  p.titulo(q("Ahora haremos una copia de la base SQL"));
  p.subtitulo(q("Ya falta muy poco ..."));
  caja(p.campos(), "txtmysql_path", "Path de la instalacion de MySQL actual", true);
  caja(p.campos(), "txtuser", "Usuario:", false);
  caja(p.campos(), "txtpass", "Contraseña:", false)->setEchoMode(QLineEdit::Password);
  caja(p.campos(), "txtbase", "Base de datos: ", false);
  caja(p.campos(), "txtcarpeta_destino", "Carpeta destino del backup:", true);
  QLabel* nota = p.texto(q("Dejar en blanco la base sino usa mysql aun"));
  aspecto::subtitulo(nota);
  enlace_cerrar(p);
  enlace_atras(p, [this] { ir("tab_backup"); });
  p.pie_derecha(
      enlace(p.widget(), "lnk_siguiente", "Siguiente ", [this] { backupsql_siguiente(); }));
}

void frmUPDATE::construir_mysql() {
  aspecto::Pagina p = nueva_pagina("tab_mysql", "SQL Instalación");
  p.titulo(q("Instalación de MySQL"));
  p.subtitulo(q("Ya falta muy poco ..."));
  caja(p.campos(), "txtservicio", "Nombre Servicio MySQL actual:", false);
  caja(p.campos(), "txtservicionew", "Nombre Servicio MySQL de la nueva instalaciòn:", false);
  enlace_cerrar(p);
  enlace_atras(p, [this] { ir("tab_backupsql"); });
  p.pie_derecha(enlace(p.widget(), "lnk_siguiente", "Siguiente", [this] { mysql_siguiente(); }));
}

void frmUPDATE::construir_actualizar() {
  aspecto::Pagina p = nueva_pagina("tab_actualizar", "Actualizar ");
  p.titulo(q("Vamos a comenzar la transicion a Velmora"), "lbltitulo");
  p.subtitulo(q("Si tienes abierta la aplicaciòn mas de una vez , cierralas todas"),
              "lblsubtitulo");
  auto* boton = new AreaBoton(
      [this] {
        if (!en_ejecucion_) comenzar();
      },
      p.widget());
  boton->setObjectName("btnActualizar");
  auto* etiqueta = new QLabel(q("Actualizar ahora"), boton);
  etiqueta->setObjectName("lbltexto");
  aspecto::destacado(etiqueta);
  boton->agregar(etiqueta);
  boton->agregar(icono(run_, boton, "imgactualizar", "img\\update.png", QSize(28, 28)));
  p.espacio(24);
  p.agregar(boton, 0, Qt::AlignHCenter);
  enlace_cerrar(p);
  enlace_atras(p, [this] { actualizar_atras(); });
}

void frmUPDATE::construir_restaurar() {
  aspecto::Pagina p = nueva_pagina("tab_restaurar", "Restaurar ");
  p.titulo(q("Solo falta restaurar el backup de la base SQL"));
  p.subtitulo(q("Ya falta muy poco ..."));
  QLineEdit* backup = caja(p.campos(), "txtbackup", "Archivo de backup de la base SQL", false);
  QPushButton* elegir = boton_elegir(p.campos().widget(), "txtbackup");
  p.campos().junto(elegir);
  connect(elegir, &QPushButton::clicked, this, [this, backup] { elegir_backup(backup); });
  caja(p.campos(), "txtmysql_path", "Path de la instalacion de MySQL actual", true);
  enlace_cerrar(p);
  p.pie_derecha(enlace(p.widget(), "lnk_atras", "Atras", [this] { restaurar_atras(); }));
  p.pie_derecha(
      enlace(p.widget(), "lnk_restaurar", "Restaurar", [this] { restaurar_restaurar(); }));
}

void frmUPDATE::construir_ok() {
  aspecto::Pagina p = nueva_pagina("tab_ok", "Ok");
  p.icono(icono(run_, p.widget(), "imgok", "img\\ok.png", kIconoPagina));
  p.titulo(q("¡Transicion completada con éxito!"));
  p.subtitulo(q("Ahora tienes la última versión de Velmora para un rendimiento mejorado"));
  enlace_cerrar(p);
  p.pie_derecha(
      enlace(p.widget(), "lnk_abrir", "Abrir la nueva versión", [this] { abrir_aplicacion(); }));
}

void frmUPDATE::construir_error() {
  aspecto::Pagina p = nueva_pagina("tab_error", "Error");
  p.icono(icono(run_, p.widget(), "imgerror", "img\\warning.png", kIconoPagina));
  p.titulo(q("Oops... Algo salió mal."));
  p.subtitulo(q("No se pudo completar la actualización. Por favor, intenta de nuevo"));
  enlace_cerrar(p);
  p.pie_derecha(
      enlace(p.widget(), "lnk_soporte", "Contactar a Soporte", [this] { contactar_soporte(); }));
  p.pie_derecha(enlace(p.widget(), "lnk_reintentar", "Reintentar", [this] { reintentar(); }));
}

void frmUPDATE::construir_estado() {
  aspecto::Pagina p = nueva_pagina("tab_estado", "Estado Act.");
  p.titulo(q("Estamos migrando el sistema a la nueva versión Velmora"));
  p.subtitulo(q("Aguarda un momento por favor ..."));
  lblmensaje_ = p.texto(q("Empezando la actualizacion del programa "), "lblmensaje");
  barra_progreso_ = new QProgressBar(p.widget());
  barra_progreso_->setObjectName("barra_progreso");
  // The value the bar holds, not its share of the range from 1 to 99.
  barra_progreso_->setFormat("%v%");
  p.agregar(barra_progreso_);
  edit1_ = new QPlainTextEdit(p.widget());
  edit1_->setObjectName("Edit1");
  edit1_->setReadOnly(true);
  p.agregar(edit1_, 1);
  enlace_cerrar(p);
  enlace_atras(p, [this] { ir("tab_actualizar"); });
}

}  // namespace velmora
