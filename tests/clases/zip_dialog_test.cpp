// The compression dialog under Qt's offscreen platform: its controls drive the member wrapper,
// and its runs pack and extract real archives on a temporary host.
#include <zip.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "clases/qt/zip_interface.h"
#include "transfers_support.h"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    testsupport::use_offscreen_qt();
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "zip_dialog_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] auto* const qt_environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class ZipDialog : public ::testing::Test {
 protected:
  ZipDialog()
      : dialog_(r.run, nullptr, [this](const std::string& caption, const std::string& ext) {
          save_requests_.push_back(caption + "|" + ext);
          std::optional<std::string> answer = save_answer_;
          return answer;
        }) {
    r.put("C:\\Velmora\\aZip32.dll", "lib");
    r.put("C:\\Velmora\\aUnZip32.dll", "lib");
    r.put("C:\\datos\\CLIENTES.DBF", std::string(5000, 'c'));
    r.put("C:\\datos\\notas.txt", "notas");
    r.put("C:\\datos\\sub\\VENTAS.DBF", std::string(5000, 'v'));
    r.host.host().files().make_folders("C:\\salida");
  }

  template <class T>
  T* find(const char* name, QWidget* inside = nullptr) {
    T* w =
        (inside ? inside : static_cast<QWidget*>(&dialog_))->findChild<T*>(QString::fromUtf8(name));
    if (!w) ADD_FAILURE() << "no control " << name;
    return w;
  }
  QWidget* page(const char* name) { return find<QWidget>(name); }
  void click(const char* name, QWidget* inside = nullptr) {
    find<QPushButton>(name, inside)->click();
  }
  void type(QLineEdit* box, const QString& text) {
    box->setText(text);
    Q_EMIT box->textEdited(text);
    Q_EMIT box->editingFinished();
  }

  std::vector<std::string> box_texts() const {
    std::vector<std::string> out;
    for (const auto& b : r.boxes()) out.push_back(b.text);
    return out;
  }

  // Entry names and methods of an archive, read straight with libzip.
  std::vector<std::pair<std::string, int>> entries(const std::string& archive) {
    std::vector<std::pair<std::string, int>> out;
    zip_t* za = zip_open(r.host.native(archive).c_str(), ZIP_RDONLY, nullptr);
    if (!za) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
      zip_stat_t st;
      zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
      out.emplace_back(st.name, st.comp_method);
    }
    zip_discard(za);
    std::sort(out.begin(), out.end());
    return out;
  }

  // Packs C:\datos without notas.txt into the archive through the controls.
  void fill_packing(const std::string& archive) {
    save_answer_ = archive;
    click("cmdDestino");
    r.dialogs.answer_text("C:\\datos");  // the folder; the filter keeps its offer
    click("Command3", page("pagIncluir"));
    r.dialogs.answer_text("C:\\datos\\notas.txt");
    click("Command1", page("pagExcluir"));
  }

  transfers::ClassRun r;
  std::optional<std::string> save_answer_;
  std::vector<std::string> save_requests_;
  velmora::interface dialog_;
};

