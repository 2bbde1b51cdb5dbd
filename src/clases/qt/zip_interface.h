#pragma once
// The compression dialog `interface` of the compression wrapper: packs the listed files into a
// ZIP archive and extracts one, its controls bound to the member wrapper `Zip1`, so that what
// the user types or picks is what the wrapper uses.
#include <functional>
#include <optional>
#include <string>

#include <QDialog>

#include "clases/zip.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace velmora {

struct RunContext;

class interface : public QDialog {
  Q_OBJECT

 public:
  // The save-file picker of "Destino" (the dialog port offers open-file pickers only): the
  // chosen Windows path, or nullopt when cancelled.
  using SaveFilePicker =
      std::function<std::optional<std::string>(const std::string& caption, const std::string& ext)>;

  // Without a picker, a Qt save-file dialog over the host's folders is used.
  explicit interface(RunContext& run, QWidget* parent = nullptr, SaveFilePicker pick_save = {});
  ~interface() override;

  // The number of files packed, respectively extracted (the wrapper's result).
  int comprimir();
  int descomprimir();

  zip Zip1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Clave {
    QLineEdit* texto = nullptr;
    QCheckBox* mostrar = nullptr;
  };

  QWidget* crear_pagina_compresion();
  QWidget* crear_pagina_archivos(const QString& nombre, const QString& lista);
  QWidget* crear_pagina_descompresion();
  QWidget* crear_pagina_opciones();
  Clave crear_clave(QWidget* pagina);

  void on_comprimir();
  void on_descomprimir();
  // Disables every control, runs the step and reports its count; empty names refuse first.
  void ejecutar(const std::string& sin_nombre, const std::string& titulo_sin_nombre,
                const std::string& inicio, const std::function<int()>& paso);
  void habilitar_controles(bool habilitar);

  void elegir_destino_zip();
  void elegir_origen_zip();
  void elegir_directorio_destino();
  void cargar_comentario();
  void agregar_archivo(QListWidget* lista);
  void agregar_carpeta(QListWidget* lista);

  void poner_archivo_zip(const std::string& ruta);
  // The typed archive name made a full path against the current folder.
  void completar_archivo_zip(QLineEdit* caja);
  void poner_clave(const QString& clave);

  RunContext& run_;
  SaveFilePicker pick_save_;

  QTabWidget* paginas_ = nullptr;
  QLineEdit* txtDestinoZip_ = nullptr;
  QPlainTextEdit* edtComentario_ = nullptr;
  QListWidget* lstIncluir_ = nullptr;
  QListWidget* lstExcluir_ = nullptr;
  QLineEdit* txtOrigenZip_ = nullptr;
  QLineEdit* txtDirectorioDestino_ = nullptr;
  Clave clave_compresion_;
  Clave clave_descompresion_;
  QComboBox* cboMetodo_ = nullptr;
  QComboBox* cboSobrescribir_ = nullptr;
  bool centrado_ = false;
};

}  // namespace velmora
