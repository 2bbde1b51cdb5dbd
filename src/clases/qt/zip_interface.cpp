#include "clases/qt/zip_interface.h"

#include <chrono>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "clases/text.h"
#include "host/clock.h"
#include "host/codepage.h"
#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"
#include "run_context.h"
#include "ui/dialogs.h"

namespace velmora {
namespace {

// The self-closing notes of the dialog stay 3.6 seconds.
constexpr std::chrono::milliseconds kNotaBreve{3600};

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

std::string s(const QString& q) {
  return q.toStdString();
}

// What the pickers hand to the boxes: trimmed and in small letters.
std::string limpio(const std::string& ruta) {
  return s(q(text::trim(ruta)).toLower());
}

void describir(QWidget* control, const QString& estado) {
  control->setStatusTip(estado);
  control->setToolTip(estado);
}

QPushButton* boton(QWidget* padre, const char* nombre, const QString& texto) {
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(QString::fromUtf8(nombre));
  return b;
}

QCheckBox* casilla(QWidget* padre, const char* nombre, const QString& texto, bool marcada) {
  auto* c = new QCheckBox(texto, padre);
  c->setObjectName(QString::fromUtf8(nombre));
  c->setChecked(marcada);
  return c;
}

// A check box that shows its property and cannot be changed.
void solo_lectura(QCheckBox* c) {
  c->setAttribute(Qt::WA_TransparentForMouseEvents);
  c->setFocusPolicy(Qt::NoFocus);
}

int nivel_de(const QString& metodo) {
  const QString m = metodo.trimmed().toUpper();
  if (m == "LA MEJOR") return 3;
  if (m == "NORMAL") return 2;
  if (m == "MINIMA") return 1;
  if (m == "NINGUNA") return 0;
  return 2;
}

int sobrescribir_de(const QString& opcion) {
  const QString o = opcion.trimmed().toUpper();
  if (o == "PREGUNTAR ANTES") return 10;
  if (o == "SIEMPRE SOBRESCRIBIR") return 11;
  if (o == "NUNCA SOBRESCRIBIR") return 12;
  return 10;
}

std::string fecha_hora(const host::DateTime& t) {
  return s(QString("%1/%2/%3 %4:%5:%6")
               .arg(t.day, 2, 10, QChar('0'))
               .arg(t.month, 2, 10, QChar('0'))
               .arg(t.year, 4, 10, QChar('0'))
               .arg(t.hour, 2, 10, QChar('0'))
               .arg(t.minute, 2, 10, QChar('0'))
               .arg(t.second, 2, 10, QChar('0')));
}

}  // namespace

interface::interface(RunContext& run, QWidget* parent, SaveFilePicker pick_save)
    : QDialog(parent), Zip1(run), run_(run), pick_save_(std::move(pick_save)) {
  setWindowTitle(QString::fromUtf8("Gestor de respaldo en Zip"));
  setModal(true);
  setMinimumSize(500, 400);
  // What the overwrite list shows on opening is what the wrapper does.
  Zip1.sobrescribir = 10;
  Zip1.crear_carpeta_descomprimir = Zip1.restaurarestructura != 0;

  if (!pick_save_) {
    pick_save_ = [this](const std::string& caption,
                        const std::string& ext) -> std::optional<std::string> {
      const host::FileSystem& files = run_.host.files();
      QFileDialog dialogo(this, q(caption), q(files.native(files.current_folder())), q("*." + ext));
      dialogo.setAcceptMode(QFileDialog::AcceptSave);
      dialogo.setDefaultSuffix(q(ext));
      if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return std::nullopt;
      return files.windows_path(s(dialogo.selectedFiles().front()));
    };
  }

  paginas_ = new QTabWidget(this);
  paginas_->setObjectName("Pageframe1");
  paginas_->addTab(crear_pagina_compresion(), QString::fromUtf8("&Compresión"));
  paginas_->addTab(crear_pagina_descompresion(), QString::fromUtf8("&Descompresión"));
  paginas_->addTab(crear_pagina_opciones(), QString::fromUtf8("&Opciones"));

  auto* botones = new QWidget(this);
  botones->setObjectName("Commandgroup1");
  auto* fila = new QHBoxLayout(botones);
  QPushButton* cmdComprimir = boton(botones, "cmdComprimir", "Comprimir");
  QPushButton* cmdDescomprimir = boton(botones, "cmdDescomprimir", "Descomprimir");
  QPushButton* cmdCerrar = boton(botones, "cmdCerrar", "Cerrar");
  fila->addStretch();
  fila->addWidget(cmdComprimir);
  fila->addWidget(cmdDescomprimir);
  fila->addWidget(cmdCerrar);
  connect(cmdComprimir, &QPushButton::clicked, this, &interface::on_comprimir);
  connect(cmdDescomprimir, &QPushButton::clicked, this, &interface::on_descomprimir);
  connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(paginas_);
  layout->addWidget(botones);
}

interface::~interface() = default;

void interface::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (centrado_) return;
  centrado_ = true;
  setWindowIcon(QApplication::windowIcon());
  if (const QScreen* pantalla = screen()) {
    QRect marco = frameGeometry();
    marco.moveCenter(pantalla->availableGeometry().center());
    move(marco.topLeft());
  }
}