TEST_F(ZipDialog, OpensWithTheWrappersDefaultsAndTheSystemsControlNames) {
  EXPECT_EQ(dialog_.windowTitle(), "Gestor de respaldo en Zip");
  EXPECT_TRUE(dialog_.isModal());
  EXPECT_EQ(dialog_.minimumSize(), QSize(500, 400));
  for (const char* name : {"pagCompresion",
                           "pagDescompresion",
                           "pagOpciones",
                           "pagIncluir",
                           "pagExcluir",
                           "pgfArchivos",
                           "cmdComprimir",
                           "cmdDescomprimir",
                           "cmdCerrar",
                           "cmdDestino",
                           "cmdComentarioCargar",
                           "cmdOrigen",
                           "edtComentario",
                           "chkSubdirectorios",
                           "chkEntrarDirectorio",
                           "chkEntrarDirectorioVacio",
                           "chkRestaurarEstructura",
                           "chkIncluirArchivosOcultos",
                           "chkIncluirSoloLectura",
                           "chkIncluirArchivoDelSistema"})
    EXPECT_NE(dialog_.findChild<QWidget*>(name), nullptr) << name;
  EXPECT_EQ(find<QLineEdit>("txtContraseña", page("pagDescompresion"))->echoMode(),
            QLineEdit::Password);
  EXPECT_EQ(find<QLineEdit>("txtDestinoZip")->toolTip(), "Ruta y nombre del archivo Zip");

  QLineEdit* destino = find<QLineEdit>("txtDirectorioDestino");
  EXPECT_FALSE(destino->isEnabled());
  EXPECT_TRUE(destino->isReadOnly());
  EXPECT_EQ(destino->text().toStdString(), r.host.host().files().current_folder());
  EXPECT_EQ(find<QComboBox>("cboMetodo")->currentText(), "Normal");
  EXPECT_EQ(find<QComboBox>("cboSobrescribir")->currentText(), "Preguntar antes");
  EXPECT_TRUE(find<QCheckBox>("chkSubdirectorios")->isChecked());
  EXPECT_TRUE(find<QCheckBox>("chkRestaurarEstructura")->isChecked());
  EXPECT_FALSE(find<QCheckBox>("chkIncluirArchivosOcultos")->isChecked());
  // What the lists and boxes show is what the wrapper does.
  EXPECT_EQ(dialog_.Zip1.compresion, 2);
  EXPECT_EQ(dialog_.Zip1.sobrescribir, 10);
  EXPECT_TRUE(dialog_.Zip1.crear_carpeta_descomprimir);
}

TEST_F(ZipDialog, ListsAndBoxesSetTheWrapper) {
  const struct {
    const char* metodo;
    int nivel;
  } metodos[] = {{"La mejor", 3}, {"Minima", 1}, {"Ninguna", 0}, {"Normal", 2}};
  for (const auto& m : metodos) {
    find<QComboBox>("cboMetodo")->setCurrentText(m.metodo);
    EXPECT_EQ(dialog_.Zip1.compresion, m.nivel) << m.metodo;
  }
  const struct {
    const char* opcion;
    int valor;
  } opciones[] = {
      {"Siempre sobrescribir", 11}, {"Nunca sobrescribir", 12}, {"Preguntar antes", 10}};
  for (const auto& o : opciones) {
    find<QComboBox>("cboSobrescribir")->setCurrentText(o.opcion);
    EXPECT_EQ(dialog_.Zip1.sobrescribir, o.valor) << o.opcion;
  }
  find<QCheckBox>("chkIncluirSoloLectura")->setChecked(true);
  find<QCheckBox>("chkSubdirectorios")->setChecked(false);
  find<QCheckBox>("chkRestaurarEstructura")->setChecked(false);
  EXPECT_EQ(dialog_.Zip1.incluirarchivossololectura, 1);
  EXPECT_FALSE(dialog_.Zip1.subdirectorios);
  EXPECT_FALSE(dialog_.Zip1.crear_carpeta_descomprimir);

  // One archive name on both pages, made a full path on leaving the box.
  type(find<QLineEdit>("txtDestinoZip"), "respaldo.zip");
  EXPECT_EQ(dialog_.Zip1.archivozip, "C:\\Velmora\\respaldo.zip");
  EXPECT_EQ(find<QLineEdit>("txtOrigenZip")->text(), "C:\\Velmora\\respaldo.zip");
  // One password on both pages; shown plainly only where asked.
  QLineEdit* clave = find<QLineEdit>("txtContraseña", page("pagCompresion"));
  type(clave, "sécreto");
  EXPECT_EQ(dialog_.Zip1.contraseña, "sécreto");
  EXPECT_EQ(find<QLineEdit>("txtContraseña", page("pagDescompresion"))->text(), "sécreto");
  find<QCheckBox>("chkMostrarContraseña", page("pagCompresion"))->setChecked(true);
  EXPECT_EQ(clave->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(find<QLineEdit>("txtContraseña", page("pagDescompresion"))->echoMode(),
            QLineEdit::Password);
}

TEST_F(ZipDialog, PackingGoesThroughTheListsAndReportsItsCount) {
  fill_packing("C:\\Salida\\Respaldo.ZIP");
  EXPECT_EQ(save_requests_, (std::vector<std::string>{"Destino|zip"}));
  EXPECT_EQ(find<QLineEdit>("txtDestinoZip")->text(), "c:\\salida\\respaldo.zip");
  EXPECT_EQ(find<QListWidget>("lstIncluir")->item(0)->text(), "C:\\datos\\*.*");
  find<QComboBox>("cboMetodo")->setCurrentText("Ninguna");

  click("cmdComprimir");
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{"A continuación se inicia el proceso de respando, esta tarea "
                                      "puede tardar varios minutos",
                                      "TERMINADO 01/01/2027 10:30:00\rProcesados 2 archivos"}));
  EXPECT_EQ(r.boxes()[1].title, "Terminado");
  EXPECT_EQ(r.boxes()[1].code, 64);
  EXPECT_EQ(dialog_.Zip1.archivosexcluir, "C:\\DATOS\\NOTAS.TXT");
  const auto packed = entries("C:\\salida\\respaldo.zip");
  ASSERT_EQ(packed.size(), 2u);
  for (const auto& [name, method] : packed) EXPECT_EQ(method, ZIP_CM_STORE) << name;
  // Every control is back, the destination box enabled but still read-only.
  EXPECT_TRUE(find<QPushButton>("cmdComprimir")->isEnabled());
  EXPECT_TRUE(find<QLineEdit>("txtDirectorioDestino")->isEnabled());
  EXPECT_TRUE(find<QLineEdit>("txtDirectorioDestino")->isReadOnly());
}

