#include "wizard/contacto.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "host/settings.h"
#include "run_context.h"
#include "wizard/update5_aspecto.h"
#include "wizard/update5_enlace.h"

namespace velmora::contacto {
namespace {

// What a title bar takes beside its caption: the window's icon, its close box and paddings.
constexpr int kBarraTitulo = 120;

QLabel* etiqueta(QWidget* padre, const char* nombre, const QString& texto) {
  auto* label = new QLabel(texto, padre);
  label->setObjectName(nombre);
  label->setWordWrap(true);
  label->setCursor(Qt::PointingHandCursor);
  label->setAlignment(Qt::AlignHCenter);
  padre->layout()->addWidget(label);
  return label;
}

// The width at which every text stands on one line and the caption fits its title bar.
int ancho_justo(const QWidget& ventana) {
  int ancho = QFontMetrics(ventana.font()).horizontalAdvance(ventana.windowTitle()) + kBarraTitulo;
  const QMargins margenes = ventana.layout()->contentsMargins();
  for (const QLabel* label : ventana.findChildren<QLabel*>())
    ancho = std::max(ancho, std::max(aspecto::ancho_en_una_linea(*label), label->minimumWidth()) +
                                margenes.left() + margenes.right());
  return ancho;
}

}  // namespace

Form1::Form1(RunContext& run, QWidget* parent) : QDialog(parent) {
  setObjectName("CONTACTO");
  setWindowTitle(QString::fromUtf8("Contactar a Soporte de Velmora"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  if (parent) setWindowIcon(parent->window()->windowIcon());
  aspecto::fondo_blanco(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 20, 32, 18);
  layout->setSpacing(6);

  layout->addWidget(aspecto::logo(run, this), 0, Qt::AlignHCenter);
  layout->addSpacing(10);
  etiqueta(this, "Label2", QString::fromUtf8("Puedes contactarnos por Whatsapp al"));
  // An empty setting leaves the line empty: no number is made up.
  aspecto::destacado(
      etiqueta(this, "Label3", QString::fromStdString(run.settings.support_telephone)));
  etiqueta(this, "Label1", QString::fromUtf8("te responderemos a la brevedad"));
  layout->addSpacing(8);
  aspecto::subtitulo(etiqueta(this, "Label5", QString::fromUtf8("Gracias por confiar en Velmora")));
  layout->addSpacing(8);
  auto* cerrar = new Enlace(
      QString::fromUtf8(" Cerrar "), [this] { close(); }, this);
  cerrar->setObjectName("Label4");
  layout->addWidget(cerrar, 0, Qt::AlignHCenter);

  const int ancho = ancho_justo(*this);
  setFixedSize(ancho, layout->totalHeightForWidth(ancho));
  if (parent) move(parent->window()->geometry().center() - rect().center());
}

}  // namespace velmora::contacto