// --- Pages ------------------------------------------------------------------------------------

QWidget* interface::crear_pagina_compresion() {
  auto* pagina = new QWidget;
  pagina->setObjectName("pagCompresion");
  auto* grilla = new QGridLayout(pagina);

  txtDestinoZip_ = new QLineEdit(pagina);
  txtDestinoZip_->setObjectName("txtDestinoZip");
  describir(txtDestinoZip_, "Ruta y nombre del archivo Zip");
  QPushButton* cmdDestino = boton(pagina, "cmdDestino", "...");
  describir(cmdDestino, "Crear archivo zip");
  connect(txtDestinoZip_, &QLineEdit::textEdited, this,
          [this](const QString& t) { poner_archivo_zip(s(t)); });
  connect(txtDestinoZip_, &QLineEdit::editingFinished, this,
          [this] { completar_archivo_zip(txtDestinoZip_); });
  connect(cmdDestino, &QPushButton::clicked, this, &interface::elegir_destino_zip);

  edtComentario_ = new QPlainTextEdit(pagina);
  edtComentario_->setObjectName("edtComentario");
  describir(edtComentario_, "Comentarios");
  connect(edtComentario_, &QPlainTextEdit::textChanged, this,
          [this] { Zip1.comentario = s(edtComentario_->toPlainText()); });
  QPushButton* cmdComentarioCargar = boton(pagina, "cmdComentarioCargar", "...");
  describir(cmdComentarioCargar, "Cragar comentario desde archivo de texto");
  connect(cmdComentarioCargar, &QPushButton::clicked, this, &interface::cargar_comentario);

  clave_compresion_ = crear_clave(pagina);

  auto* archivos = new QTabWidget(pagina);
  archivos->setObjectName("pgfArchivos");
  archivos->addTab(crear_pagina_archivos("pagIncluir", "lstIncluir"), "Archivos a &Incluir");
  archivos->addTab(crear_pagina_archivos("pagExcluir", "lstExcluir"), "Archivos a &Excluir");
  lstIncluir_ = archivos->widget(0)->findChild<QListWidget*>("lstIncluir");
  lstExcluir_ = archivos->widget(1)->findChild<QListWidget*>("lstExcluir");

  grilla->addWidget(new QLabel("Destino", pagina), 0, 0);
  grilla->addWidget(txtDestinoZip_, 0, 1);
  grilla->addWidget(cmdDestino, 0, 2);
  grilla->addWidget(new QLabel("Comentario", pagina), 1, 0, Qt::AlignTop);
  grilla->addWidget(edtComentario_, 1, 1);
  grilla->addWidget(cmdComentarioCargar, 1, 2, Qt::AlignTop);
  grilla->addWidget(new QLabel(QString::fromUtf8("Contraseña"), pagina), 2, 0);
  grilla->addWidget(clave_compresion_.texto, 2, 1);
  grilla->addWidget(clave_compresion_.mostrar, 3, 1);
  grilla->addWidget(archivos, 4, 0, 1, 3);
  return pagina;
}