TEST_F(ZipDialog, MissingNamesAndListsStopWithTheirMessages) {
  click("cmdComprimir");
  click("cmdDescomprimir");
  ASSERT_EQ(r.boxes().size(), 2u);
  EXPECT_EQ(r.boxes()[0].text, "No ha definido un nombre de archivo para el Zip");
  EXPECT_EQ(r.boxes()[0].code, 16);
  EXPECT_EQ(r.boxes()[0].title, "Nombre?");
  EXPECT_EQ(r.boxes()[1].text, "No ha definido ningun archivo Zip");
  EXPECT_EQ(r.boxes()[1].title, "Archivo?");

  // A cancelled save dialog empties the name again.
  save_answer_ = "C:\\salida\\a.zip";
  click("cmdDestino");
  save_answer_.reset();
  click("cmdDestino");
  EXPECT_EQ(dialog_.Zip1.archivozip, "");
  r.dialogs.clear();
  click("cmdComprimir");
  EXPECT_EQ(box_texts(),
            (std::vector<std::string>{"No ha definido un nombre de archivo para el Zip"}));

  // An empty inclusion list: the wrapper's message, then the count 0.
  save_answer_ = "C:\\salida\\a.zip";
  click("cmdDestino");
  r.dialogs.clear();
  click("cmdComprimir");
  ASSERT_EQ(r.boxes().size(), 3u);
  EXPECT_EQ(r.boxes()[1].text, "No ha incluido archivos para comprimir");
  EXPECT_EQ(r.boxes()[2].text, "TERMINADO 01/01/2027 10:30:00\rProcesados 0 archivos");
}

