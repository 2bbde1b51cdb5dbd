#include "wizard/contacto.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "host/host.h"
#include "host/settings.h"
#include "host/win_path.h"
#include "run_context.h"
#include "wizard/update5_enlace.h"

namespace velmora::contacto {
namespace {

QLabel* etiqueta(QWidget* padre, const char* nombre, const QString& texto) {
  auto* label = new QLabel(texto, padre);
  label->setObjectName(nombre);
  label->setWordWrap(true);
  label->setCursor(Qt::PointingHandCursor);
  padre->layout()->addWidget(label);
  return label;
}

}  // namespace

Form1::Form1(RunContext& run, QWidget* parent) : QDialog(parent) {
  setObjectName("CONTACTO");
  setWindowTitle(QString::fromUtf8("Contactar a Soporte de Velmora"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  auto* layout = new QVBoxLayout(this);

  auto* logo = new QLabel(this);
  logo->setObjectName("Image1");
  logo->setScaledContents(true);
  const std::string ruta = host::winpath::join(run.settings.host.program_folder, "img\\logo2.png");
  if (run.host.files().file_exists(ruta))
    logo->setPixmap(QPixmap(QString::fromStdString(run.host.files().native(ruta))));
  layout->addWidget(logo);

  etiqueta(this, "Label2", QString::fromUtf8("Puedes contactarnos por Whatsapp al"));
  // An empty setting leaves the line empty: no number is made up.
  etiqueta(this, "Label3", QString::fromStdString(run.settings.support_telephone));
  etiqueta(this, "Label1", QString::fromUtf8("te responderemos a la brevedad"));
  etiqueta(this, "Label5", QString::fromUtf8("Gracias por confiar en Velmora"));
  auto* cerrar = new Enlace(
      QString::fromUtf8(" Cerrar "), [this] { close(); }, this);
  cerrar->setObjectName("Label4");
  layout->addWidget(cerrar);

  if (parent) {
    adjustSize();
    move(parent->window()->geometry().center() - rect().center());
  }
}

}  // namespace velmora::contacto