QWidget* interface::crear_pagina_archivos(const QString& nombre, const QString& lista) {
  auto* pagina = new QWidget;
  pagina->setObjectName(nombre);
  auto* lst = new QListWidget(pagina);
  lst->setObjectName(lista);
  lst->setSelectionMode(QAbstractItemView::ExtendedSelection);

  QPushButton* agregar = boton(pagina, "Command1", "&Agregar Archivo");
  QPushButton* quitar = boton(pagina, "Command2", "&Quitar");
  QPushButton* carpeta = boton(pagina, "Command3", "Agregar Car&peta");
  QPushButton* limpiar = boton(pagina, "Command4", "&Limpiar");
  connect(agregar, &QPushButton::clicked, this, [this, lst] { agregar_archivo(lst); });
  connect(carpeta, &QPushButton::clicked, this, [this, lst] { agregar_carpeta(lst); });
  connect(quitar, &QPushButton::clicked, lst, [lst] { qDeleteAll(lst->selectedItems()); });
  connect(limpiar, &QPushButton::clicked, lst, &QListWidget::clear);

  auto* columna = new QVBoxLayout;
  for (QPushButton* b : {agregar, quitar, carpeta, limpiar}) columna->addWidget(b);
  columna->addStretch();
  auto* fila = new QHBoxLayout(pagina);
  fila->addWidget(lst);
  fila->addLayout(columna);
  return pagina;
}

QWidget* interface::crear_pagina_descompresion() {
  auto* pagina = new QWidget;
  pagina->setObjectName("pagDescompresion");
  auto* grilla = new QGridLayout(pagina);

  txtOrigenZip_ = new QLineEdit(pagina);
  txtOrigenZip_->setObjectName("txtOrigenZip");
  describir(txtOrigenZip_, "Ruta y nombre del archivo Zip");
  QPushButton* cmdOrigen = boton(pagina, "cmdOrigen", "...");
  connect(txtOrigenZip_, &QLineEdit::textEdited, this,
          [this](const QString& t) { poner_archivo_zip(s(t)); });
  connect(txtOrigenZip_, &QLineEdit::editingFinished, this,
          [this] { completar_archivo_zip(txtOrigenZip_); });
  connect(cmdOrigen, &QPushButton::clicked, this, &interface::elegir_origen_zip);

  txtDirectorioDestino_ = new QLineEdit(pagina);
  txtDirectorioDestino_->setObjectName("txtDirectorioDestino");
  txtDirectorioDestino_->setReadOnly(true);
  txtDirectorioDestino_->setEnabled(false);
  const host::FileSystem& files = run_.host.files();
  Zip1.directoriodestino = Zip1.directoriodestino.empty() ? files.current_folder()
                                                          : files.absolute(Zip1.directoriodestino);
  txtDirectorioDestino_->setText(q(Zip1.directoriodestino));
  QPushButton* Command1 = boton(pagina, "Command1", "...");
  connect(Command1, &QPushButton::clicked, this, &interface::elegir_directorio_destino);

  clave_descompresion_ = crear_clave(pagina);

  grilla->addWidget(new QLabel("Origen", pagina), 0, 0);
  grilla->addWidget(txtOrigenZip_, 0, 1);
  grilla->addWidget(cmdOrigen, 0, 2);
  grilla->addWidget(new QLabel("Destino", pagina), 1, 0);
  grilla->addWidget(txtDirectorioDestino_, 1, 1);
  grilla->addWidget(Command1, 1, 2);
  grilla->addWidget(new QLabel(QString::fromUtf8("Contraseña"), pagina), 2, 0);
  grilla->addWidget(clave_descompresion_.texto, 2, 1);
  grilla->addWidget(clave_descompresion_.mostrar, 3, 1);
  grilla->setRowStretch(4, 1);
  return pagina;
}