TEST_F(ZipDialog, ExtractionHonoursTheStructureAndOverwriteChoices) {
  fill_packing("C:\\salida\\respaldo.zip");
  click("cmdComprimir");
  r.put("C:\\destino\\CLIENTES.DBF", "mine");

  r.dialogs.answer_text("C:\\salida\\respaldo.zip");
  click("cmdOrigen");
  r.dialogs.answer_text("C:\\Destino");
  click("Command1", page("pagDescompresion"));
  EXPECT_EQ(find<QLineEdit>("txtDirectorioDestino")->text(), "c:\\destino");
  find<QComboBox>("cboSobrescribir")->setCurrentText("Nunca sobrescribir");
  r.dialogs.clear();
  click("cmdDescomprimir");
  EXPECT_EQ(r.boxes().back().text, "TERMINADO 01/01/2027 10:30:00\rProcesados 1 archivos");
  EXPECT_EQ(r.read("C:\\destino\\CLIENTES.DBF"), "mine");
  // The box ticked: the stored folders come back.
  EXPECT_TRUE(r.exists("C:\\destino\\sub\\VENTAS.DBF"));

  find<QCheckBox>("chkRestaurarEstructura")->setChecked(false);
  find<QComboBox>("cboSobrescribir")->setCurrentText("Siempre sobrescribir");
  click("cmdDescomprimir");
  EXPECT_TRUE(r.exists("C:\\destino\\VENTAS.DBF"));
  EXPECT_EQ(r.read("C:\\destino\\CLIENTES.DBF"), std::string(5000, 'c'));
}

TEST_F(ZipDialog, CommentLoadsTrimmedInSmallLettersOrEmpties) {
  r.put("C:\\datos\\vacio.txt", "");
  r.put("C:\\datos\\nota.txt", std::string("  Copia de FIN DE A\xD1O  "));
  QPlainTextEdit* comentario = find<QPlainTextEdit>("edtComentario");

  r.dialogs.answer_text("C:\\datos\\nota.txt");
  click("cmdComentarioCargar");
  EXPECT_EQ(comentario->toPlainText(), QString::fromUtf8("copia de fin de año"));
  EXPECT_EQ(dialog_.Zip1.comentario, "copia de fin de año");
  EXPECT_TRUE(r.boxes().empty());

  r.dialogs.answer_text("C:\\datos\\vacio.txt");
  click("cmdComentarioCargar");
  click("cmdComentarioCargar");  // cancelled
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"El archivo esta en vacio",
                                                   "No se puede cargar el archivo"}));
  EXPECT_EQ(r.boxes()[0].title, "Archivo vacio");
  EXPECT_EQ(r.boxes()[1].code, 16);
  EXPECT_TRUE(comentario->toPlainText().isEmpty());
  EXPECT_EQ(dialog_.Zip1.comentario, "");
}

TEST_F(ZipDialog, ListButtonsAddRemoveAndClear) {
  QWidget* incluir = page("pagIncluir");
  QListWidget* lista = find<QListWidget>("lstIncluir");
  r.dialogs.answer_text("C:\\datos\\CLIENTES.DBF");
  click("Command1", incluir);
  r.dialogs.answer_text("C:\\datos\\");
  r.dialogs.answer_text("C:\\datos\\*.DBF");  // the edited filter
  click("Command3", incluir);
  r.dialogs.answer_text("C:\\datos");
  r.dialogs.answer_text("   ");  // an empty filter adds nothing
  click("Command3", incluir);
  click("Command3", incluir);  // folder dialog cancelled
  ASSERT_EQ(lista->count(), 2);
  EXPECT_EQ(lista->item(1)->text(), "C:\\datos\\*.DBF");
  const auto inputs = std::count_if(
      r.dialogs.calls().begin(), r.dialogs.calls().end(), [](const ui::DialogCall& c) {
        return c.kind == "input_box" && c.text == "Agregar archivos que contengan" &&
               c.title == "Filtro de archivos";
      });
  EXPECT_EQ(inputs, 2);

  lista->item(0)->setSelected(true);
  click("Command2", incluir);
  ASSERT_EQ(lista->count(), 1);
  EXPECT_EQ(lista->item(0)->text(), "C:\\datos\\*.DBF");
  click("Command4", incluir);
  EXPECT_EQ(lista->count(), 0);
}

}  // namespace