interface::Clave interface::crear_clave(QWidget* pagina) {
  Clave clave;
  clave.texto = new QLineEdit(pagina);
  clave.texto->setObjectName(QString::fromUtf8("txtContraseña"));
  clave.texto->setEchoMode(QLineEdit::Password);
  describir(clave.texto, QString::fromUtf8("Contraseña para proteger el contenido del ZIP"));
  clave.mostrar =
      casilla(pagina, "chkMostrarContraseña", QString::fromUtf8("Mostrar contrase&ña"), false);
  describir(clave.mostrar, QString::fromUtf8("Muestra la contraseña"));
  QLineEdit* texto = clave.texto;
  connect(clave.mostrar, &QCheckBox::toggled, texto, [texto](bool mostrar) {
    texto->setEchoMode(mostrar ? QLineEdit::Normal : QLineEdit::Password);
  });
  connect(texto, &QLineEdit::textEdited, this, &interface::poner_clave);
  return clave;
}

QWidget* interface::crear_pagina_opciones() {
  auto* pagina = new QWidget;
  pagina->setObjectName("pagOpciones");
  auto* grilla = new QGridLayout(pagina);

  cboMetodo_ = new QComboBox(pagina);
  cboMetodo_->setObjectName("cboMetodo");
  cboMetodo_->addItems({"La mejor", "Normal", "Minima", "Ninguna"});
  cboMetodo_->setCurrentText("Normal");
  describir(cboMetodo_, QString::fromUtf8("Nivel de compresión del archivo, Método"));
  connect(cboMetodo_, &QComboBox::currentTextChanged, this,
          [this](const QString& t) { Zip1.compresion = nivel_de(t); });

  QCheckBox* chkSubdirectorios =
      casilla(pagina, "chkSubdirectorios", "Incluir &subdirectorio", Zip1.subdirectorios);
  describir(chkSubdirectorios, "Incluir subdirectorio");
  connect(chkSubdirectorios, &QCheckBox::toggled, this,
          [this](bool marcada) { Zip1.subdirectorios = marcada; });
  QCheckBox* chkEntrarDirectorio =
      casilla(pagina, "chkEntrarDirectorio", "Incluir direct&orios", Zip1.entrardirectorio);
  QCheckBox* chkEntrarDirectorioVacio =
      casilla(pagina, "chkEntrarDirectorioVacio", "Incluir directorios &vacios",
              Zip1.entrardirectoriovacio);
  for (QCheckBox* c : {chkEntrarDirectorio, chkEntrarDirectorioVacio}) {
    describir(c, "No habilitado");
    solo_lectura(c);
  }
  QCheckBox* chkRestaurarEstructura =
      casilla(pagina, "chkRestaurarEstructura", "Restaurar estructura", Zip1.restaurarestructura);
  // Every extraction takes its structure from crear_carpeta_descomprimir: the box sets both.
  connect(chkRestaurarEstructura, &QCheckBox::toggled, this, [this](bool marcada) {
    Zip1.restaurarestructura = marcada ? 1 : 0;
    Zip1.crear_carpeta_descomprimir = marcada;
  });

  cboSobrescribir_ = new QComboBox(pagina);
  cboSobrescribir_->setObjectName("cboSobrescribir");
  cboSobrescribir_->addItems({"Preguntar antes", "Siempre sobrescribir", "Nunca sobrescribir"});
  cboSobrescribir_->setCurrentText("Preguntar antes");
  connect(cboSobrescribir_, &QComboBox::currentTextChanged, this,
          [this](const QString& t) { Zip1.sobrescribir = sobrescribir_de(t); });

  QCheckBox* chkIncluirArchivosOcultos =
      casilla(pagina, "chkIncluirArchivosOcultos", "Incluir Archivos ocultos ",
              Zip1.incluirarchivosocultos != 0);
  connect(chkIncluirArchivosOcultos, &QCheckBox::toggled, this,
          [this](bool marcada) { Zip1.incluirarchivosocultos = marcada ? 1 : 0; });
  QCheckBox* chkIncluirSoloLectura =
      casilla(pagina, "chkIncluirSoloLectura", "Incluir Archivos Solo-Lectura",
              Zip1.incluirarchivossololectura != 0);
  connect(chkIncluirSoloLectura, &QCheckBox::toggled, this,
          [this](bool marcada) { Zip1.incluirarchivossololectura = marcada ? 1 : 0; });
  QCheckBox* chkIncluirArchivoDelSistema =
      casilla(pagina, "chkIncluirArchivoDelSistema", "Incluir Archivos del sistema",
              Zip1.incluirarchivosdelsistema != 0);
  connect(chkIncluirArchivoDelSistema, &QCheckBox::toggled, this,
          [this](bool marcada) { Zip1.incluirarchivosdelsistema = marcada ? 1 : 0; });

  grilla->addWidget(new QLabel(QString::fromUtf8("Método de Compresión"), pagina), 0, 0);
  grilla->addWidget(cboMetodo_, 0, 1);
  grilla->addWidget(chkSubdirectorios, 1, 0, 1, 2);
  grilla->addWidget(chkEntrarDirectorio, 2, 0, 1, 2);
  grilla->addWidget(chkEntrarDirectorioVacio, 3, 0, 1, 2);
  grilla->addWidget(chkRestaurarEstructura, 4, 0, 1, 2);
  grilla->addWidget(new QLabel("Sobrescribir archivos", pagina), 5, 0);
  grilla->addWidget(cboSobrescribir_, 5, 1);
  grilla->addWidget(chkIncluirArchivosOcultos, 6, 0, 1, 2);
  grilla->addWidget(chkIncluirSoloLectura, 7, 0, 1, 2);
  grilla->addWidget(chkIncluirArchivoDelSistema, 8, 0, 1, 2);
  grilla->setRowStretch(9, 1);
  return pagina;
}

// --- Operations -------------------------------------------------------------------------------

int interface::comprimir() {
  Zip1.archivosincluir.clear();
  Zip1.archivosexcluir.clear();
  for (int i = 0; i < lstIncluir_->count(); ++i) Zip1.agregar(s(lstIncluir_->item(i)->text()), "+");
  for (int i = 0; i < lstExcluir_->count(); ++i) Zip1.agregar(s(lstExcluir_->item(i)->text()), "-");
  return Zip1.comprimir();
}

int interface::descomprimir() {
  return Zip1.descomprimir();
}

void interface::on_comprimir() {
  ejecutar("No ha definido un nombre de archivo para el Zip", "Nombre?",
           "A continuación se inicia el proceso de respando, esta tarea puede tardar varios "
           "minutos",
           [this] { return comprimir(); });
}

void interface::on_descomprimir() {
  ejecutar("No ha definido ningun archivo Zip", "Archivo?",
           "A continuación se inicia el proceso de descompresión, esta tarea puede tardar "
           "varios minutos",
           [this] { return descomprimir(); });
}

void interface::ejecutar(const std::string& sin_nombre, const std::string& titulo_sin_nombre,
                         const std::string& inicio, const std::function<int()>& paso) {
  ui::Dialogs& dialogs = run_.dialogs;
  if (Zip1.archivozip.empty()) {
    dialogs.message_box(sin_nombre, ui::kIconStop, titulo_sin_nombre, kNotaBreve);
    return;
  }
  habilitar_controles(false);
  dialogs.message_box(inicio, ui::kIconInformation, "Inicio");
  try {
    const int procesados = paso();
    dialogs.message_box("TERMINADO " + fecha_hora(run_.host.clock().now()) + "\rProcesados " +
                            std::to_string(procesados) + " archivos",
                        ui::kIconInformation, "Terminado");
  } catch (const host::Error& error) {
    // A failed archive is reported as such, never as a finished run.
    dialogs.message_box(error.what(), ui::kIconStop, "Error");
  }
  habilitar_controles(true);
}

void interface::habilitar_controles(bool habilitar) {
  for (QWidget* control : findChildren<QWidget*>()) control->setEnabled(habilitar);
}

// --- Pickers ----------------------------------------------------------------------------------

void interface::elegir_destino_zip() {
  const std::optional<std::string> elegido = pick_save_("Destino", "zip");
  const std::string ruta = elegido ? limpio(*elegido) : std::string();
  txtDestinoZip_->setText(q(ruta));
  poner_archivo_zip(ruta);
}

void interface::elegir_origen_zip() {
  const std::optional<std::string> elegido =
      run_.dialogs.pick_file(run_.host.files().current_folder(), "*.zip", "Abrir");
  const std::string ruta = elegido ? limpio(*elegido) : std::string();
  txtOrigenZip_->setText(q(ruta));
  poner_archivo_zip(ruta);
}

void interface::elegir_directorio_destino() {
  const std::optional<std::string> elegida =
      run_.dialogs.pick_folder(run_.host.files().current_folder(), "Seleccione la carpeta");
  Zip1.directoriodestino = elegida ? limpio(*elegida) : std::string();
  txtDirectorioDestino_->setText(q(Zip1.directoriodestino));
}

void interface::cargar_comentario() {
  const host::FileSystem& files = run_.host.files();
  const std::optional<std::string> elegido =
      run_.dialogs.pick_file(files.current_folder(), "*.txt", "Abrir");
  std::string cargado;
  if (elegido && !elegido->empty() && files.file_exists(*elegido)) {
    if (files.file_size(*elegido) > 0) {
      cargado = host::cp1252::to_utf8(files.read_file(*elegido));
    } else {
      run_.dialogs.message_box("El archivo esta en vacio", ui::kIconInformation, "Archivo vacio",
                               kNotaBreve);
    }
  } else {
    run_.dialogs.message_box("No se puede cargar el archivo", ui::kIconStop, "Error al cargar",
                             kNotaBreve);
  }
  edtComentario_->setPlainText(q(limpio(cargado)));
}

void interface::agregar_archivo(QListWidget* lista) {
  const std::optional<std::string> elegido =
      run_.dialogs.pick_file(run_.host.files().current_folder(), "*.*", "Abrir");
  if (elegido && !elegido->empty()) lista->addItem(q(*elegido));
}

void interface::agregar_carpeta(QListWidget* lista) {
  const std::optional<std::string> carpeta =
      run_.dialogs.pick_folder(run_.host.files().current_folder(), "Seleccione la carpeta");
  if (!carpeta || carpeta->empty()) return;
  const std::optional<std::string> patron =
      run_.dialogs.input_box("Agregar archivos que contengan", "Filtro de archivos",
                             host::winpath::add_backslash(*carpeta) + "*.*");
  if (patron && !text::trim(*patron).empty()) lista->addItem(q(*patron));
}

// --- Bound values -----------------------------------------------------------------------------

void interface::poner_archivo_zip(const std::string& ruta) {
  Zip1.archivozip = ruta;
  // Both boxes show the one property.
  for (QLineEdit* caja : {txtDestinoZip_, txtOrigenZip_})
    if (s(caja->text()) != ruta) caja->setText(q(ruta));
}

void interface::completar_archivo_zip(QLineEdit* caja) {
  const std::string escrito = text::trim(s(caja->text()));
  // An empty box stays empty: a folder is no archive name.
  if (escrito.empty()) {
    poner_archivo_zip({});
    return;
  }
  try {
    poner_archivo_zip(run_.host.files().absolute(escrito));
  } catch (const host::Error&) {
    poner_archivo_zip(escrito);
  }
}

void interface::poner_clave(const QString& clave) {
  Zip1.contraseña = s(clave);
  for (const Clave& otra : {clave_compresion_, clave_descompresion_})
    if (otra.texto->text() != clave) otra.texto->setText(clave);
}

}  // namespace velmora
